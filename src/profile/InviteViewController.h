#pragma once
// The recommended-applications page: the web host's "/promos/active/appsrecomm"
// in a web view under the navigation bar. Links open in the same view; the
// back button leaves the page from any depth. No screen opens it yet.
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class InviteViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  QString className() const override { return QStringLiteral("InviteViewController"); }

  void viewDidLoad() override;
  void back();

  std::shared_ptr<ui::WebView> webView() const { return webView_; }

  // Every load is allowed; its address is logged.
  bool webViewShouldStartLoad(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type) override;

 private:
  std::shared_ptr<ui::WebView> webView_;
};
