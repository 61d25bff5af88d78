/*
 * Fills the screen below the navigation bar with a table. The base viewDidLoad must run first,
 * because tableFrame(), navigationBarView() and titleLab() depend on the bar and title it creates.
 * applySettings styles the table and adds it to the root view. Taps on the bar or on its title
 * call toTop().
 */
#include "shell/BaseTableViewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

QRectF BaseTableViewController::tableFrame() const {
  // When there is no bar, its bottom is taken as kBarTop + kBarHeight.
  const qreal barBottom = navigationBarView() ? navigationBarView()->bottom() : kBarTop + kBarHeight;
  // The height is the rest of the screen. For example, a bar ending at 64 on a screen 667 high
  // gives a table 603 high.
  return QRectF(0, barBottom, ui::screenWidth(), ui::screenHeight() - barBottom);
}

void BaseTableViewController::applySettings() {
  table_->setShowsVerticalScrollIndicator(false);
  table_->setShowsHorizontalScrollIndicator(false);
  table_->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  table_->setScrollsToTop(true);
  view()->addSubview(table_);
}

void BaseTableViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  table_ = ui::TableView::create(tableFrame(), ui::TableView::Style::Plain);
  applySettings();

  // Captured weakly, so the recognizers do not keep the controller alive. Each recognizer gets its
  // own copy of the handler.
  std::weak_ptr<BaseTableViewController> weak = weakSelfAs<BaseTableViewController>();
  auto onTap = [weak] {
    if (auto self = weak.lock()) self->toTop();
  };
  navigationBarView()->setUserInteractionEnabled(true);
  navigationBarView()->addGestureRecognizer(ui::TapGestureRecognizer::create(onTap));
  titleLab()->setUserInteractionEnabled(true);
  titleLab()->addGestureRecognizer(ui::TapGestureRecognizer::create(onTap));
}

void BaseTableViewController::toTop() {
  // A tap on the bar scrolls the table up, as a tap on the phone's status bar would.
  if (!table_) return;
  // Scrolling to the top is re-enabled before the animated scroll.
  table_->setScrollsToTop(true);
  table_->scrollToTop(true);
}

void BaseTableViewController::viewDidLoadWithTableType(const QString& type) {
  // Only a null type makes a plain table. An empty string, like any text other than "group", keeps
  // the current table, which applySettings adds again.
  if (type.isNull())
    table_ = ui::TableView::create(tableFrame(), ui::TableView::Style::Plain);
  else if (type == QLatin1String("group"))
    table_ = ui::TableView::create(tableFrame(), ui::TableView::Style::Grouped);
  applySettings();
}
