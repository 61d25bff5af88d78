/*
 * Stacks an optional background view, an optional selected-background view and the content view,
 * from the bottom up, and sizes all three to the cell's bounds. arrange() puts them in place
 * whenever a background changes, on layout and when the cell joins a superview. Selection and
 * highlight only show or hide the selected background, and prepareForReuse clears both.
 */
#include "platform/ui/CollectionViewCell.h"

#include <algorithm>

namespace ui {

CollectionViewCell::CollectionViewCell(const QRectF& frame) : View(frame) {
  contentView_ = View::create(QRectF(QPointF(0, 0), frame.size()));
  contentView_->setBackgroundColor(QColor(Qt::transparent));
}

CollectionViewCell::~CollectionViewCell() = default;

void CollectionViewCell::arrange() {
  // The weak reference is expired while no shared_ptr owns the cell, as in its constructor, so
  // nothing is inserted until layout or didMoveToSuperview runs.
  if (weak_from_this().expired()) return;
  std::size_t at = 0;
  // `at` counts the slots filled from the bottom: the background takes 0 and the selected
  // background takes the next one.
  if (backgroundView_) insertSubview(backgroundView_, at++);
  if (selectedBackgroundView_) insertSubview(selectedBackgroundView_, at++);
  const auto& subs = subviews();
  // With both backgrounds, at = 2, so a content view already at index 2 is left where it is; at
  // any other index it is moved there.
  const auto pos = std::size_t(std::find(subs.begin(), subs.end(), contentView_) - subs.begin());
  // Not among the subviews yet (pos is then the count, which may equal at).
  if (pos != at || pos == subs.size()) insertSubview(contentView_, at);
  // Frames are reset on every call, so all three layers follow the cell's size changes.
  const QRectF b(QPointF(0, 0), size());
  contentView_->setFrame(b);
  if (backgroundView_) backgroundView_->setFrame(b);
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

void CollectionViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
  if (backgroundView_ == view) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  arrange();
}

void CollectionViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
  if (selectedBackgroundView_ == view) return;
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  updateLook();
  arrange();
}

void CollectionViewCell::setSelected(bool selected) {
  selected_ = selected;
  updateLook();
}

void CollectionViewCell::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  updateLook();
}

void CollectionViewCell::updateLook() {
  // The selected background shows while the cell is either selected or highlighted; with neither,
  // it is hidden.
  if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void CollectionViewCell::prepareForReuse() {
  selected_ = false;
  highlighted_ = false;
  updateLook();
}

void CollectionViewCell::layoutSubviews() { arrange(); }

void CollectionViewCell::didMoveToSuperview() {
  View::didMoveToSuperview();
  arrange();
}

}  // namespace ui
