/*
 * Builds the user agreement page: a back button that pops the page, a hidden, non-bouncing web
 * view filling the area under the navigation bar, and a hidden failure label over that same area,
 * then loads the agreement from the configured web host. A finished load hides the label and runs
 * a script that recolours the body; the web view is unhidden only in that script's callback, and
 * only if it is still alive and loaded. A failed load logs the error, keeps the web view hidden
 * and shows the label instead.
 */
#include "profile/XieyiViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

#include <QUrl>

void XieyiViewController::viewDidLoad() {
  setTitleString(QStringLiteral("用户协议"));
  BaseViewController::viewDidLoad();
  // The back handler holds only a weak reference, so it does not keep the page alive; once the
  // page is gone, or has no navigation controller, the tap does nothing.
  std::weak_ptr<XieyiViewController> weakSelf = weakSelfAs<XieyiViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  // The area runs from the navigation bar's bottom edge to the screen's bottom; for example, a bar
  // ending at 64 on a 667-high screen leaves an area 603 high.
  const qreal top = navigationBarView()->bottom();
  const QRectF area(0, top, ui::screenWidth(), ui::screenHeight() - top);
  webView_ = ui::WebView::create(area);
  webView_->setHidden(true);
  webView_->setBounces(false);
  webView_->setDelegate(sharedSelfAs<XieyiViewController>());
  view()->addSubview(webView_);

  // The label is inset 30 on each side and 40 from the area's top; zero lines lets a long message
  // wrap inside its 60-high frame.
  failureLabel_ = ui::Label::create(QRectF(area.x() + 30, area.y() + 40, area.width() - 60, 60));
  failureLabel_->setText(failureText());
  failureLabel_->setTextColor(Qt::white);
  failureLabel_->setFont(ui::Font::system(15));
  failureLabel_->setTextAlignment(ui::TextAlignment::Center);
  failureLabel_->setNumberOfLines(0);
  failureLabel_->setHidden(true);
  view()->addSubview(failureLabel_);

  webView_->loadRequest(QUrl(platform::Settings::current().webHost + QStringLiteral("/agreement.html")));
}

void XieyiViewController::webViewDidFinishLoad(ui::WebView& webView) {
  failureLabel_->setHidden(true);
  // Shown once recoloured, so the page's own black text never flashes on
  // the green.
  std::weak_ptr<ui::WebView> weakWeb = webView_;
  // The fill colour overrides whatever colours the page's own elements declare.
  webView.evaluateJavaScript(QStringLiteral("document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#FFFFFF';"
                                            "document.body.style.color='#FFFFFF';"
                                            "document.body.style.backgroundColor='#2d5c5d';"),
                             [weakWeb](const platform::Value&) {
                               // Checked again when the script replies: a web view already
                               // released, or one not in a finished state, stays hidden.
                               if (auto web = weakWeb.lock(); web && web->hasFinishedLoad()) web->setHidden(false);
                             });
}

void XieyiViewController::webViewDidFailLoad(ui::WebView& webView, const QString& error) {
  platform::log(QStringLiteral("用户协议加载失败: ") + error);
  // The view is hidden again because an earlier finish may already have shown it.
  webView.setHidden(true);
  failureLabel_->setHidden(false);
}
