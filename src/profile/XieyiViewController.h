#pragma once
// The user agreement: a base page with its back button and a web view under
// the navigation bar that loads "/agreement.html" of the web host. The page
// stays hidden until it has loaded and been recoloured, then shows in white
// on the page colour, without bounce. A page that fails to load leaves the
// web view hidden and says so in the area instead of leaving it blank.
#include "platform/ui/Label.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class XieyiViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  QString className() const override { return QStringLiteral("XieyiViewController"); }
  // Shown in the page's area when the agreement cannot be loaded.
  static QString failureText() { return QStringLiteral("用户协议加载失败，请检查网络后再试"); }

  void viewDidLoad() override;

  std::shared_ptr<ui::WebView> webView() const { return webView_; }

  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;

 private:
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::Label> failureLabel_;
};
