#pragma once
// A test fixture with a screen driver and nothing else: the base of a
// fixture that adds the application (AppShell) or the stand-in (StandinRoad)
// to it.
#include "ScreenDriver.h"

#include <gtest/gtest.h>

struct RoadScreen : ::testing::Test {
  ScreenDriver screen;
};
