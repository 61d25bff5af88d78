/*
 * Builds the web view once the base page has its bar; the web view fills the screen from the bar's
 * bottom down.
 */
#include "shell/BaseWebViewController.h"

#include "platform/ui/Screen.h"

void BaseWebViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const qreal barBottom = navigationBarView()->bottom();
  webView_ = ui::WebView::create(QRectF(0, barBottom, ui::screenWidth(), ui::screenHeight() - barBottom));
  webView_->setScalesPageToFit(true);
  view()->addSubview(webView_);
}
