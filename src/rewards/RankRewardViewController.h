#pragma once
// The rank rewards page, the second segment of the rewards tab: day by day,
// the coins a place on the rank board earned, each with its claim button,
// its claimed mark or its expired mark ("/users/ranks/bonus"). It keeps
// nothing between visits: coming on screen it asks again and builds the
// page, going off screen it removes it. A granted claim
// ("/users/ranks/rewards?bid=<id>") turns the button into the claimed mark
// and posts "RefreashRedNumber".
//
// The blocks stand in a scrolling list, so that every reward can be reached;
// the foot line follows the last block.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

#include <QSet>

class RankRewardViewController : public ui::ViewController {
 public:
  static constexpr qreal kBlockHeight = 388;  // design units
  static constexpr qreal kTipsHeight = 80;

  QString className() const override { return QStringLiteral("RankRewardViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // GET "/users/ranks/bonus", then the page.
  void getJsonData();
  // Builds the page from an answer (anything: what is not a list of
  // rewards shows the empty page).
  void initViewWithDict(const platform::Value& dict);
  // The claim of the reward whose id the button carries.
  void click(const std::shared_ptr<ui::Button>& sender);

  // "%@月%@日排行榜奖励" of a "yyyy-mm-dd" date; a date that does not split
  // in three is shown as it is.
  static QString headerText(const platform::Value& bonusDate);

  // What the page shows now.
  std::shared_ptr<ui::ScrollView> scrollView() const { return scrollView_; }
  std::shared_ptr<ui::Label> tipsLabel() const { return tipsLabel_; }
  std::shared_ptr<ui::Label> footLabel() const { return footLabel_; }
  // The control of the reward with that id (null when none shows).
  std::shared_ptr<ui::Button> controlFor(long long id) const;

 private:
  void addBlock(const platform::Value& record, int index);
  void addEmptyPage();
  void claimed(const std::shared_ptr<ui::Button>& button);

  std::shared_ptr<ui::ScrollView> scrollView_;
  std::shared_ptr<ui::Label> tipsLabel_;
  std::shared_ptr<ui::Label> footLabel_;
  std::vector<std::pair<long long, std::weak_ptr<ui::Button>>> controls_;
  // Reward ids whose claim is on its way.
  QSet<long long> claiming_;
  // Which build of the page a reply belongs to.
  int generation_ = 0;
};
