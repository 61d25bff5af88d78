/*
 * Builds a table row whose subviews are stacked as an optional background view, then the selected
 * look, then the content view, which holds the text labels and image view made on first use. Every
 * selection-related setter ends in updateSelectionLook, which sizes and hides or shows the
 * selected look and then calls arrange to restore that stacking order. arrange does nothing until
 * a shared_ptr owns the cell, so create, layoutSubviews and didMoveToSuperview call it again.
 * layoutBuiltIns sizes every layer to the cell and places the image and labels from a 15-point
 * left margin.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <algorithm>

namespace ui {

namespace {
constexpr qreal kCellMargin = 15;
}

TableViewCell::TableViewCell(Style style, const QString& reuseIdentifier)
    : style_(style), reuseIdentifier_(reuseIdentifier) {
  setBackgroundColor(Qt::white);
  // The content view is made now so that a subclass can fill it in its
  // constructor; it joins the cell once the cell is owned (arrange()).
  contentView_ = View::create();
  contentView_->setBackgroundColor(QColor(Qt::transparent));
}

TableViewCell::~TableViewCell() = default;

std::shared_ptr<TableViewCell> TableViewCell::create(Style style, const QString& reuseIdentifier) {
  auto cell = std::make_shared<TableViewCell>(style, reuseIdentifier);
  cell->arrange();
  return cell;
}

void TableViewCell::arrange() {
  // Not yet held by a shared_ptr (for example, still inside a constructor), so the cell cannot
  // take subviews yet; a later call does the stacking.
  if (weak_from_this().expired()) return;
  std::size_t at = 0;
  if (backgroundView_) insertSubview(backgroundView_, at++);
  // A custom selected view takes priority over the default gray one, so at most one selected look
  // is stacked.
  auto selectedLook = selectedBackgroundView_ ? selectedBackgroundView_ : defaultSelectedBackground_;
  if (selectedLook) insertSubview(selectedLook, at++);
  // The content view is only moved when it is elsewhere or out of place. With both background
  // views present, at is 2, so it must sit at index 2, above both of them.
  if (contentView_->superview().get() != this || indexOf(contentView_) != at) insertSubview(contentView_, at);
}

std::size_t TableViewCell::indexOf(const std::shared_ptr<View>& v) const {
  const auto& subs = subviews();
  // Gives the subview count when v is absent, so a missing view never matches a valid index below
  // that count.
  return std::size_t(std::find(subs.begin(), subs.end(), v) - subs.begin());
}

std::shared_ptr<Label> TableViewCell::textLabel() {
  if (!textLabel_) {
    textLabel_ = Label::create();
    textLabel_->setFont(Font::system(17));
    textLabel_->setBackgroundColor(QColor(Qt::transparent));
    contentView_->addSubview(textLabel_);
    layoutBuiltIns();
  }
  return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
  if (!detailTextLabel_) {
    detailTextLabel_ = Label::create();
    // Subtitle rows put a 12-point detail line under the title. Every other style uses 17 points.
    detailTextLabel_->setFont(Font::system(style_ == Style::Subtitle ? 12 : 17));
    detailTextLabel_->setTextColor(QColor(142, 142, 147));
    detailTextLabel_->setBackgroundColor(QColor(Qt::transparent));
    if (style_ == Style::Value1) detailTextLabel_->setTextAlignment(TextAlignment::Right);
    contentView_->addSubview(detailTextLabel_);
    layoutBuiltIns();
  }
  return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
  if (!imageView_) {
    imageView_ = ImageView::create();
    // Index 0 keeps the image behind the labels inside the content view.
    contentView_->insertSubview(imageView_, 0);
    layoutBuiltIns();
  }
  return imageView_;
}

void TableViewCell::setBackgroundView(const std::shared_ptr<View>& view) {
  if (backgroundView_ == view) return;
  if (backgroundView_) backgroundView_->removeFromSuperview();
  backgroundView_ = view;
  // The view is sized now rather than waiting for the next layout pass.
  if (view) view->setFrame(QRectF(QPointF(0, 0), size()));
  arrange();
}

void TableViewCell::setSelectedBackgroundView(const std::shared_ptr<View>& view) {
  if (selectedBackgroundView_ == view) return;
  if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
  selectedBackgroundView_ = view;
  updateSelectionLook();
}

void TableViewCell::setSelectionStyle(SelectionStyle style) {
  selectionStyle_ = style;
  updateSelectionLook();
}

void TableViewCell::setSelected(bool selected, bool animated) {
  if (selected_ == selected) return;
  selected_ = selected;
  updateSelectionLook();
}

void TableViewCell::setHighlighted(bool highlighted, bool animated) {
  if (highlighted_ == highlighted) return;
  highlighted_ = highlighted;
  updateSelectionLook();
}

bool TableViewCell::showsSelection() const {
  // For example, a selected cell with style None shows no selected look.
  return selectionStyle_ != SelectionStyle::None && (selected_ || highlighted_);
}

void TableViewCell::updateSelectionLook() {
  const bool show = showsSelection();
  std::shared_ptr<View> look = selectedBackgroundView_;
  // The default gray look is created lazily, only once a selection must show and no custom view is
  // set.
  if (!look && show && !defaultSelectedBackground_) {
    defaultSelectedBackground_ = View::create();
    defaultSelectedBackground_->setBackgroundColor(QColor(217, 217, 217));
  }
  if (!look) look = defaultSelectedBackground_;
  // When a custom view replaces the default gray look, the gray view leaves the cell but is kept
  // for later.
  if (defaultSelectedBackground_ && look != defaultSelectedBackground_) defaultSelectedBackground_->removeFromSuperview();
  if (look) {
    look->setFrame(QRectF(QPointF(0, 0), size()));
    // The look stays in the cell, and hiding it toggles visibility instead of removing and adding
    // it.
    look->setHidden(!show);
  }
  arrange();
}

void TableViewCell::setSeparator(bool visible, const QColor& color) {
  if (visible == separatorVisible_ && color == separatorColor_) return;
  separatorVisible_ = visible;
  separatorColor_ = color;
  setNeedsDisplay();
}

void TableViewCell::draw(QPainter& painter, const QRectF&) {
  if (!separatorVisible_) return;
  const QSizeF s = size();
  // A 0.5-point line is drawn at the bottom, inset by the margin. For a 320x44 cell the rect is
  // (15, 43.5, 305, 0.5); the width is clamped to 0 for cells narrower than the margin.
  painter.fillRect(QRectF(kCellMargin, s.height() - 0.5, std::max<qreal>(0, s.width() - kCellMargin), 0.5), separatorColor_);
}

void TableViewCell::prepareForReuse() {
  // Only selection and highlight are cleared. The views and their contents stay for the next row
  // to overwrite.
  setSelected(false);
  setHighlighted(false);
}

void TableViewCell::layoutBuiltIns() {
  const QSizeF s = size();
  contentView_->setFrame(QRectF(QPointF(0, 0), s));
  if (backgroundView_) backgroundView_->setFrame(QRectF(QPointF(0, 0), s));
  if (selectedBackgroundView_) selectedBackgroundView_->setFrame(QRectF(QPointF(0, 0), s));
  if (defaultSelectedBackground_) defaultSelectedBackground_->setFrame(QRectF(QPointF(0, 0), s));
  qreal x = kCellMargin;
  // An image view without an image takes no space, so the text starts at the margin.
  if (imageView_ && !imageView_->image().isNull()) {
    const QSizeF is = imageView_->image().size();
    // Only the height is clamped to the cell. For a 44-point cell with a 29x29 image, the frame is
    // (15, 7.5, 29, 29), x becomes 59, and the text width is 320-59-15 = 246 on a 320-point row.
    const qreal h = std::min(is.height(), s.height());
    imageView_->setFrame(QRectF(x, (s.height() - h) / 2, is.width(), h));
    x += is.width() + kCellMargin;
  }
  const qreal textWidth = std::max<qreal>(0, s.width() - x - kCellMargin);
  if (style_ == Style::Subtitle && detailTextLabel_) {
    // The row is split 55/45. On a 44-point row the title covers 0 to 24.2 and the detail covers
    // 24.2 to 44.
    if (textLabel_) textLabel_->setFrame(QRectF(x, 0, textWidth, s.height() * 0.55));
    detailTextLabel_->setFrame(QRectF(x, s.height() * 0.55, textWidth, s.height() * 0.45));
  } else {
    if (textLabel_) textLabel_->setFrame(QRectF(x, 0, textWidth, s.height()));
    // In other styles both labels share the full-height frame, and alignment (right for Value1)
    // keeps them apart.
    if (detailTextLabel_) detailTextLabel_->setFrame(QRectF(x, 0, textWidth, s.height()));
  }
}

void TableViewCell::layoutSubviews() {
  // Stacking is settled before the frames are set.
  arrange();
  layoutBuiltIns();
}

void TableViewCell::didMoveToSuperview() {
  View::didMoveToSuperview();
  arrange();
}

}  // namespace ui
