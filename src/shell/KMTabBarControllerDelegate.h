#pragma once
// The taps on the first-run guide overlays that belong to a tab root rather
// than to the tab controller: the spotlighted claim button of the rewards
// page (lingquJinbi) and the spotlighted rank entry of the discovery page
// (clickToRank). The rewards and discovery roots adopt it.
class KMTabBarControllerDelegate {
 public:
  virtual ~KMTabBarControllerDelegate() = default;
  virtual void lingquJinbi() = 0;
  virtual void clickToRank() = 0;
};
