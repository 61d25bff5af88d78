#pragma once
// The goods detail ("商品详情"): the product's banner, name, price, how many
// were exchanged and how many remain over its HTML introduction, and a buy
// button that leads to the order confirmation when the student can afford
// the product and stock remains. Built once; the exchange-success page
// returns here and finds it as it was.
//
// A balance the exchange tab did not have yet is not read as 0: the page
// asks for it and decides the buy button when it comes.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"
#include "shell/KMLabelb67f2d.h"

#include <optional>

class DetialViewController : public BaseViewController, public ui::WebViewDelegate {
 public:
  enum class BuyState { Undecided, NotEnoughCoins, SoldOut, Buy };

  QString className() const override { return QStringLiteral("DetialViewController"); }

  // Set before the push: the goods record and the balance (absent when the
  // exchange tab had not received it).
  void setDict(const platform::Value& dict) { dict_ = dict; }
  const platform::Value& dict() const { return dict_; }
  void setJinbiNo(const std::optional<QString>& balance) { jinbiNo_ = balance; }
  std::optional<QString> jinbiNo() const { return jinbiNo_; }

  void viewDidLoad() override;

  // The buy button's action.
  void click();
  void back();

  // What the order confirmation is handed.
  QString productName() const { return productName_; }
  platform::Value productid() const { return productid_; }
  QString buyPrice() const { return buyPrice_; }

  BuyState buyState() const { return buyState_; }
  std::shared_ptr<ui::WebView> webView() const { return webView_; }
  std::shared_ptr<ui::Button> buyButton() const { return buyButton_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<ui::View> header() const { return header_; }

  // The remaining stock shown: total − used as whole numbers, never below 0.
  static long long remaining(const platform::Value& dict);

  // ui::WebViewDelegate
  bool webViewShouldStartLoad(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type) override;
  void webViewDidFinishLoad(ui::WebView& webView) override;
  void webViewDidFailLoad(ui::WebView& webView, const QString& error) override;

 private:
  void buildHeader();
  void fetchBalance();
  void decideBuyButton(std::optional<long long> balance);
  void showPage();

  platform::Value dict_;
  std::optional<QString> jinbiNo_;
  QString productName_;
  platform::Value productid_;
  QString buyPrice_;
  BuyState buyState_ = BuyState::Undecided;
  bool pageShown_ = false;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::WebView> webView_;
  std::shared_ptr<ui::View> header_;
  std::shared_ptr<ui::Button> buyButton_;
};
