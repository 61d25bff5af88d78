/*
 * Draws a row of dots, one per page, centred in the control, with the current page's dot in its
 * own colour. Each setter keeps current_ within 0..pages-1 and asks for a redraw. dotRect places
 * each dot from the page count and the control's size, and both draw and drawingRect build on it.
 */
#include "platform/ui/PageControl.h"

#include <algorithm>

namespace ui {

PageControl::PageControl(const QRectF& frame) : View(frame) {
  // It follows the pager; taps on it change nothing.
  setUserInteractionEnabled(false);
}

std::shared_ptr<PageControl> PageControl::create(const QRectF& frame) { return std::make_shared<PageControl>(frame); }

void PageControl::setNumberOfPages(int pages) {
  // A negative count becomes 0. When the count shrinks, the current page is clamped again: current
  // 4 with pages set to 3 becomes 2.
  pages_ = std::max(0, pages);
  current_ = pages_ == 0 ? 0 : std::clamp(current_, 0, pages_ - 1);
  setNeedsDisplay();
}

void PageControl::setCurrentPage(int page) {
  // With 5 pages, page 9 becomes 4 and -2 becomes 0; an unchanged page asks for no redraw.
  const int p = pages_ == 0 ? 0 : std::clamp(page, 0, pages_ - 1);
  if (p == current_) return;
  current_ = p;
  setNeedsDisplay();
}

void PageControl::setPageIndicatorTintColor(const QColor& color) {
  dotColor_ = color;
  setNeedsDisplay();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& color) {
  currentDotColor_ = color;
  setNeedsDisplay();
}

void PageControl::setHidesForSinglePage(bool on) {
  hidesForSinglePage_ = on;
  setNeedsDisplay();
}

QSizeF PageControl::sizeForNumberOfPages(int pages) const {
  if (pages <= 0) return QSizeF(0, 0);
  // n dots and n-1 gaps: 5 pages give 5 * 7 + 4 * 9 = 71 wide, at a fixed height of 37.
  return QSizeF(pages * kDotDiameter + (pages - 1) * kDotSpacing, 37);
}

QSizeF PageControl::sizeThatFits(const QSizeF&) const { return sizeForNumberOfPages(pages_); }

QRectF PageControl::dotRect(int page) const {
  const QSizeF row = sizeForNumberOfPages(pages_);
  // The row is centred, so x0 goes negative when the control is narrower than the row: a width of
  // 50 with a 71 row gives -10.5.
  const qreal x0 = (size().width() - row.width()) / 2;
  const qreal y = (size().height() - kDotDiameter) / 2;
  return QRectF(x0 + page * (kDotDiameter + kDotSpacing), y, kDotDiameter, kDotDiameter);
}

QRectF PageControl::drawingRect() const {
  const QRectF b = presentedBounds();
  if (pages_ <= 0) return b;
  // Uniting with the first and last dots keeps dots that stick out past the bounds inside the area
  // that gets painted.
  return b | dotRect(0) | dotRect(pages_ - 1);
}

void PageControl::draw(QPainter& painter, const QRectF&) {
  if (pages_ == 0 || (hidesForSinglePage_ && pages_ == 1)) return;
  // The pen, brush and antialiasing changes are undone at the end so they do not reach other
  // drawing with this painter.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < pages_; ++i) {
    painter.setBrush(i == current_ ? currentDotColor_ : dotColor_);
    painter.drawEllipse(dotRect(i));
  }
  painter.restore();
}

}  // namespace ui
