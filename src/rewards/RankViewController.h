#pragma once
// The rank board: a base page with its back button and its rules button that
// loads the board itself (GET "/users/ranks/board") when its view loads. The
// board's lists, its rules popup and its arrival guide are built on this
// class; until then the page says how many students the board holds.
#include "platform/core/Value.h"
#include "platform/ui/Label.h"
#include "shell/BaseViewController.h"

class RankViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("RankViewController"); }

  void viewDidLoad() override;

  // YES when the discovery tab's rank guide opened the board: the board then
  // lays its own guide once its data has loaded.
  bool ishaveAnimation() const { return ishaveAnimation_; }
  void setIshaveAnimation(bool on) { ishaveAnimation_ = on; }

  void getJsonData();
  const platform::Value& board() const { return board_; }

 private:
  void showBoard();
  bool ishaveAnimation_ = false;
  platform::Value board_;
  std::shared_ptr<ui::Label> stateLabel_;
};
