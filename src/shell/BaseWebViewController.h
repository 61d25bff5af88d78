#pragma once
// A page with a web view under the navigation bar (scaling pages to fit).
// Nothing loads a page into it here; a subclass does.
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class BaseWebViewController : public BaseViewController {
 public:
  void viewDidLoad() override;
  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  void setWebView(const std::shared_ptr<ui::WebView>& w) { webView_ = w; }

 private:
  std::shared_ptr<ui::WebView> webView_;
};
