#pragma once
// The me tab's root ("我"): a header card with the student's avatar, grade,
// nickname, level, study points and public number, and three entry rows:
// "做题历史" (the exercise history), "我的金币" (the gold-coin ledger) and
// "设置" (settings). The card and the avatar open the personal centre.
//
// Every time it comes on screen it refills the card from the session record,
// asks for the level and study points ("/users/<uid>/learning") and sends the
// two tab-root polls (TabRootPolls).
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/CommonViewController.h"
#include "shell/HeadView.h"
#include "shell/KMlabel.h"

class MyViewController : public CommonViewController {
 public:
  // Tags of the card and of the entry rows (200 + row).
  static constexpr int kCardTag = 100;
  static constexpr int kHistoryTag = 200;
  static constexpr int kGoldenTag = 201;
  static constexpr int kSettingsTag = 202;

  QString className() const override { return QStringLiteral("MyViewController"); }

  void viewDidLoad() override;
  // The base hides the tab bar like any pushed page; a tab root shows it again.
  void viewWillAppear(bool animated) override;

  void initHeadView();
  void initBodyView();
  // Pushes the personal centre.
  void toUser();
  // The card and the rows, by tag.
  void click(ui::Button& sender);
  // GET "/users/<uid>/learning": the level and the study points.
  void getLevelAndXuefenData();
  // GET web "/points/notes": the ledger, opened when it holds entries.
  void getMyGoldenInfo();
  // The tab-root polls (reminders and promotions state; see TabRootPolls).
  void getTaskRedPointJsonData();
  void getActiveInfo();

  std::shared_ptr<ui::ImageView> zerobgImage() const { return zerobgImage_; }
  std::shared_ptr<HeadView> headView() const { return headView_; }
  std::shared_ptr<ui::Label> nickNameLabel() const { return nickNameLabel_; }
  std::shared_ptr<ui::ImageView> levelImage() const { return levelImage_; }
  std::shared_ptr<KMlabel> levelKMLabel() const { return levelKMLabel_; }
  std::shared_ptr<ui::Label> xuefenLabel() const { return xuefenLabel_; }
  std::shared_ptr<ui::Label> kemoraId() const { return kemoraId_; }
  qreal row_height() const { return rowHeight_; }

 private:
  void fillCard();
  void showLevel(const platform::Value& reply);
  // The level badge follows the nickname's right edge.
  void placeLevel();

  std::shared_ptr<ui::ImageView> zerobgImage_;
  std::shared_ptr<HeadView> headView_;
  std::shared_ptr<ui::Label> nickNameLabel_;
  std::shared_ptr<ui::ImageView> levelImage_;
  std::shared_ptr<KMlabel> levelKMLabel_;
  std::shared_ptr<ui::Label> xuefenLabel_;
  std::shared_ptr<ui::Label> kemoraId_;
  qreal rowHeight_ = 0;
  bool openingLedger_ = false;
};
