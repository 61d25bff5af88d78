// StudyViewController, main part: construction, lifecycle, the sign-in gate (other parts: StudyViewController*.cpp).
#include "study/StudyViewController.h"

#include "account/ZheZhaoViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WebView.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTabBarController.h"
#include "study/ExerciseViewController.h"
#include "study/StudyViewControllerShared.h"

using platform::Value;
using ui::d;

// ---------------------------------------------------------------- life

StudyViewController::StudyViewController() = default;

StudyViewController::~StudyViewController() {
  if (guideWatch_) guideWatch_->invalidate();
}

std::shared_ptr<KMTabBarController> StudyViewController::tabs() const { return KMTabBarController::current(); }

bool StudyViewController::signedIn() const {
  return !UserInfo::shareUserInfo().token().textOr(QString()).isEmpty();
}

bool StudyViewController::isShownTab() const {
  if (!isOnScreen() || presentedViewController()) return false;
  auto nav = navigationController();
  if (nav && nav->topViewController().get() != this) return false;
  auto t = tabs();
  return !t || t->selectedIndex() == KMTabBarController::Study;
}

void StudyViewController::viewDidLoad() {
  ui::ViewController::viewDidLoad();
  const qreal W = ui::screenWidth(), H = ui::screenHeight();
  view()->setBackgroundColor(ui::rgb(45, 92, 93));
  cell_row_height = d(98);
  cell_row_width = d(684);
  resultArray_ = Value(Value::List{});
  l_section = -1;
  o_section = -2;

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  auto& center = platform::NotificationCenter::shared();
  center.addObserver(QStringLiteral("OPEN_FIRST_ROW"), lifetime(), [weakSelf](const Value&) {
    if (auto self = weakSelf.lock()) self->showOpenOneRow();
  });
  center.addObserver(QStringLiteral("rfereash_study_list"), lifetime(), [weakSelf](const Value&) {
    if (auto self = weakSelf.lock()) self->refreashTable();
  });
  center.addObserver(QString::fromLatin1(Alert::kSessionEndedNotification), lifetime(), [weakSelf](const Value&) {
    if (auto self = weakSelf.lock()) self->sessionEnded();
  });

  initNavgationView();

  table_ = Alert::DIYSimpleTableView();
  table_->setTranslatesAutoresizingMaskIntoConstraints(true);
  const qreal y = d(220) + 20;
  table_->setFrame(QRectF((W - cell_row_width) / 2, y, cell_row_width, H - y - KMTabBarController::kBarHeight - 8));
  table_->setDataSource(sharedSelfAs<StudyViewController>());
  table_->setDelegate(sharedSelfAs<StudyViewController>());
  view()->addSubview(table_);

  auto header = ui::View::create(QRectF(0, 0, cell_row_width, 100));
  header->setBackgroundColor(ui::clearColor());
  initHeadview(header);

  auto footer = ui::View::create(QRectF(0, 0, cell_row_width, d(61)));
  footer->setBackgroundColor(ui::clearColor());
  auto top = ui::ImageView::create(QRectF(0, 0, cell_row_width, d(8)));
  top->setImageNamed(QStringLiteral("home_zixuan03"));
  footer->addSubview(top);
  auto rest = ui::ImageView::create(QRectF(0, d(8), cell_row_width, d(61) - d(8)));
  rest->setImageNamed(QStringLiteral("home_zixuan01"));
  footer->addSubview(rest);
  table_->setTableFooterView(footer);
}

void StudyViewController::viewWillAppear(bool animated) {
  ui::ViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);

  // Without a session the tab asks for a sign-in and sends nothing: the
  // services would refuse every request, and their "forbidden" would greet
  // the next sign-in with the signed-in-elsewhere notice.
  if (gateSignIn()) return;

  if (beginButton_) beginButton_->setUserInteractionEnabled(true);

  store().synchronize();
  const QString show = store().string(QStringLiteral("show"));
  if (show == QLatin1String("1") || (show == QLatin1String("2") && profilePagesDone_)) {
    // After a sign-in the splash alone; after a registration whose pages
    // are done (back from the zone list) the splash again, still ending in
    // the first-task guide.
    view()->setHidden(true);
    delectView();
    kongzhi_xinshou_donghua_show = show == QLatin1String("2");
    zhezhaoView();
  } else if (show == QLatin1String("2")) {
    view()->setHidden(true);
    delectView();
    kongzhi_xinshou_donghua_show = true;
    if (auto t = tabs()) t->setIsShowKMTabbar(true);
    tearDownFirstRun();
    blueView_ = ui::View::create(ui::mainScreenBounds());
    blueView_->setBackgroundColor(ui::rgb(45, 92, 93));
    blueView_->setAlpha(1);
    view()->addSubview(blueView_);
    getGrades();
  } else {
    // A tab root shows the bar (a first run cut short may have hidden it).
    if (auto t = tabs()) t->setIsShowKMTabbar(false);
    view()->setHidden(false);
    refreshIdentityRow();
    getLevelAndXuefenData();
    getBestScoreWithNewUser();
    getDanmu();
  }

  getRedPointJsonData();
  getTaskRedPointJsonData();
  getActiveInfo();
}

void StudyViewController::viewDidAppear(bool animated) {
  ui::ViewController::viewDidAppear(animated);
  secondRenderer_ = ui::WebView::keepRendererStarted(ExerciseViewController::kSecondRenderer, true);
  log(QStringLiteral("zoneName:%1").arg(zoneName_));
  if (!zoneName_.isEmpty() && huanquLab_) showZoneCaption(*huanquLab_, zoneName_ + kZoneSuffix);
  showQueuedGuide();
}

void StudyViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
  secondRenderer_.reset();
  removeBlackView();
  delectView();
}

void StudyViewController::removeBlackView() {
  if (blackView_) {
    for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blackView_->subviews())) sub->removeFromSuperview();
    blackView_->removeFromSuperview();
    blackView_.reset();
  }
  // The arts-or-science panel lies beside its overlay, on the study view.
  if (bgImage_) {
    bgImage_->removeFromSuperview();
    bgImage_.reset();
  }
}

void StudyViewController::tearDownFirstRun() {
  removeBlackView();
  clearView();
  if (blueView_) {
    blueView_->removeFromSuperview();
    blueView_.reset();
  }
  gradeRetryView_.reset();
  nextBt_.reset();
  saving_ = false;
}

// ---------------------------------------------------------------- sign-in gate

bool StudyViewController::gateSignIn() {
  if (signedIn()) return false;
  delectView();
  tearDownFirstRun();
  // The zone chosen on a splash belonged to the student who signed out.
  zoneName_.clear();
  huanqu_default_name.clear();
  view()->setHidden(false);
  const bool notice = store().string(QStringLiteral("ABC")) == QLatin1String("ABC");
  store().synchronize();
  presentSignIn(notice);
  return true;
}

void StudyViewController::presentSignIn(bool withNotice) {
  if (presentedViewController()) return;  // the welcome pager is up already
  auto pager = std::make_shared<ZheZhaoViewController>();
  if (withNotice) pager->setAlertString(QString::fromUtf8(kReLoginNotice));
  pager->returnText([](const QString& token) {
    if (!token.isEmpty()) platform::NotificationCenter::shared().post(QStringLiteral("OPEN_FIRST_ROW"));
  });
  auto stack = ui::NavigationController::create(pager);
  signInStack_ = stack;
  presentViewController(stack, false);
}

void StudyViewController::sessionEnded() {
  // Selecting the study tab again shows nothing new when it is the one on
  // screen: the gate runs here instead (during a first run the bar is
  // hidden, so nothing else would lead the student on).
  profilePagesDone_ = false;
  firstRunEnding_ = false;
  guideQueue_.clear();
  if (!isShownTab()) return;
  gateSignIn();
}
