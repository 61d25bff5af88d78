#pragma once
// The exchange-success page ("兑换成功"): the order went through, the
// delivery rules, and two ways back to the goods detail. When the order
// answer carries a red envelope, its offer shows first; taking it asks the
// promotions service for the envelope's share record and opens the share
// panel, whose entries come alive once the record is complete.
#include "mall/RedEnvelopeOffer.h"
#include "mall/SharePanel.h"
#include "mall/ShareRecord.h"
#include "mall/ShareReplies.h"
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "shell/BaseViewController.h"

class ExchangeSuccessViewController : public BaseViewController, public ShareReplies {
 public:
  QString className() const override { return QStringLiteral("ExchangeSuccessViewController"); }

  // The order answer ("id", "redEnvelopes"), set before the push.
  void setDict(const platform::Value& dict) { dict_ = dict; }
  const platform::Value& dict() const { return dict_; }

  void viewDidLoad() override;

  void initBgView();
  void submitBt();
  void initHongbao();
  // Takes the red envelope: the request, then the share panel at once.
  void tanchuShareView();
  void getShareData();
  void invite();
  // Closes the share panel and the red-envelope offer.
  void clearView();
  void back();
  void iamok();

  // The delivery rules as the page and the records' explanation show them.
  static QStringList deliveryRules();
  // The after-sales QQ group of the deployment.
  static QString afterSalesGroup();
  static QString pageText();

  std::shared_ptr<ShareRecord> shareRecord() const { return record_; }
  std::shared_ptr<SharePanel> sharePanel() const { return panel_; }
  std::shared_ptr<RedEnvelopeOffer> offer() const { return offer_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  bool isTaking() const { return taking_; }

 private:
  platform::Value dict_;
  std::shared_ptr<ShareRecord> record_ = ShareRecord::create();
  QStringList permissions_;
  std::shared_ptr<SharePanel> panel_;
  std::shared_ptr<RedEnvelopeOffer> offer_;
  std::shared_ptr<ui::Button> bgButton_;
  bool taking_ = false;
};
