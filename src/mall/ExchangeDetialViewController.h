#pragma once
// The exchange detail ("兑换详情"), opened from a row of the exchange
// records: the product of one past exchange (banner, name, price) and the
// exchange's HTML result text, sized to its content once loaded.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class ExchangeDetialViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  QString className() const override { return QStringLiteral("ExchangeDetialViewController"); }

  // One exchange record ("product" with "banner", "name", "points";
  // "rlt_detail"), set before the push.
  void setDict(const platform::Value& dict) { dict_ = dict; }
  const platform::Value& dict() const { return dict_; }

  void viewDidLoad() override;
  void back();

  // "rlt_detail" without the grey inline style the service puts on it.
  static QString resultHtml(const platform::Value& dict);

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<ui::WebView> webView() const { return webView_; }

  // ui::WebViewDelegate
  bool webViewShouldStartLoad(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;

 private:
  platform::Value dict_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::WebView> webView_;
};
