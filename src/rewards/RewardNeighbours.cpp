/*
 * Builds the gold mine screen and another student's card the way their openers build them, and
 * returns each as a plain view controller ready to be pushed.
 */
#include "rewards/RewardNeighbours.h"

#include "platform/ui/Screen.h"
#include "social/DetialInfoViewController.h"
#include "social/FriendViewController.h"

std::shared_ptr<ui::ViewController> RewardNeighbours::goldMine(const platform::Value& invitations) {
  auto mine = std::make_shared<FriendViewController>();
  mine->setTitleImageName(QStringLiteral("invate_title"));
  mine->setTitleImageW(ui::d(497));
  mine->setTitleImageH(ui::d(125));
  // An absent value leaves the mine's dict unset; any other value, even an empty object, is handed
  // over.
  if (!invitations.isAbsent()) mine->setDict(invitations);
  return mine;
}

std::shared_ptr<ui::ViewController> RewardNeighbours::studentDetail(const QString& uid, const QString& masterid) {
  auto detail = std::make_shared<DetialInfoViewController>();
  detail->setIddd(uid);
  detail->setMasterid(masterid);
  return detail;
}
