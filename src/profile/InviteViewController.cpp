/*
 * Shows the page that ProfileRequest::web gives for "/active/appsrecomm" in a web view filling the
 * screen below the navigation bar. The back button pops this controller, and
 * webViewShouldStartLoad logs each address and allows every load.
 */
#include "profile/InviteViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/ProfileRequest.h"

#include <QUrl>

void InviteViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<InviteViewController> weakSelf = weakSelfAs<InviteViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // The web view starts at the bar's bottom edge, so its height is the screen height − top.
  const qreal top = navigationBarView()->bottom();
  webView_ = ui::WebView::create(QRectF(0, top, ui::screenWidth(), ui::screenHeight() - top));
  webView_->setDelegate(std::static_pointer_cast<ui::WebViewDelegate>(sharedSelfAs<InviteViewController>()));
  view()->addSubview(webView_);
  webView_->loadRequest(QUrl(ProfileRequest::web(QStringLiteral("/active/appsrecomm"))));
}

void InviteViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool InviteViewController::webViewShouldStartLoad(ui::WebView&, const QUrl& url, ui::WebNavigationType) {
  platform::log(url.toString());
  return true;
}
