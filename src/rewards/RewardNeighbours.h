#pragma once
// The screens of the friends area that the rewards screens open: the
// friendship gold mine (from the tasks page and the discovery tab) and
// another student's detail page (from the rank board). Until that area has
// them, there is no screen to open (null), and the opener says so.
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <memory>

class RewardNeighbours {
 public:
  // The gold mine with its title picture ("invate_title", 497 × 125 on the
  // design) and the "invitations" object of "/points/" (absent: none).
  static std::shared_ptr<ui::ViewController> goldMine(const platform::Value& invitations);
  // Another student's detail page for a board entry's "uid" and "masterid".
  static std::shared_ptr<ui::ViewController> studentDetail(const QString& uid, const QString& masterid);
  // The hint shown when the screen is not there yet.
  static QString notYet() { return QStringLiteral("好友功能即将开放"); }
};
