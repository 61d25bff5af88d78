#pragma once
// Regions: the provinces, their cities and the cities' schools that the
// profile's school choice walks ("/provinces", ".../citys", ".../schools"),
// and the mall's delivery regions, level by level under a parent
// ("/promos/points/mall/address?parent=<id>", "0" for the top). Both trees
// are read-only sample content; the area keeps no state.
#include "Area.h"
#include "World.h"

namespace standin {

class RegionsArea : public Area {
 public:
  using Area::Area;
  void addRoutes(Routes& routes) override;

 private:
  Reply provinces(const Request& r);
  Reply cities(const Request& r);
  Reply schools(const Request& r);
  Reply addressRegions(const Request& r);
};

}  // namespace standin
