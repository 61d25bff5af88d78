#pragma once
// Feeds a list of comment texts into two lanes of flying comments
// (BulletView) and keeps them flowing, cycle after cycle. The host supplies
// the texts, and for each new view (generateBulletBlock) places it in its
// lane (trajectory 0 or 1) and starts it:
//
//   auto manager = BulletManager::create();
//   manager->setAllComments({"第一条", "第二条", "第三条"});
//   manager->setGenerateBulletBlock([host](const std::shared_ptr<BulletView>& v) {
//     v->setFrame(QRectF(W + 50, laneTop(v->trajectory()), v->diy_width(), v->diy_height()));
//     host->addSubview(v);
//     v->startAnimation();
//   });
//   manager->start();
//   ...
//   manager->stop();   // the flying views leave; start() later flows again
//
// A cycle starts one text in each lane; a lane takes its next text as soon
// as its last comment has fully entered; when the last flying comment has
// finished, the next cycle begins (refilled from allComments once the texts
// of the cycle are used up). A running manager keeps itself alive through
// its flying views until stop().
#include "study/BulletView.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class BulletManager : public std::enable_shared_from_this<BulletManager> {
 public:
  using GenerateBulletBlock = std::function<void(const std::shared_ptr<BulletView>&)>;
  static constexpr int kLanes = 2;

  static std::shared_ptr<BulletManager> create() { return std::make_shared<BulletManager>(); }

  bool bStarted() const { return bStarted_; }
  void setBStarted(bool on) { bStarted_ = on; }
  bool bStopAnimation() const { return bStopAnimation_; }
  void setBStopAnimation(bool on) { bStopAnimation_ = on; }
  GenerateBulletBlock generateBulletBlock() const { return generateBulletBlock_; }
  void setGenerateBulletBlock(GenerateBulletBlock block) { generateBulletBlock_ = std::move(block); }

  // The comment texts; six sample texts until the host sets its own.
  QStringList& allComments();
  void setAllComments(const QStringList& comments) { allComments_ = comments; hasAllComments_ = true; }
  // The texts still to show in the current cycle.
  QStringList& tmpComments() { return tmpComments_; }
  void setTmpComments(const QStringList& comments) { tmpComments_ = comments; }
  // The views that have started and not yet finished.
  const std::vector<std::shared_ptr<BulletView>>& bulletQueue() const { return bulletQueue_; }

  // Begins a cycle (refilling the texts of the cycle when they are used up).
  void start();
  // Stops the flow: the flying views leave the screen and the queue is
  // emptied, so that a later start() flows again.
  void stop();
  // Makes one view for the text in the lane and hands it to the host
  // (nothing while stopped).
  void createBulletComment(const QString& comment, long trajectory);
  // Starts the first comments of a cycle, one per lane, in lanes picked at random.
  void initBulletCommentView();
  // The next text of the cycle (taken out of it), or a null text.
  QString nextComment();

 private:
  void progress(const std::weak_ptr<BulletView>& view, int status);

  bool bStarted_ = false;
  bool bStopAnimation_ = false;
  GenerateBulletBlock generateBulletBlock_;
  QStringList allComments_;
  bool hasAllComments_ = false;
  QStringList tmpComments_;
  std::vector<std::shared_ptr<BulletView>> bulletQueue_;
};
