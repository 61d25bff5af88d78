/*
 * Builds the preset plain-style table by setting its whole look once in the constructor;
 * initWithFrame only wraps that in a shared pointer.
 */
#include "shell/KMTableView.h"

KMTableView::KMTableView(const QRectF& frame) : ui::TableView(frame, Style::Plain) {
  setShowsVerticalScrollIndicator(false);
  setShowsHorizontalScrollIndicator(false);
  setSeparatorStyle(SeparatorStyle::None);
  setBounces(false);
  setBackgroundColor(Qt::transparent);
}

std::shared_ptr<KMTableView> KMTableView::initWithFrame(const QRectF& frame) {
  return std::make_shared<KMTableView>(frame);
}
