#pragma once
// The result screen that closes one answering session. The answering screen
// creates it, sets the session id and the unit id, and pushes it; the screen
// finishes the session on the service (PUT "/users/dmes/<id>/v2") and builds
// itself from the reply: up to three stars, one row per question with the
// study points it earned, the reward chest and the rank row. Then the reward
// overlays run on top of it, in this order, each when the reply calls for
// it: the chest that drops in and opens, the level-up panel, and the guide
// to a newly unlocked feature. They end with the final layout.
//
// From there the student reviews the answers, studies the same unit again
// (back to the answering screen below this one), opens the rank board behind
// a check request, or goes back to the study tab's root.
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"
#include "shell/BaseViewController.h"
#include "shell/ComButtom.h"
#include "shell/KMLabel894000_2.h"
#include "shell/KMlabel.h"

#include <QString>
#include <array>
#include <memory>
#include <vector>

namespace platform {
class Timer;
}
class AppDelegate;

class ResultViewController : public BaseViewController, public ui::ScrollViewDelegate {
 public:
  static constexpr int kLookResultTag = 1000;
  static constexpr int kStudyAgainTag = 1001;
  // How long each star's frames play.
  static constexpr double kStarSeconds = 0.25;

  ~ResultViewController() override;
  QString className() const override { return QStringLiteral("ResultViewController"); }

  // The session id as text: it goes into the finish and review addresses.
  QString dmeid() const { return dmeid_; }
  void setDmeid(const QString& dmeid) { dmeid_ = dmeid; }
  // The unit id as text, "-1" for the smart set: study again starts it anew.
  QString unitid() const { return unitid_; }
  void setUnitid(const QString& unitid) { unitid_ = unitid; }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewWillDisappear(bool animated) override;

  // ---- Actions ----
  // The review button (tag 1000) opens the review, the other one studies again.
  void click(ui::Button& sender);
  // The rank row: the rank board, behind its check request.
  void lookRank();
  // The navigation bar's back button: the study tab's root, not animated.
  void back();

  // ---- Requests ----
  // Finishes the session. A reply that is not a success (no object, a "code"
  // other than 0, a failed request) shows why, with a way to finish again.
  void putJsonData();
  // The review: the session's segments, then the answer review on them.
  void getResultData();
  // Study again: a new session of the unit, handed to the answering screen.
  void getStudyDict(const QString& unitid);
  // The rank board check; the board opens only when it succeeds.
  void getJsonData();

  // ---- Layout ----
  // YES: the overlay layout (chest and rank rows hidden, buttons at H - 500);
  // NO: the final layout (buttons at H - 260; the rank row stays hidden when
  // both rank figures are 0).
  void higtSomeView(bool overlay);

  // ---- Reward overlays ----
  void chestsBoxAnimation();
  void earthquake(const std::shared_ptr<ui::View>& view);
  void clickChestsBox(const std::shared_ptr<ui::View>& tapped);
  void guangAction();
  void clearBlackView();
  void shengjiAnmation();
  void clearView();
  void initOtherBlackView();
  void animationAction();
  void backAction();
  void clearWhiteView();
  // Kept whole although no step of the screen calls them: the chest that
  // opens in place, and a short bounce of a view.
  void openBox();
  void huanchongAnimation(const std::shared_ptr<ui::View>& view);

  // ---- What a student sees (read by tests) ----
  const platform::Value& dict() const { return dict_; }
  const platform::Value& chests() const { return chests_; }
  long long curRankString() const { return curRankString_; }
  long long upRankString() const { return upRankString_; }
  std::shared_ptr<ui::Button> lookResultBt() const { return lookResultBt_; }
  std::shared_ptr<ui::Button> studyAgainBt() const { return studyAgainBt_; }
  std::shared_ptr<ui::ImageView> plate() const { return plate_; }
  std::shared_ptr<ui::ImageView> leftImage() const { return leftImage_; }
  std::shared_ptr<ui::ImageView> centerImage() const { return centerImage_; }
  std::shared_ptr<ui::ImageView> rightImage() const { return rightImage_; }
  std::shared_ptr<ui::ImageView> firstStar() const { return firstStar_; }
  std::shared_ptr<ui::ImageView> secondStar() const { return secondStar_; }
  std::shared_ptr<ui::ImageView> thirdStar() const { return thirdStar_; }
  const std::vector<ui::Image>& leftArray() const { return leftArray_; }
  const std::vector<ui::Image>& centerArray() const { return centerArray_; }
  const std::vector<ui::Image>& rightArray() const { return rightArray_; }
  // What lies between the plate and the two buttons: the question rows, the
  // chest row and the rank row, in content coordinates that start at the
  // plate's bottom. It scrolls when a session has more rows than fit.
  std::shared_ptr<ui::ScrollView> rowsView() const { return rowsView_; }
  // The scroll cue at the rows' right edge: shown while some of the rows lie
  // below their area at the current offset; its thumb follows the offset.
  std::shared_ptr<ui::View> moreCue() const { return moreCue_; }
  std::shared_ptr<ui::View> moreCueThumb() const { return moreCueThumb_; }
  // The number buttons of the question rows, in order.
  const std::vector<std::shared_ptr<ComButtom>>& rowButtons() const { return rowButtons_; }
  std::shared_ptr<ComButtom> lastSelectAnswerButton() const { return lastSelectAnswerButton_; }
  std::shared_ptr<ui::ImageView> xian1() const { return xian1_; }
  std::shared_ptr<ui::ImageView> xian2() const { return xian2_; }
  std::shared_ptr<ui::Label> currentRankKey() const { return currentRankKey_; }
  std::shared_ptr<ui::Label> rankUpKey() const { return rankUpKey_; }
  std::shared_ptr<ui::Label> currentRankValue() const { return currentRankValue_; }
  std::shared_ptr<ui::Label> rankUpValue() const { return rankUpValue_; }
  std::shared_ptr<ui::Button> rankButton() const { return RankButton_; }
  std::shared_ptr<ui::Label> baoxiangType() const { return baoxiangType_; }
  std::shared_ptr<ui::Label> baoxiangValue() const { return baoxiangValue_; }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::ImageView> chestImage() const { return chestImage_; }
  std::shared_ptr<ui::ImageView> prizeImage() const { return prizeImage_; }
  std::shared_ptr<ui::ImageView> headingImage() const { return headingImage_; }
  const std::array<std::shared_ptr<ui::ImageView>, 6>& rays() const { return rays_; }
  std::shared_ptr<KMlabel> wordLabel() const { return wordLabel_; }
  std::shared_ptr<KMlabel> amountLabel() const { return amountLabel_; }
  std::shared_ptr<ui::ImageView> shengjiImage() const { return shengjiImage_; }
  std::shared_ptr<ui::ImageView> shengjiBgImage() const { return shengjiBgImage_; }
  std::shared_ptr<ui::ImageView> shengjiLv() const { return shengjiLv_; }
  std::shared_ptr<KMlabel> oldRank() const { return oldRank_; }
  std::shared_ptr<KMlabel> newRank() const { return newRank_; }
  std::shared_ptr<ui::ImageView> shengjiJiantou() const { return shengjiJiantou_; }
  std::shared_ptr<ui::ImageView> shengjijiesuo() const { return shengjijiesuo_; }
  std::shared_ptr<KMLabel894000_2> hpLable() const { return hpLable_; }
  std::shared_ptr<ui::View> whiteView() const { return whiteView_; }
  std::shared_ptr<ui::ImageView> imageView() const { return imageView_; }
  std::shared_ptr<ui::ImageView> imageView2() const { return imageView2_; }
  std::shared_ptr<platform::Timer> timer() const { return timer_; }
  std::shared_ptr<ui::ImageView> baoxiangImageView() const { return baoxiangImageView_; }
  // The message and the button that offer to finish again after a failure.
  std::shared_ptr<ui::Label> failureLabel() const { return failureLabel_; }
  std::shared_ptr<ComButtom> retryButton() const { return retryButton_; }
  // The chest's name by its "t" ("随机宝箱" for 0 or none, "" for an unknown type).
  static QString chestName(const platform::Value& t);

 private:
  void drawReply();
  void showFinishFailure(const QString& message);
  void buildRows(const platform::Value& segments);
  void buildRankRow(qreal y);
  void buildChestRow(qreal y);
  // The rows' scroll view ends above the two buttons wherever they stand.
  void fitRowsView();
  void buildMoreCue();
  // Shows or hides the cue and places its thumb for the rows' current offset.
  void placeMoreCue();
  // The rows moved, either way: the cue follows them.
  void scrollViewDidScroll(ui::ScrollView&) override { placeMoreCue(); }
  void startStars();
  double playStar(const std::shared_ptr<ui::ImageView>& view, const std::vector<ui::Image>& frames);
  void chuliCenterImage();
  void chuliRightImage();
  void afterRightImage();
  void keepOverlaysInFront();
  void dropLevelPanel();
  void growLevelBand();
  void buildLevelRow();
  void addGuideBands();
  void startPulse();
  void stopPulse();
  void popBackToAnswering(const platform::Value& reply);
  // Where the chest row and the rank row are measured from: the last
  // question row's bottom, or the plate's when there is no row.
  qreal rowsBottom() const;

  QString dmeid_;
  QString unitid_;
  std::weak_ptr<AppDelegate> appDelegate_;
  platform::Value dict_;
  platform::Value chests_;
  long long curRankString_ = 0;
  long long upRankString_ = 0;
  // One of review, study again and the board check runs at a time.
  bool actionRunning_ = false;
  bool finishRunning_ = false;
  bool levelStepRun_ = false;

  std::vector<ui::Image> leftArray_, centerArray_, rightArray_;
  std::shared_ptr<ui::Button> lookResultBt_, studyAgainBt_;
  std::shared_ptr<ui::ImageView> plate_;
  std::shared_ptr<ui::ScrollView> rowsView_;
  std::shared_ptr<ui::View> moreCue_;
  std::shared_ptr<ui::View> moreCueThumb_;
  std::shared_ptr<ui::ImageView> leftImage_, centerImage_, rightImage_;
  std::shared_ptr<ui::ImageView> firstStar_, secondStar_, thirdStar_;
  std::vector<std::shared_ptr<ComButtom>> rowButtons_;
  std::shared_ptr<ComButtom> lastSelectAnswerButton_;
  std::shared_ptr<ui::ImageView> xian1_, xian2_;
  std::shared_ptr<ui::Label> currentRankKey_, rankUpKey_, currentRankValue_, rankUpValue_;
  std::shared_ptr<ui::Button> RankButton_;
  std::shared_ptr<ui::Label> baoxiangType_, baoxiangValue_;

  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::ImageView> chestImage_;
  std::shared_ptr<ui::ImageView> openingImage_;
  std::shared_ptr<ui::ImageView> prizeImage_, headingImage_;
  std::array<std::shared_ptr<ui::ImageView>, 6> rays_;
  std::shared_ptr<KMlabel> wordLabel_, amountLabel_;

  std::shared_ptr<ui::ImageView> shengjiImage_, shengjiBgImage_, shengjiLv_, shengjiJiantou_, shengjijiesuo_;
  std::shared_ptr<KMlabel> oldRank_, newRank_;
  std::shared_ptr<KMLabel894000_2> hpLable_;
  bool featureUnlocked_ = false;

  std::shared_ptr<ui::View> whiteView_;
  std::shared_ptr<ui::ImageView> imageView_, imageView2_;
  std::shared_ptr<platform::Timer> timer_;
  std::shared_ptr<ui::ImageView> baoxiangImageView_;

  std::shared_ptr<ui::Label> failureLabel_;
  std::shared_ptr<ComButtom> retryButton_;
};
