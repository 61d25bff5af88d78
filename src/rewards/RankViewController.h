#pragma once
// The rank board: the top of the list, the students just above and below
// the student and the student's own enlarged row with the coins that keeping
// the rank pays today ("/users/ranks/board", loaded once when the view
// loads). It scrolls to the student's row; opened by the discovery tab's
// rank guide (ishaveAnimation) it then lays its own guide over that row,
// whose spot opens the student's card. "规则" opens the rules popup; a row
// opens that student's detail page.
//
// Two layouts: with "user" entries, five sections (the top list, a
// connector row, the students above, the student, the students below);
// without, three (the top list down to the student, the student, the rest).
// When "rankid" names no entry, no row is the student's and no guide shows.
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/WebView.h"
#include "shell/BaseViewController.h"

#include <vector>

class RankViewController : public BaseViewController,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public ui::WebViewDelegate {
 public:
  // Tags of a student row's parts.
  enum Tags {
    kMeBackground = 1001,
    kBackground = 2001,
    kRankMark = 2002,
    kAvatar = 2003,
    kSexIcon = 2004,
    kName = 2005,
    kTitle = 2006,
    kPoints = 2007,
    kLevel = 2008,
    kBonusLine = 2009,
    kRankNumber = 2010,
  };
  enum class Layout { Empty, WithUser, TopOnly };

  QString className() const override { return QStringLiteral("RankViewController"); }

  void viewDidLoad() override;

  // YES when the discovery tab's rank guide opened the board: the board then
  // lays its own guide once its data has loaded.
  bool ishaveAnimation() const { return ishaveAnimation_; }
  void setIshaveAnimation(bool on) { ishaveAnimation_ = on; }

  void back();
  void initBgView();
  void initTitleView();
  void initTable();
  void getJsonData();
  // Scrolls the student's row to the middle, then lays the guide when asked.
  void dingwei();

  // ---- Overlays ----
  void initOtherBlackView();
  void animationAction();
  void showInfo();
  void clearWhiteView();
  // With a sender (the rules button): the rules popup; without: the card of
  // the clicked entry.
  void guize(const std::shared_ptr<ui::Button>& sender);
  void closeView();

  // The title of an "achievement" (empty for any other value).
  static QString achievementTitle(const platform::Value& achievement);
  // "所在地", "学 校" and "年 级" of a board entry for the card.
  static QString locationText(const platform::Value& entry);
  static QString schoolText(const platform::Value& entry);
  static QString gradeText(const platform::Value& entry);

  // ---- What the board holds ----
  Layout layout() const { return layout_; }
  const platform::Value& topList() const { return topList_; }
  const platform::Value& aboveList() const { return aboveList_; }
  const platform::Value& meList() const { return meList_; }
  const platform::Value& belowList() const { return belowList_; }
  QString rankid() const { return rankid_; }
  QString bounsPoints() const { return bounsPoints_; }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  // The section and row of the student's own row (none without a match).
  std::optional<ui::IndexPath> meIndexPath() const;
  // The guide while it shows.
  std::shared_ptr<ui::View> guideLayer() const { return guideLayer_; }
  std::shared_ptr<ui::ImageView> spotView() const { return spotView_; }
  std::shared_ptr<ui::ImageView> pulseView() const { return pulseView_; }
  std::shared_ptr<platform::Timer> pulseTimer() const { return pulseTimer_; }
  // The popup's views while it shows (the dimming view first).
  const std::vector<std::shared_ptr<ui::View>>& popupViews() const { return popupViews_; }
  std::shared_ptr<ui::WebView> ruleWebView() const { return ruleWebView_; }
  const platform::Value& clickDict() const { return clickDict_; }

  // ui::TableViewDataSource / Delegate
  int numberOfSections(ui::TableView& tableView) override;
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  void scrollViewDidEndScrollingAnimation(ui::ScrollView& scrollView) override;

 private:
  enum class RowKind { Top, Connector, Above, Me, Below, Rest };
  RowKind kindOf(int section) const;
  const platform::Value& listOf(RowKind kind) const;
  void takeBoard(const platform::Value& reply);
  void showFailure(const net::HttpError& error, const net::HttpResponse& response);
  void contentView(ui::TableViewCell& cell, bool me);
  void fuzhiToContentViewWithCell(ui::TableViewCell& cell, RowKind kind, const platform::Value& entry);
  void layGuideOverRow();
  void addPopupView(const std::shared_ptr<ui::View>& view);
  void openDetail(const platform::Value& entry);

  bool ishaveAnimation_ = false;
  Layout layout_ = Layout::Empty;
  platform::Value topList_ = platform::Value::List{};
  platform::Value aboveList_ = platform::Value::List{};
  platform::Value meList_ = platform::Value::List{};
  platform::Value belowList_ = platform::Value::List{};
  platform::Value userArray_ = platform::Value::List{};
  QString rankid_;
  QString bounsPoints_;
  QString rankIntervalStart_;
  QString rankIntervalEnd_;
  QString ruleDesc_;
  QString ruleDetail_;
  qreal connectorHeight_ = 0;
  qreal rowHeight_ = 0;
  qreal meHeight_ = 0;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Button> titleButton_;
  std::shared_ptr<ui::TableView> table_;
  platform::Value clickDict_;
  // The guide waits for the scroll to the student's row to end.
  bool guidePending_ = false;
  bool guideShown_ = false;
  std::shared_ptr<ui::View> guideLayer_;
  std::shared_ptr<ui::ImageView> spotView_;
  std::shared_ptr<ui::ImageView> pulseView_;
  std::shared_ptr<platform::Timer> pulseTimer_;
  std::vector<std::shared_ptr<ui::View>> popupViews_;
  std::shared_ptr<ui::WebView> ruleWebView_;
};
