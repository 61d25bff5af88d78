#include "study/BulletManager.h"

#include <QRandomGenerator>
#include <algorithm>

QStringList& BulletManager::allComments() {
  if (!hasAllComments_) {
    allComments_ = {QStringLiteral("我是一条弹幕1111111111"), QStringLiteral("我是一条弹幕我是一条弹幕211111111"),
                    QStringLiteral("弹幕311111111111"),       QStringLiteral("弹幕4在这里111111111111"),
                    QStringLiteral("弹幕51111111111 hhh"),    QStringLiteral("弹611111")};
    hasAllComments_ = true;
  }
  return allComments_;
}

void BulletManager::start() {
  if (tmpComments_.isEmpty()) tmpComments_ = allComments();
  bStarted_ = true;
  bStopAnimation_ = false;
  initBulletCommentView();
}

void BulletManager::stop() {
  bStopAnimation_ = true;
  // Views that are gone from the screen will never report their end to a
  // later start(): without emptying the queue no cycle would follow them.
  const auto flying = std::move(bulletQueue_);
  bulletQueue_.clear();
  for (const auto& view : flying) view->stopAnimation();
}

void BulletManager::initBulletCommentView() {
  std::vector<long> lanes;
  for (long lane = 0; lane < kLanes; ++lane) lanes.push_back(lane);
  for (int i = 0; i < kLanes; ++i) {
    if (tmpComments_.isEmpty()) break;
    const QString comment = tmpComments_.takeFirst();
    const auto pick = size_t(QRandomGenerator::global()->bounded(int(lanes.size())));
    const long lane = lanes[pick];
    lanes.erase(lanes.begin() + std::ptrdiff_t(pick));
    createBulletComment(comment, lane);
  }
}

QString BulletManager::nextComment() {
  if (tmpComments_.isEmpty()) return QString();
  return tmpComments_.takeFirst();
}

void BulletManager::createBulletComment(const QString& comment, long trajectory) {
  if (bStopAnimation_) return;
  auto view = BulletView::initWithContent(comment);
  view->setTrajectory(trajectory);
  // The handler holds its view weakly and the manager strongly: a running
  // flow goes on while comments fly, whoever else lets go of the manager.
  std::weak_ptr<BulletView> weakView = view;
  auto self = shared_from_this();
  view->setMoveBlock([self, weakView](int status) { self->progress(weakView, status); });
  if (generateBulletBlock_) generateBulletBlock_(view);
}

void BulletManager::progress(const std::weak_ptr<BulletView>& weakView, int status) {
  if (bStopAnimation_) return;
  auto view = weakView.lock();
  if (!view) return;
  switch (status) {
    case BulletView::Start:
      bulletQueue_.push_back(view);
      break;
    case BulletView::Enter: {
      const QString comment = nextComment();
      if (!comment.isNull()) createBulletComment(comment, view->trajectory());
      break;
    }
    case BulletView::End: {
      auto it = std::find(bulletQueue_.begin(), bulletQueue_.end(), view);
      if (it == bulletQueue_.end()) break;  // not one of this flow's views
      bulletQueue_.erase(it);
      if (bulletQueue_.empty()) start();
      break;
    }
    default:
      break;
  }
}
