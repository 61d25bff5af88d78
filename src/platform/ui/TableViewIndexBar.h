#pragma once
// The section index of a table: its titles stacked at the right edge, over
// the rows. Pressing a title, or dragging along the bar, reports each title
// reached (title and index) to the table, which asks its data source for the
// section and jumps there. While touched the bar shows its tracking
// background.
#include "platform/ui/View.h"

#include <QColor>
#include <QStringList>
#include <memory>
#include <vector>

namespace ui {

class Label;
class TableView;

class TableViewIndexBar : public View {
 public:
  explicit TableViewIndexBar(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("TableViewIndexBar"); }

  static constexpr qreal kWidth = 20;
  static constexpr qreal kTitleHeight = 15;

  void setTable(std::weak_ptr<TableView> table) { table_ = std::move(table); }
  void setTitles(const QStringList& titles);
  QStringList titles() const { return titles_; }
  void setTitleColor(const QColor& color);
  QColor titleColor() const { return titleColor_; }
  void setIdleBackgroundColor(const QColor& color);
  void setTrackingBackgroundColor(const QColor& color);
  bool isTracking() const { return tracking_; }

  // The title under a point of the bar (clamped to the first and last).
  int indexAtPoint(const QPointF& point) const;
  // The frame of title i in the bar's coordinates (tests tap there).
  QRectF titleRect(int index) const;
  std::vector<std::shared_ptr<Label>> titleLabels() const { return labels_; }

  void layoutSubviews() override;
  void touchesBegan(const TouchSet& touches, const TouchEvent& event) override;
  void touchesMoved(const TouchSet& touches, const TouchEvent& event) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;
  void touchesCancelled(const TouchSet& touches, const TouchEvent& event) override;

 private:
  void choose(const QPointF& point);
  void setTracking(bool on);
  void rebuildLabels();

  std::weak_ptr<TableView> table_;
  QStringList titles_;
  QColor titleColor_ = QColor(0, 122, 255);
  QColor idleBackground_ = QColor(Qt::transparent);
  QColor trackingBackground_ = QColor(0, 0, 0, 50);
  bool tracking_ = false;
  int lastIndex_ = -1;
  std::vector<std::shared_ptr<Label>> labels_;
  bool labelsDirty_ = true;
};

}  // namespace ui
