#pragma once
// The list of the stand-in's areas (see Area.h for what an area is).
#include "Area.h"

#include <memory>
#include <vector>

namespace standin {

std::vector<std::unique_ptr<Area>> makeAreas(World& world);

}  // namespace standin
