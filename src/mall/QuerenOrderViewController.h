#pragma once
// The order confirmation ("确认订单"): the product and quantity 1, the
// delivery address (the student's last saved one, editable through the
// address form), a comment of up to 45 characters for customer service, and
// the order itself. The order counts as made only when its answer's "code"
// is 0: then the exchange-success page opens with the answer; any other
// answer or failure shows its message in the notice dialog.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

class QuerenOrderViewController : public BaseViewController,
                                  public ui::TextViewDelegate,
                                  public ui::WebViewDelegate {
 public:
  static constexpr int kCommentLimit = 45;
  static constexpr int kAddressBoxTag = 100;
  static constexpr int kCommentTag = 1001;

  QString className() const override { return QStringLiteral("QuerenOrderViewController"); }

  // Set by the goods detail before the push.
  void setProductName(const QString& name) { productName_ = name; }
  QString productName() const { return productName_; }
  void setBuyPrice(const QString& price) { buyPrice_ = price; }
  QString buyPrice() const { return buyPrice_; }
  void setProductid(const platform::Value& id) { productid_ = id; }
  const platform::Value& productid() const { return productid_; }

  // The address parts (a null text is absent); the address form sets them
  // just before it returns here.
  void setAddressPeple(const QString& v) { addressPeple_ = v; }
  QString addressPeple() const { return addressPeple_; }
  void setAddressMobile(const QString& v) { addressMobile_ = v; }
  QString addressMobile() const { return addressMobile_; }
  void setAddressZone(const QString& v) { addressZone_ = v; }
  QString addressZone() const { return addressZone_; }
  void setAddressDetial(const QString& v) { addressDetial_ = v; }
  QString addressDetial() const { return addressDetial_; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  // The saved address.
  void getJsonData();
  // (Re)builds the address box.
  void firstBgView();
  // The address box: opens the address form.
  void click();
  // The submit button.
  void baocunOut();
  // The back button: the leave dialog.
  void back();
  // The notice dialog after a refused order.
  void showNotice(const QString& message);
  // Closes whichever dialog is open.
  void closeDialog();

  // The address box's lines as shown.
  QString shownName() const;
  QString shownMobile() const;
  QString shownAddress() const;
  // True when all four parts hold more than blanks.
  bool addressComplete() const;
  bool isOrdering() const { return ordering_; }

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<ui::Button> addressBox() const { return addressBox_; }
  std::shared_ptr<ui::TextView> commentView() const { return commentView_; }
  std::shared_ptr<ui::Label> placeholder() const { return placeholder_; }
  std::shared_ptr<ui::Button> submitButton() const { return submitButton_; }
  std::shared_ptr<ui::View> dialog() const { return dialogPanel_; }

  // ui::TextViewDelegate
  void textViewDidBeginEditing(ui::TextView& textView) override;
  void textViewDidEndEditing(ui::TextView& textView) override;
  void textViewDidChange(ui::TextView& textView) override;
  // ui::WebViewDelegate (the notice's page cannot navigate)
  bool webViewShouldStartLoad(ui::WebView& webView, const QUrl& url, ui::WebNavigationType type) override;

 private:
  // Closes any open dialog, then opens the dialog panel (600 x 400 on the
  // 750 design, centred) over a dark overlay that closes it on a tap.
  std::shared_ptr<ui::Button> openDialogPanel();
  // Closes the open dialog while the screen lives.
  std::function<void()> dialogCloser();
  void sendOrder(const QString& comments);
  void orderAnswered(const platform::Value& answer);
  void orderFailed(const net::HttpError& error, const net::HttpResponse& response);
  void slideBy(qreal dy);

  QString productName_;
  QString buyPrice_;
  platform::Value productid_;
  QString addressPeple_, addressMobile_, addressZone_, addressDetial_;
  bool ordering_ = false;
  bool sliding_up_ = false;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Button> addressBox_;
  std::shared_ptr<ui::TextView> commentView_;
  std::shared_ptr<ui::Label> placeholder_;
  std::shared_ptr<ui::Button> submitButton_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::View> dialogPanel_;
};
