#pragma once
// The screens of the friends area that the rewards screens open, made as
// their openers make them: the friendship gold mine (from the tasks page and
// the discovery tab) and another student's card (from the rank board).
#include "platform/core/Value.h"
#include "platform/ui/ViewController.h"

#include <QString>
#include <memory>

class RewardNeighbours {
 public:
  // The gold mine with its title picture ("invate_title", 497 × 125 on the
  // design) and the "invitations" object of "/points/" (absent: none).
  static std::shared_ptr<ui::ViewController> goldMine(const platform::Value& invitations);
  // Another student's card for a board entry's "uid" and "masterid".
  static std::shared_ptr<ui::ViewController> studentDetail(const QString& uid, const QString& masterid);
};
