#include "rewards/RewardNeighbours.h"

#include "platform/ui/Screen.h"

#if __has_include("social/FriendViewController.h")
#include "social/FriendViewController.h"
#define KEMORA_HAS_GOLD_MINE 1
#endif
#if __has_include("social/DetialInfoViewController.h")
#include "social/DetialInfoViewController.h"
#define KEMORA_HAS_STUDENT_DETAIL 1
#endif

std::shared_ptr<ui::ViewController> RewardNeighbours::goldMine(const platform::Value& invitations) {
#ifdef KEMORA_HAS_GOLD_MINE
  auto mine = std::make_shared<FriendViewController>();
  mine->setTitleImageName(QStringLiteral("invate_title"));
  mine->setTitleImageW(ui::d(497));
  mine->setTitleImageH(ui::d(125));
  if (!invitations.isAbsent()) mine->setDict(invitations);
  return mine;
#else
  (void)invitations;
  return nullptr;
#endif
}

std::shared_ptr<ui::ViewController> RewardNeighbours::studentDetail(const QString& uid, const QString& masterid) {
#ifdef KEMORA_HAS_STUDENT_DETAIL
  auto detail = std::make_shared<DetialInfoViewController>();
  detail->setIddd(uid);
  detail->setMasterid(masterid);
  return detail;
#else
  (void)uid;
  (void)masterid;
  return nullptr;
#endif
}
