#pragma once
// Another student's card ("详细信息"): avatar with level badge, nickname with
// a sex icon, region, school and signature, fetched with a signed request;
// under it what fits the relation: "发消息" and "更多" for a friend, "加好友"
// and the blacklist link for anyone else, nothing for the student's own card.
// The card is fetched again, and laid out anew as a whole, each time the page
// comes on screen; the request form and the options page hand back a result
// text (setString) that shows once as a hint.
//
// Opened from the friend list (an instant-messaging account, masterid "0")
// and from the rank board (a plain user id and the row's masterid).
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/ComButtom.h"

#include <QStringList>

class DetialInfoViewController : public BaseBgViewViewController {
 public:
  QString className() const override { return QStringLiteral("DetialInfoViewController"); }

  // Whom to show: "kmim" + user id, or a plain user id.
  void setIddd(const QString& iddd) { iddd_ = iddd; }
  QString iddd() const { return iddd_; }
  void setMasterid(const QString& masterid) { masterid_ = masterid; }
  QString masterid() const { return masterid_; }
  // A result text to show once when the page comes back.
  void setString(const QString& text) { string_ = text; }
  QString string() const { return string_; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  void getInfoData();
  void initViewWithDict(const platform::Value& card);
  void sendMessageAction(int tag);
  void more();
  void addHeiMingDanAction();
  void back();

  // Whether `iddd` may go into the card's path: decimal digits, or "kmim"
  // followed by decimal digits.
  static bool isCardId(const QString& iddd);

  const platform::Value& dict() const { return dict_; }
  QString faccid() const { return faccid_; }
  int tagId() const { return tagId_; }
  bool isInBlackList() const { return isInBlackList_; }
  std::shared_ptr<ComButtom> explainBt() const { return explainBt_; }
  std::shared_ptr<ComButtom> faMessageBt() const { return faMessageBt_; }
  std::shared_ptr<ui::Label> alertLab() const { return alertLab_; }
  std::shared_ptr<ui::Label> addBlackList() const { return addBlackList_; }
  std::shared_ptr<ui::View> card() const { return card_; }
  bool isLoading() const { return loading_; }

 private:
  bool isOwnCard() const;
  bool isTop() const;
  void cardFailed(const net::HttpError& error, const net::HttpResponse& response);

  QString iddd_;
  QString masterid_;
  QString string_;
  platform::Value dict_;
  QString faccid_;
  QStringList friendsArray_;
  int tagId_ = 0;
  bool isInBlackList_ = false;
  std::shared_ptr<ComButtom> explainBt_;
  std::shared_ptr<ComButtom> faMessageBt_;
  std::shared_ptr<ui::Label> alertLab_;
  std::shared_ptr<ui::Label> addBlackList_;
  std::shared_ptr<ui::View> card_;  // everything of the last card, inside the panel
  bool loading_ = false;
  quint64 generation_ = 0;
};
