/*
 * Draws section titles as a vertically centred column of 15-point rows and turns a touch or drag
 * into the title under it. That title goes to the weakly held table, once each time the title
 * changes. The labels are rebuilt when the titles change, but only once the bar is owned by a
 * shared_ptr; until then labelsDirty_ defers the rebuild to layoutSubviews. The touch handlers
 * switch between the idle and tracking backgrounds and reset lastIndex_, so the first title of
 * each touch is always reported.
 */
#include "platform/ui/TableViewIndexBar.h"

#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <algorithm>
#include <cmath>

namespace ui {

TableViewIndexBar::TableViewIndexBar(const QRectF& frame) : View(frame) {
  setBackgroundColor(idleBackground_);
}

void TableViewIndexBar::setTitles(const QStringList& titles) {
  if (titles == titles_) return;
  titles_ = titles;
  labelsDirty_ = true;
  rebuildLabels();
}

void TableViewIndexBar::setTitleColor(const QColor& color) {
  titleColor_ = color;
  for (const auto& l : labels_) l->setTextColor(color);
}

void TableViewIndexBar::setIdleBackgroundColor(const QColor& color) {
  idleBackground_ = color;
  if (!tracking_) setBackgroundColor(color);
}

void TableViewIndexBar::setTrackingBackgroundColor(const QColor& color) {
  trackingBackground_ = color;
  if (tracking_) setBackgroundColor(color);
}

void TableViewIndexBar::setTracking(bool on) {
  tracking_ = on;
  setBackgroundColor(on ? trackingBackground_ : idleBackground_);
}

QRectF TableViewIndexBar::titleRect(int index) const {
  const qreal total = kTitleHeight * titles_.size();
  // The top is clamped to 0, so a column taller than the bar starts at its top. For 10 titles in a
  // 200-point bar, total is 150 and top is 25, so title 2 starts at y 55.
  const qreal top = std::max<qreal>(0, (size().height() - total) / 2);
  return QRectF(0, top + kTitleHeight * index, size().width(), kTitleHeight);
}

int TableViewIndexBar::indexAtPoint(const QPointF& point) const {
  // An empty bar has no title to report, which choose treats as no hit.
  if (titles_.isEmpty()) return -1;
  const qreal total = kTitleHeight * titles_.size();
  const qreal top = std::max<qreal>(0, (size().height() - total) / 2);
  // floor makes points above the first row negative, and they then clamp to 0. With top 25, y 60
  // gives 35/15 = 2.33, which floors to 2.
  const int i = int(std::floor((point.y() - top) / kTitleHeight));
  return std::clamp(i, 0, int(titles_.size()) - 1);
}

void TableViewIndexBar::rebuildLabels() {
  // Labels need this bar to be owned already (subviews keep a weak parent).
  if (weak_from_this().expired()) return;
  // The flag clears only when a rebuild actually happens.
  labelsDirty_ = false;
  for (const auto& l : labels_) l->removeFromSuperview();
  labels_.clear();
  for (int i = 0; i < titles_.size(); ++i) {
    auto label = Label::create(titleRect(i));
    label->setText(titles_[i]);
    label->setFont(Font::boldSystem(11));
    label->setTextColor(titleColor_);
    label->setTextAlignment(TextAlignment::Center);
    label->setBackgroundColor(QColor(Qt::transparent));
    addSubview(label);
    labels_.push_back(label);
  }
}

void TableViewIndexBar::layoutSubviews() {
  if (labelsDirty_) rebuildLabels();
  // Frames are recomputed on each layout because top depends on the bar's current height.
  for (int i = 0; i < int(labels_.size()); ++i) labels_[i]->setFrame(titleRect(i));
}

void TableViewIndexBar::choose(const QPointF& point) {
  const int i = indexAtPoint(point);
  // While a drag stays within one title, the table hears of it only once.
  if (i < 0 || i == lastIndex_) return;
  lastIndex_ = i;
  if (auto t = table_.lock()) t->sectionIndexChose(titles_[i], i);
}

void TableViewIndexBar::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
  if (touches.empty()) return;
  // A strong reference keeps the bar alive while the table reacts to the choice.
  auto keep = weak_from_this().lock();
  setTracking(true);
  lastIndex_ = -1;
  choose(touches.front()->locationInView(this));
}

void TableViewIndexBar::touchesMoved(const TouchSet& touches, const TouchEvent& event) {
  // Moves that arrive after tracking has stopped are ignored.
  if (touches.empty() || !tracking_) return;
  auto keep = weak_from_this().lock();
  choose(touches.front()->locationInView(this));
}

void TableViewIndexBar::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  setTracking(false);
  lastIndex_ = -1;
}

void TableViewIndexBar::touchesCancelled(const TouchSet& touches, const TouchEvent& event) {
  setTracking(false);
  lastIndex_ = -1;
}

}  // namespace ui
