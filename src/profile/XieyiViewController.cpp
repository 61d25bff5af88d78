#include "profile/XieyiViewController.h"

#include "platform/core/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <QUrl>

void XieyiViewController::viewDidLoad() {
  setTitleString(QStringLiteral("用户协议"));
  BaseViewController::viewDidLoad();
  std::weak_ptr<XieyiViewController> weakSelf = weakSelfAs<XieyiViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  const qreal top = navigationBarView()->bottom();
  webView_ = ui::WebView::create(QRectF(0, top, ui::screenWidth(), ui::screenHeight() - top));
  webView_->setHidden(true);
  webView_->setBounces(false);
  webView_->setDelegate(sharedSelfAs<XieyiViewController>());
  view()->addSubview(webView_);
  webView_->loadRequest(QUrl(platform::Settings::current().webHost + QStringLiteral("/agreement.html")));
}

void XieyiViewController::webViewDidFinishLoad(ui::WebView& webView) {
  webView.evaluateJavaScript(QStringLiteral("document.body.style.color='#FFFFFF';"
                                            "document.body.style.backgroundColor='#2d5c5d';"));
  webView.setHidden(false);
}
