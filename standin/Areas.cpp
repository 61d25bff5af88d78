// Every area of the stand-in, one line each. The order is the order of their
// seeds (accounts first: later areas may seed what belongs to a student).
#include "Areas.h"

#include "AccountsArea.h"
#include "MallArea.h"
#include "ImArea.h"
#include "PointsArea.h"
#include "ProfileArea.h"
#include "RegionsArea.h"
#include "RewardsArea.h"
#include "SocialArea.h"
#include "StudyArea.h"
#include "UploadArea.h"

namespace standin {

std::vector<std::unique_ptr<Area>> makeAreas(World& world) {
  std::vector<std::unique_ptr<Area>> areas;
  areas.push_back(std::make_unique<AccountsArea>(world));
  areas.push_back(std::make_unique<StudyArea>(world));
  areas.push_back(std::make_unique<ProfileArea>(world));
  areas.push_back(std::make_unique<RegionsArea>(world));
  areas.push_back(std::make_unique<UploadArea>(world));
  areas.push_back(std::make_unique<RewardsArea>(world));
  areas.push_back(std::make_unique<PointsArea>(world));
  areas.push_back(std::make_unique<SocialArea>(world));
  areas.push_back(std::make_unique<ImArea>(world));
  areas.push_back(std::make_unique<MallArea>(world));
  return areas;
}

}  // namespace standin
