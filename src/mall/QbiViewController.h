#pragma once
// Direct top-up: QQ coins to a QQ number (kind 1), mobile data (2) or phone
// credit (3) to a mobile number, paid in gold coins. The screen lists the
// kind's products (three to a row, more scroll sideways), takes the account,
// confirms the choice in a dialog (a second one before a QQ number is bound
// for the first time) and sends the top-up. When the service asks for an
// SMS check (406), a dialog takes the code, counts down 60 seconds on its
// request button and sends the top-up again with the code in the "code"
// header.
//
// The top-up succeeds only when its answer's "status" is 1; then the message
// dialog's button closes the screen. Every button that moves coins takes no
// second tap while its request runs, and personal numbers stay out of the log.
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "shell/AlertView.h"
#include "shell/BaseViewController.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"

#include <optional>
#include <vector>

class QbiViewController : public BaseViewController, public AlertViewDelegate {
 public:
  static constexpr int kQQ = 1;
  static constexpr int kData = 2;
  static constexpr int kCredit = 3;
  static constexpr int kCountdown = 60;

  QString className() const override { return QStringLiteral("QbiViewController"); }

  // Set by the exchange tab before the push.
  void setType(int type) { type_ = type; }
  int type() const { return type_; }
  void setTitleS(const QString& title) { titleS_ = title; }
  QString titleS() const { return titleS_; }
  // The balance; absent when the exchange tab had not received it (the
  // screen then asks for it).
  void setJinBiNum(const std::optional<QString>& balance) { jinBiNum_ = balance; }
  std::optional<QString> jinBiNum() const { return jinBiNum_; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  // ---- Top-up ----
  void getJsonData();
  void selectJInE(int tag);
  void chongzhi();
  void initbgButton();
  void clickAlertView(int tag);
  void initbgButton2Ci();
  void clickAlertView2C(int tag);
  void postJsonData();
  void initViewWithMsg(const QString& message);
  void clearView();
  void clearTf();
  void back();

  // ---- SMS check ----
  void addBlackView(const QString& phone, long long mtype, long long code);
  void clickCodeButton();
  void postJsonDataOfvcode(const QString& mobile);
  void daojishi();
  void clickOkBt();

  // AlertViewDelegate (the message dialog)
  void clickLeft() override;
  void clickRight() override {}

  // ---- Per kind ----
  static QString resourceFor(int type);
  static QString firstLineFor(int type);
  static QString secondLineFor(int type);
  // The confirmation's message for the chosen product.
  QString confirmationText() const;

  // ---- State ----
  const platform::Value& resultArray() const { return resultArray_; }
  QString qqString() const { return qqString_; }
  bool hasChoice() const { return tagAboutIsSelectedNumber_.has_value(); }
  long long xuyaodeJinbi() const { return xuyaodeJinbi_; }
  const platform::Value& prodid() const { return prodid_; }
  const platform::Value& par_value() const { return par_value_; }
  QString codeString() const { return codeString_; }
  QString phone() const { return phone_; }
  int iTimer() const { return iTimer_; }
  std::shared_ptr<platform::Timer> timer() const { return timer_; }
  QString msg() const { return msg_; }
  bool success() const { return success_; }
  bool isPosting() const { return posting_; }

  std::shared_ptr<ui::TextField> textField() const { return textField_; }
  std::shared_ptr<ui::Button> clearBt() const { return clearBt_; }
  std::shared_ptr<ui::Label> yunyingshangLab() const { return yunyingshangLab_; }
  std::shared_ptr<ui::Button> chongzhiBt() const { return chongzhiBt_; }
  std::shared_ptr<KMlabel> chongzhiLab() const { return chongzhiLab_; }
  std::shared_ptr<KMLabelb67f2d> chongzhiLab_Can() const { return chongzhiLab_Can_; }
  std::shared_ptr<ui::Button> productButton(int index) const;
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<ui::Label> dialogMessage() const { return dialogMessage_; }
  std::shared_ptr<AlertView> alertView() const { return alertView_; }
  std::shared_ptr<ui::TextField> codeTf() const { return codeTf_; }
  std::shared_ptr<ui::Button> getCodeButton() const { return getCodeButton_; }
  std::shared_ptr<ui::Button> quedingBt() const { return quedingBt_; }

 private:
  void initAlertViewWithString(const QString& text);
  void initAlert2WithString(const QString& text);
  void buildProducts();
  void fetchBalance();
  std::optional<long long> balance() const;
  void showDialogPanel(qreal height, const QString& title, bool overlayCloses);
  // The dialog's message shows whole, the panel growing with it.
  void fitDialogMessage();
  void addDialogButtons(void (QbiViewController::*onTap)(int tag));
  void topUpAnswered(const net::HttpResponse& response);
  void topUpFailed(const net::HttpError& error, const net::HttpResponse& response);
  void stopTimer();
  void showCodeButtonState();
  bool accountReadyForTopUp();

  int type_ = kQQ;
  QString titleS_;
  std::optional<QString> jinBiNum_;
  QString url_;
  platform::Value resultArray_ = platform::Value::List{};
  QString qqString_;
  long long xuyaodeJinbi_ = 0;
  platform::Value prodid_;
  platform::Value par_value_;
  std::optional<int> tagAboutIsSelectedNumber_;
  QString codeString_;
  QString phone_;
  int iTimer_ = kCountdown;
  std::shared_ptr<platform::Timer> timer_;
  QString msg_;
  bool success_ = false;
  bool posting_ = false;
  bool balanceLoading_ = false;

  std::shared_ptr<KMlabel> alert2_;
  std::shared_ptr<ui::TextField> textField_;
  std::shared_ptr<ui::Button> clearBt_;
  std::shared_ptr<ui::Label> yunyingshangLab_;
  std::shared_ptr<ui::Button> chongzhiBt_;
  std::shared_ptr<KMlabel> chongzhiLab_;
  std::shared_ptr<KMLabelb67f2d> chongzhiLab_Can_;
  std::shared_ptr<ui::ScrollView> productRow_;
  std::vector<std::shared_ptr<ui::Button>> productButtons_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Label> dialogMessage_;
  std::shared_ptr<AlertView> alertView_;
  std::shared_ptr<ui::TextField> codeTf_;
  std::shared_ptr<ui::Button> getCodeButton_;
  std::shared_ptr<ui::Button> quedingBt_;
};
