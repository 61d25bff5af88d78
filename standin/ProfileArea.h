#pragma once
// Profile: the zone (server) choice, the learning figures of the me tab, and
// the reminder badges of the tabs.
#include "Area.h"
#include "World.h"

namespace standin {

class ProfileArea : public Area {
 public:
  using Area::Area;
  void addRoutes(Routes& routes) override;

 private:
  Reply servers(const Request& r);
  Reply chooseServer(const Request& r);
  Reply remind(const Request& r);
  Reply learning(const Request& r);
};

}  // namespace standin
