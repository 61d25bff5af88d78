#pragma once
// A row of dots, one per page, the current page's dot in its own colour. It
// only follows a pager (the screen sets currentPage from the scroll offset);
// it takes no touches.
#include "platform/ui/View.h"

#include <QColor>
#include <memory>

namespace ui {

class PageControl : public View {
 public:
  explicit PageControl(const QRectF& frame = QRectF());
  static std::shared_ptr<PageControl> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("PageControl"); }

  int numberOfPages() const { return pages_; }
  void setNumberOfPages(int pages);
  int currentPage() const { return current_; }
  void setCurrentPage(int page);  // clamped to the pages
  QColor pageIndicatorTintColor() const { return dotColor_; }
  void setPageIndicatorTintColor(const QColor& color);
  QColor currentPageIndicatorTintColor() const { return currentDotColor_; }
  void setCurrentPageIndicatorTintColor(const QColor& color);
  bool hidesForSinglePage() const { return hidesForSinglePage_; }
  void setHidesForSinglePage(bool on);

  static constexpr qreal kDotDiameter = 7;
  static constexpr qreal kDotSpacing = 9;
  // The centre of dot i in the control's coordinates (tests, drawing).
  QRectF dotRect(int page) const;
  QSizeF sizeForNumberOfPages(int pages) const;
  QSizeF sizeThatFits(const QSizeF& size) const override;
  void draw(QPainter& painter, const QRectF& rect) override;
  QRectF drawingRect() const override;  // the dots may reach past a narrow control

 private:
  int pages_ = 0;
  int current_ = 0;
  QColor dotColor_ = QColor(255, 255, 255, 128);
  QColor currentDotColor_ = QColor(Qt::white);
  bool hidesForSinglePage_ = false;
};

}  // namespace ui
