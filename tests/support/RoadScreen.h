#pragma once
// A test fixture with a screen driver, and the tap on a caption that the
// roads over whole screens use: the base of a fixture that adds the
// application (AppShell) or the stand-in (StandinRoad) to it.
#include "ScreenDriver.h"
#include "platform/ui/Button.h"

#include <QString>
#include <gtest/gtest.h>
#include <memory>

struct RoadScreen : ::testing::Test {
  ScreenDriver screen;

  // Taps the button under a caption (captions are drawn on their buttons);
  // a failure when no button holds it.
  ::testing::AssertionResult tapCaption(const QString& text) {
    for (auto v = screen.viewWithText(text); v; v = v->superview())
      if (auto b = std::dynamic_pointer_cast<ui::Button>(v)) return screen.tap(b);
    return ::testing::AssertionFailure() << "no button captioned " << text.toStdString();
  }
};
