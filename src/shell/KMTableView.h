#pragma once
// The preset table: no scroll indicators, no separators, no bounce, clear
// background.
#include "platform/ui/TableView.h"

#include <memory>

class KMTableView : public ui::TableView {
 public:
  explicit KMTableView(const QRectF& frame = QRectF());
  static std::shared_ptr<KMTableView> initWithFrame(const QRectF& frame);
  QString className() const override { return QStringLiteral("KMTableView"); }
};
