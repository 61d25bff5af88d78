#pragma once
// One flying bullet comment: a red strip with the text in black, which a
// host places in its lane with its left edge 50 points beyond the right edge
// of the screen and then starts. It flies out to the left in 5 seconds and
// reports its progress through moveBlock: 0 started, 1 fully entered (its
// own width plus 50 points travelled, the moment the lane has room for the
// next one), 2 finished (it then leaves its superview).
//
//   auto bullet = BulletView::initWithContent("弹幕");
//   bullet->setTrajectory(1);
//   bullet->setFrame(QRectF(ui::screenWidth() + 50, laneY, bullet->diy_width(), bullet->diy_height()));
//   host->addSubview(bullet);
//   bullet->startAnimation();
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

#include <QString>
#include <functional>
#include <memory>

class BulletView : public ui::View {
 public:
  enum Status { Start = 0, Enter = 1, End = 2 };
  using MoveBlock = std::function<void(int status)>;
  // Seconds the whole flight takes, whatever the text's width.
  static constexpr double kFlightSeconds = 5.0;
  // Room kept between a comment and the one that follows it in its lane.
  static constexpr qreal kGap = 50;

  explicit BulletView(const QRectF& frame = QRectF()) : ui::View(frame) {}
  ~BulletView() override;
  static std::shared_ptr<BulletView> initWithContent(const QString& content);
  QString className() const override { return QStringLiteral("BulletView"); }

  MoveBlock moveBlock() const { return moveBlock_; }
  void setMoveBlock(MoveBlock block) { moveBlock_ = std::move(block); }
  long trajectory() const { return trajectory_; }
  void setTrajectory(long lane) { trajectory_ = lane; }
  std::shared_ptr<ui::Label> lbComment() const { return lbComment_; }

  // Reports 0, flies to x = -width over 5 seconds (reporting 1 on the way),
  // then reports 2 and leaves its superview.
  void startAnimation();
  // Ends the flight where it is and leaves the superview. A running flight
  // reports its end (2) once; the pending "fully entered" report is dropped.
  void stopAnimation();

  // Seconds until the comment has travelled its own width plus the gap, at
  // the speed of the whole flight.
  static double enterSeconds(qreal width, qreal screenWidth);

 private:
  void report(int status);

  MoveBlock moveBlock_;
  long trajectory_ = 0;
  std::shared_ptr<ui::Label> lbComment_;
  // Bumped by every start and stop: reports of an earlier flight are dropped.
  int flight_ = 0;
  bool running_ = false;
};
