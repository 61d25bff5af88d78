#pragma once
// The study tab's root ("学习"): the first screen a student sees and the start
// of the study road.
//
// From top to bottom: the header with the student's figures (avatar and
// grade caption, nickname and level, coins, charm, stamina, the activity and
// accuracy bars, the mailbox button with its badge), then the list: the
// smart-study block (today's best stars and the smart button) over one row
// per textbook, which opens into one row per unit. A unit or the smart button
// starts an answering session (POST "/users/dmes", signed with tag "dmes")
// and pushes the answering screen. Bullet comments scroll across the upper
// part of the screen in rows that never take a tap.
//
// Each appearance gates sign-in (no session token: the welcome pager, with
// the signed-in-elsewhere notice after a forced re-login, and no request at
// all) and reads the first-run flag "show": "2" after a registration runs the
// profile pages (grade, self-evaluation, sex and friend preference, each saved
// before its page is left) and then the zone splash; "1" after a sign-in the
// zone splash alone. The splash's go button reloads the profile, ends the
// first run and brings the tab to life; after a registration the tab
// controller's first guide then points at the rewards tab.
//
// The tab controller's guide overlays that this tab shows (the first-task
// guide, the activity and accuracy drop guides) wait in one queue: a guide
// comes on screen only while this tab is the one shown and no other overlay
// is up, so none replaces another.
#include "platform/core/Scheduler.h"
#include "platform/core/Value.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "shell/AlertView.h"
#include "shell/ComButtom.h"
#include "shell/HeadView.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"
#include "shell/KmButton.h"

#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class KMTabBarController;

class StudyViewController : public ui::ViewController,
                            public ui::TableViewDataSource,
                            public ui::TableViewDelegate,
                            public AlertViewDelegate {
 public:
  static constexpr const char* kReLoginNotice = "你的账号正在其他设备上使用，请重新登录。";

  // Tags of the list cells' views.
  static constexpr int kRowPictureTag = 201;
  static constexpr int kUnitLabelTag = 202;
  static constexpr int kBookLabelTag = 203;
  // Tags of the next buttons of the three profile pages.
  static constexpr int kGradeNextTag = 1000;
  static constexpr int kDingweiNextTag = 2000;
  static constexpr int kOtherNextTag = 3000;

  // Bands of the activity and accuracy rates (compared in single precision).
  enum class Band { Low, Medium, High };
  static Band bandOf(float rate);
  static QString bandWord(Band band);          // "低", "中", "高"
  static QString bandFillPicture(Band band);   // "home_jinyan_progress1" ... "3"
  // The tip picture of the drop guide from `before` to `after`, or a null
  // text when that change shows no guide (the same band, a rise).
  static QString activityDropTip(Band before, Band after);
  static QString accuracyDropTip(Band before, Band after);

  StudyViewController();
  ~StudyViewController() override;
  QString className() const override { return QStringLiteral("StudyViewController"); }

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void viewDidAppear(bool animated) override;
  void viewDidDisappear(bool animated) override;

  // ---- Book list and session start ----
  // Loads the book list. With no marker the reply only fills an empty list;
  // with any marker it replaces the list.
  void getBestScoreWithNewUser(const QString& marker = QString());
  void refreashTable();
  void showOpenOneRow();
  void initHeadview(const std::shared_ptr<ui::View>& view);
  void beginStudy();
  // Starts an answering session for the unit ("-1": the smart set). One at a
  // time: a tap while a start is under way does nothing.
  void getStudyDict(const QString& unitId);
  bool isStartingSession() const { return startingSession_; }

  // ui::TableViewDataSource / ui::TableViewDelegate
  int numberOfSections(ui::TableView& tableView) override;
  int numberOfRows(ui::TableView& tableView, int section) override;
  std::shared_ptr<ui::TableViewCell> cellForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;
  std::optional<qreal> heightForHeader(ui::TableView& tableView, int section) override;
  std::optional<qreal> heightForFooter(ui::TableView& tableView, int section) override;
  void didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) override;

  // ---- Bullet comments ----
  void getDanmu();
  void delectView();

  // ---- Polls and the mailbox ----
  void getRedPointJsonData();
  void getTaskRedPointJsonData();
  void getActiveInfo();
  void getIdData();
  void openMail();
  void getMailData();

  // ---- Header ----
  void initNavgationView();
  void refreshIdentityRow(qreal nicknameFitWidth = 200);
  void getLevelAndXuefenData();
  void getUserLearnInfo();
  void toUser();
  void clickJinBiLogo();
  void clickJinBiLabel();
  void clickDengliButton();
  void clickMeiliLogo();
  void clickMeiliLabel();
  void clickTiliLogo();
  void clickTiliLabel();
  void clickHuoyueduLogo();
  void clickZhunquelvLogo();
  // Guide handlers.
  void clickHuoyueduGuideView();
  void clickzhunquelvGuideView();
  void clearBlackBgView();
  void clickToLingshang();

  // ---- First run: profile pages ----
  void getGrades();
  void selectGradeView();
  void selectGradeAction(KmButton& button);
  void showWenliView();  // the arts-or-science overlay
  void selectWenli(ComButtom& button);
  void quedingAction();
  void clearBgImage();
  void clickLeft() override;   // "取消" of the grade confirmation
  void clickRight() override;  // "确认"
  void clearView();
  void nextAction(ui::Button& button);
  void putJsonDataAboutGrade(const QString& gradeId);
  void putJsonDataOfWenliWithAstype(const QString& astype);
  void selectDingweiView();
  void selectPingjiaAction(KmButton& button);
  void putJsonDataAboutAchievement(const QString& code);
  void selectOtherView();
  void selectSexAction(KmButton& button);
  void putJsonDataOfSexWithGender(const QString& code);
  void selectLoveAction(KmButton& button);
  void putJsonDataOfFriendWithGTendency(const QString& code);

  // ---- First run: zone splash ----
  void zhezhaoView();
  void huanQuFu();
  void deleteBlackView();
  void getStudentInfoData();

  // The zone chosen in the zone list.
  QString zoneName() const { return zoneName_; }
  void setZoneName(const QString& name) { zoneName_ = name; }

  // ---- What tests read ----
  std::shared_ptr<ui::NavigationController> signInStack() const { return signInStack_.lock(); }
  std::shared_ptr<ui::TableView> table() const { return table_; }
  const platform::Value& resultArray() const { return resultArray_; }
  int lSection() const { return l_section; }
  bool isOpen() const { return isopen; }
  std::shared_ptr<ui::ImageView> imageView2() const { return imageView2_; }
  std::shared_ptr<ui::Button> beginButton() const { return beginButton_; }
  const std::vector<std::shared_ptr<ui::WebView>>& danmuRows() const { return danmuRows_; }
  const std::vector<std::shared_ptr<ui::View>>& tapAreas() const { return tapAreas_; }
  std::shared_ptr<ui::View> navView() const { return navView_; }
  std::shared_ptr<HeadView> headView() const { return headView_; }
  std::shared_ptr<ui::Label> nickNameLabel() const { return nickNameLabel_; }
  std::shared_ptr<KMlabel> levelXBLabel() const { return levelXBLabel_; }
  std::shared_ptr<ui::ImageView> levelImage() const { return levelImage_; }
  std::shared_ptr<ui::Button> xinButton() const { return xinButton_; }
  std::shared_ptr<ui::Button> xinNoBt() const { return xinNoBt_; }
  std::shared_ptr<ui::ImageView> jinbiImage() const { return jinbiImage_; }
  std::shared_ptr<KMlabel> jinbiLabel() const { return jinbiLabel_; }
  std::shared_ptr<ui::ImageView> meiliImage() const { return meiliImage_; }
  std::shared_ptr<KMlabel> meiliLabel() const { return meiliLabel_; }
  std::shared_ptr<ui::ImageView> tiliImage() const { return tiliImage_; }
  std::shared_ptr<KMlabel> tiliLabel() const { return tiliLabel_; }
  std::shared_ptr<KMlabel> tiliMaxLabel() const { return tiliMaxLabel_; }
  std::shared_ptr<ui::ImageView> huoyueduImage() const { return huoyueduImage_; }
  std::shared_ptr<ui::ImageView> rightLvImage() const { return rightLvImage_; }
  std::shared_ptr<ui::Button> huoyueduBt() const { return huoyueduBt_; }
  std::shared_ptr<ui::Button> rightLvBt() const { return rightLvBt_; }
  std::shared_ptr<ui::View> blueView() const { return blueView_; }
  std::shared_ptr<ui::View> blackView() const { return blackView_; }
  std::shared_ptr<ui::ImageView> bgImage() const { return bgImage_; }
  std::shared_ptr<AlertView> alertView() const { return alertView_; }
  std::shared_ptr<ui::Button> nextBt() const { return nextBt_; }
  std::shared_ptr<ui::Button> huanquBt() const { return huanquBt_; }
  std::shared_ptr<KMlabel> huanquLab() const { return huanquLab_; }
  std::shared_ptr<ui::Button> goButton() const { return goButton_; }
  std::shared_ptr<ui::View> gradeRetryView() const { return gradeRetryView_; }
  bool kongzhiXinshouDonghuaShow() const { return kongzhi_xinshou_donghua_show; }
  QString gradeId() const { return gradeId_; }
  QString wenliId() const { return wenliId_; }
  QString ziwopjId() const { return ziwopjId_; }
  QString sexId() const { return sexId_; }
  QString tendency() const { return tendency_; }
  QString choiceService() const { return choiceService_; }
  const platform::Value& serversArray() const { return serversArray_; }
  // Guides waiting for the overlay before them to close.
  int queuedGuideCount() const { return int(guideQueue_.size()); }

 private:
  std::shared_ptr<KMTabBarController> tabs() const;
  bool signedIn() const;
  // The sign-in gate: presents the welcome pager (once) when no token is held.
  bool gateSignIn();
  void presentSignIn(bool withNotice);
  // A re-login while this tab is the one shown.
  void sessionEnded();
  // Removes every first-run view (pages, overlays, dialog, splash).
  void tearDownFirstRun();
  void removeBlackView();
  bool isShownTab() const;

  // Header building blocks.
  std::shared_ptr<ui::ImageView> headerImage(const QRectF& frame, const QString& name,
                                             void (StudyViewController::*tap)());
  void addTap(const std::shared_ptr<ui::View>& view, void (StudyViewController::*tap)());
  // A GET whose failure shows nothing: the URL is logged, `answered` runs
  // with the screen (while it lives) and the reply's top-level object; a
  // failure signs in again when the session was refused, and logs the body.
  using QuietAnswer =
      std::function<void(const std::shared_ptr<StudyViewController>& self, const platform::Value& reply)>;
  void quietGet(const QString& url, QuietAnswer answered);
  // The reminder poll at `url`: the reply is logged and its "itip" kept, then
  // `answered` runs with the screen (while it lives); a failure is logged.
  void getReminders(const QString& url, QuietAnswer answered);
  void layoutGradeCaption();
  void pushExplanation(const QString& type);
  void showRateBar(float rate, bool activity);
  void dropGuides(float activityBefore, float activityAfter, float accuracyBefore, float accuracyAfter);

  // The guide queue.
  void enqueueGuide(std::function<void()> show);
  void showQueuedGuide();
  bool canShowGuide() const;
  void wireGuideTaps(KMTabBarController& tabs, void (StudyViewController::*onPicture)());
  void showFirstGuide();
  void showActivityGuide(const QString& tip);
  void showAccuracyGuide(const QString& tip);

  // Profile pages.
  std::shared_ptr<KMlabel> addPageTitle();
  std::shared_ptr<KMlabel> addQuestion(qreal y, const QString& text);
  std::shared_ptr<KmButton> choiceButton(const QRectF& frame, const QString& caption, bool longChoice);
  void addNextButton(int tag, const QString& caption);
  void makeNextLive(bool live);
  void choose(std::shared_ptr<KmButton>& previous, const std::shared_ptr<KmButton>& chosen);
  void takeGrade();
  void showGradeLoadFailure(const QString& message);
  // A profile save: PUT {"field": integer code}; `done` runs on success
  // ("code" 0), `refused` on every other outcome (the hint is shown already).
  void putProfileField(const QString& field, const QString& code, std::function<void()> done,
                       std::function<void()> refused);
  void rebuildPage(void (StudyViewController::*build)());

  // ---- Fields ----
  std::weak_ptr<ui::NavigationController> signInStack_;
  platform::Value resultArray_;
  qreal cell_row_width = 0;
  qreal cell_row_height = 0;
  int l_section = -1;
  int o_section = -2;
  bool isopen = false;
  int clickSection = 0;
  int clickRow = 0;
  bool defaultIsZero = false;
  bool startingSession_ = false;
  bool mailLoading_ = false;
  std::shared_ptr<ui::TableView> table_;
  std::shared_ptr<ui::ImageView> imageView2_;
  std::shared_ptr<ui::Button> beginButton_;
  std::vector<std::shared_ptr<ui::WebView>> danmuRows_;
  std::vector<std::shared_ptr<ui::View>> tapAreas_;
  // Bumped by every clearing: a bullet reply of an earlier load adds nothing.
  int danmuGeneration_ = 0;
  QString zoneName_;
  // While the tab shows, the answering screen's second renderer is kept
  // started (once the page engine runs), so that a tapped unit's options do
  // not wait for a process to start.
  std::shared_ptr<void> secondRenderer_;

  // Header.
  std::shared_ptr<ui::View> navView_;
  std::shared_ptr<HeadView> headView_;
  std::shared_ptr<ui::Label> nickNameLabel_;
  std::shared_ptr<KMlabel> levelXBLabel_;
  std::shared_ptr<ui::ImageView> levelImage_;
  std::shared_ptr<ui::Button> xinButton_;
  std::shared_ptr<ui::Button> xinNoBt_;
  std::shared_ptr<ui::ImageView> jinbiImage_;
  std::shared_ptr<KMlabel> jinbiLabel_;
  std::shared_ptr<ui::ImageView> meiliImage_;
  std::shared_ptr<KMlabel> meiliLabel_;
  std::shared_ptr<ui::ImageView> tiliImage_;
  std::shared_ptr<KMlabel> tiliLabel_;
  std::shared_ptr<KMlabel> tiliMaxLabel_;
  std::shared_ptr<ui::ImageView> huoyueduImage_;
  std::shared_ptr<ui::ImageView> rightLvImage_;
  std::shared_ptr<ui::Button> huoyueduBt_;
  std::shared_ptr<ui::Button> rightLvBt_;

  // Guides.
  std::deque<std::function<void()>> guideQueue_;
  std::shared_ptr<platform::Timer> guideWatch_;

  // First run.
  bool kongzhi_xinshou_donghua_show = false;
  // "完成" was tapped: coming back from the zone list shows the splash only.
  bool profilePagesDone_ = false;
  // The go button was tapped and the first run is ending (the profile, then
  // for a registration the task list): the button takes no second tap.
  bool firstRunEnding_ = false;
  std::shared_ptr<ui::View> blueView_;
  std::shared_ptr<ui::View> blackView_;
  std::shared_ptr<ui::ImageView> bgImage_;
  std::shared_ptr<ui::Button> nextBt_;
  std::shared_ptr<KMlabel> nextGrayLab_;
  std::shared_ptr<KMLabelb67f2d> nextGrayLab_huang_;
  std::shared_ptr<KmButton> previousBtn_;
  std::shared_ptr<KmButton> previousBtn2_;
  std::shared_ptr<ComButtom> previousBtn3_;
  // The friend preference the service has accepted (the choice "完成" stands on).
  std::shared_ptr<KmButton> savedTendencyBtn_;
  bool saving_ = false;
  QString tmpGradeId_;
  QString gradeId_;
  QString wenliId_;
  QString ziwopjId_;
  QString sexId_;
  QString tendency_;
  std::shared_ptr<AlertView> alertView_;
  std::shared_ptr<KmButton> clickedButton_;
  std::shared_ptr<ui::View> gradeRetryView_;
  std::shared_ptr<ui::Button> huanquBt_;
  std::shared_ptr<KMlabel> huanquLab_;
  std::shared_ptr<ui::Button> goButton_;
  QString huanqu_default_name;
  QString choiceService_;
  platform::Value serversArray_;
};
