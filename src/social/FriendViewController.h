#pragma once
// The friendship gold mine ("友谊金矿"): the friends the student invited with
// their income of the day, what was claimed today and in all, what may be
// claimed now (once a day) and how many friends of how many; invitations go
// out through the share panel. The opener (discovery tab, tasks page) hands
// over the "invitations" object of "/points/" and the title picture:
//
//   auto mine = std::make_shared<FriendViewController>();
//   mine->setTitleImageName("invate_title");
//   mine->setTitleImageW(d(497));
//   mine->setTitleImageH(d(125));
//   mine->setDict(reply["invitations"]);
//   nav->pushViewController(mine, true);
//
// The figures are the server's: the claim sends "currentBalance" back and the
// amount credited is the claim answer's "msg".
#include "mall/SharePanel.h"
#include "mall/ShareRecord.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/TableView.h"
#include "shell/BaseBgViewViewController.h"
#include "shell/ComButtom.h"
#include "shell/KMlabel.h"

#include <QStringList>

class FriendViewController : public BaseBgViewViewController,
                             public ui::TableViewDataSource,
                             public ui::TableViewDelegate {
 public:
  static constexpr const char* kCellId = "aaa";
  enum Tags { kClaimTag = 100, kInviteTag = 101, kIcon = 1000, kName = 1001, kPoints = 1002 };

  QString className() const override { return QStringLiteral("FriendViewController"); }

  // The "invitations" object; set before the view loads.
  void setDict(const platform::Value& invitations) { dict_ = invitations; }
  const platform::Value& dict() const { return dict_; }

  void viewDidLoad() override;

  void shuoming();
  void initNoFriendsPage();
  void showFriendsListPage();
  void initTableHeadView();
  // Taps on the header's buttons: the claim (tag 100) or the invitation.
  void clickAction(int tag);
  void getLingquJsonData();
  void getInviteJsonData();
  void invite();
  void clearView();
  void back();
  // Said when the invitation details name no page to share.
  static QString noShareLinkMessage() { return QStringLiteral("没有拿到邀请的分享链接，暂时不能分享"); }

  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ComButtom> lingquBt() const { return lingquBt_; }
  std::shared_ptr<ComButtom> inviteBt() const { return inviteBt_; }
  // The no-friends page's "马上邀请".
  std::shared_ptr<ComButtom> inviteNowBt() const { return inviteNowBt_; }
  std::shared_ptr<KMlabel> todayLingquLab() const { return todayLingquLab_; }
  std::shared_ptr<KMlabel> historyLingquLab() const { return historyLingquLab_; }
  std::shared_ptr<KMlabel> canLingquLab() const { return canLingquLab_; }
  std::shared_ptr<ShareRecord> shareRecord() const { return record_; }
  std::shared_ptr<SharePanel> sharePanel() const { return panel_; }
  bool isClaiming() const { return claiming_; }

  // ui::TableViewDataSource / Delegate
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

 private:
  std::shared_ptr<ComButtom> headerButton(const QRectF& frame, const QString& title, int tag);
  void setGrey(const std::shared_ptr<ComButtom>& button);
  void inviteAnswered(const platform::Value& answer);
  void claimAnswered(const platform::Value& answer);
  void requestFailed(const QString& what, const net::HttpError& error, const net::HttpResponse& response);

  std::shared_ptr<ui::TableView> table_;
  platform::Value invitees_ = platform::Value::List{};
  qreal row_height_ = 0;
  std::shared_ptr<ComButtom> lingquBt_;
  std::shared_ptr<ComButtom> inviteBt_;
  std::shared_ptr<ComButtom> inviteNowBt_;
  std::shared_ptr<KMlabel> todayLingquLab_;
  std::shared_ptr<KMlabel> historyLingquLab_;
  std::shared_ptr<KMlabel> canLingquLab_;
  std::shared_ptr<SharePanel> panel_;
  QString shareTitle_, shareSummary_, shareLink_, shareImage_;
  std::shared_ptr<ShareRecord> record_ = ShareRecord::create();
  QStringList permissions_;
  platform::Value dict_;
  bool claiming_ = false;
  bool claimed_ = false;
};
