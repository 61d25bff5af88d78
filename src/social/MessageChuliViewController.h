#pragma once
// One mailbox message in full ("系统通知", "排行榜奖励" or "鲜花消息"): its time,
// its text and, when it carries coins ("aname"), the claim block. The claim
// requests the message's own address ("aurl") with the student's token, so
// only an address of the configured API or web service is ever requested;
// a successful claim plays the coin animation with the credited amount.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"

#include <QDateTime>
#include <vector>

class MessageChuliViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("MessageChuliViewController"); }

  // The mailbox message; set before the view loads.
  void setDict(const platform::Value& message) { dict_ = message; }
  const platform::Value& dict() const { return dict_; }

  void viewDidLoad() override;

  void lingquAction();
  void lingquAnimation(const QString& credited);
  void clearBlackView();

  // The page title of a message kind.
  static QString titleForType(const platform::Value& mtype);
  // The body: "<br>" becomes a blank, then "<br/>" a line break.
  static QString bodyText(const platform::Value& message);
  // Whether the claim may run now: an address of the configured services,
  // not claimed ("status" 2), not past its "etime" (read in the device's
  // time zone; unreadable counts as past) at `now`.
  static bool claimIsOpen(const platform::Value& message, const QDateTime& now);
  // The scheme, host and port of `url` are those of the API host or of the web host.
  static bool isServiceAddress(const QString& url);

  std::shared_ptr<ui::Button> lingquBt() const { return lingquBt_; }
  std::shared_ptr<KMlabel> timeLabel() const { return timeLab_; }
  std::shared_ptr<ui::Label> bodyLabel() const { return bodyLab_; }
  std::shared_ptr<ui::ImageView> coinImage() const { return coin_; }
  std::shared_ptr<KMlabel> lingquLabel() const { return lingquLabel_; }
  std::shared_ptr<KMlabel> lingquLabelGray() const { return lingquLabel_gray_; }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<KMlabel> amountLabel() const { return amountLab_; }
  bool isActive() const { return active_; }
  bool isClaiming() const { return claiming_; }

 private:
  void initClaimBlock();
  void setActive(bool active);
  void claimAnswered(const net::HttpResponse& response);
  void claimFailed(const net::HttpError& error, const net::HttpResponse& response);

  std::shared_ptr<ui::Button> lingquBt_;
  std::shared_ptr<ui::Label> bodyLab_;
  std::shared_ptr<ui::ImageView> coin_;
  std::shared_ptr<KMlabel> lingquLabel_;
  std::shared_ptr<KMlabel> lingquLabel_gray_;
  std::shared_ptr<ui::View> blackView_;
  std::vector<std::shared_ptr<ui::ImageView>> rays_;
  platform::Value dict_;
  std::shared_ptr<KMlabel> timeLab_;
  std::shared_ptr<KMlabel> amountLab_;
  bool active_ = false;
  bool claiming_ = false;
  bool overlayTappable_ = false;
};
