#pragma once
// The user agreement: a base page with its back button and a web view under
// the navigation bar that loads "/agreement.html" of the web host. The page
// stays hidden until it has loaded, then shows in white on the page colour,
// without bounce. A page that fails to load leaves the area empty.
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class XieyiViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  QString className() const override { return QStringLiteral("XieyiViewController"); }

  void viewDidLoad() override;

  std::shared_ptr<ui::WebView> webView() const { return webView_; }

  void webViewDidFinishLoad(ui::WebView& webView) override;

 private:
  std::shared_ptr<ui::WebView> webView_;
};
