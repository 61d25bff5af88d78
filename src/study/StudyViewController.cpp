#include "study/StudyViewController.h"

#include "account/ZheZhaoViewController.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ChangeZoneViewController.h"
#include "profile/UserViewController.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ServiceRequest.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/ColorButton.h"
#include "shell/KMTabBarController.h"
#include "social/NoticeViewController.h"
#include "study/ExerciseViewController.h"
#include "study/ShuoMingViewController.h"

#include <algorithm>
#include <cmath>

using platform::Value;
using ui::d;

namespace {

// The service addresses and the "forbidden" test are ServiceRequest's.
QString apiBase() { return ServiceRequest::api(); }
QString webBase() { return ServiceRequest::web(); }
platform::UserDefaults& store() { return platform::UserDefaults::standard(); }
void log(const QString& text) { platform::log(text); }

bool isForbidden(const net::HttpError& error) { return ServiceRequest::isForbidden(error); }

const QString kNetworkFailure = QStringLiteral("网络不给力，请稍后再试");
const QString kZoneSuffix = QStringLiteral("                 点击换区");  // 17 spaces, then the words

// Shows a zone caption (the zone's name, then kZoneSuffix). A long name
// would push "点击换区" out of the button: the gap before the words gives
// way first (to two spaces), then the name, ending in "…", so that the words
// to tap stay whole, clear of the arrows drawn at the button's right end.
void showZoneCaption(ui::Label& label, const QString& caption) {
  if (!caption.endsWith(kZoneSuffix)) {
    label.setText(caption);
    return;
  }
  // The words end where they end after a short name (the button's picture
  // leaves that room for them).
  label.setText(QStringLiteral("一区") + kZoneSuffix);
  const qreal room = label.sizeThatFits(QSizeF(1e6, 1e6)).width();
  label.setText(caption);
  const auto fits = [&label, room] { return label.sizeThatFits(QSizeF(1e6, 1e6)).width() <= room; };
  QString name = caption.left(caption.size() - kZoneSuffix.size());
  const QString words = kZoneSuffix.trimmed();
  for (int gap = int(kZoneSuffix.size() - words.size()) - 1; gap >= 2 && !fits(); --gap)
    label.setText(name + QString(gap, QLatin1Char(' ')) + words);
  while (name.size() > 1 && !fits()) {
    name.chop(1);
    label.setText(name + QStringLiteral("…") + QStringLiteral("  ") + words);
  }
}

// The message of a refusal or failure body ("msg"), or `fallback`.
QString messageOf(const Value& body, const QString& fallback) {
  return ServiceRequest::messageOr(body["msg"], fallback);
}

QString bodyForLog(const net::HttpError& error, const net::HttpResponse& response) {
  const Value body = Alert::getDict(response.bodyText());
  return body.isNothing() ? error.text : QString::fromUtf8(body.toJson());
}

// The header's figures are sized to fit within a box, keeping their origin.
void fitLabel(ui::Label& label, qreal maxWidth) {
  const QSizeF fit = label.sizeThatFits(QSizeF(maxWidth, 9999));
  label.setFrame(QRectF(label.frame().topLeft(), QSizeF(std::min(fit.width(), maxWidth), fit.height())));
}

// Choice codes of the profile pages, in the order the buttons appear.
struct Choice {
  int tag;
  const char* caption;
  const char* code;
};
constexpr Choice kPingjia[] = {{101, "酷酷の学神", "1"}, {102, "棒棒の学星", "2"}, {103, "乖乖の学民", "3"},
                               {104, "羞羞の学渣", "4"}, {105, "萌萌の学沫", "5"}};
constexpr Choice kSex[] = {{300, "妹纸", "1"}, {301, "帅锅", "0"}};
constexpr Choice kLove[] = {{400, "妹纸", "1"}, {401, "帅锅", "0"}, {402, "我都要", "2"}};
constexpr Choice kWenli[] = {{0, "文科", "1"}, {1, "理科", "2"}, {2, "不确定", "0"}};

const Choice* choiceByTag(const Choice* begin, const Choice* end, int tag) {
  for (const Choice* c = begin; c != end; ++c)
    if (c->tag == tag) return c;
  return nullptr;
}

// The bullet row's page: the markup of the comment inside a marquee. The
// policy keeps every script of the comment (script elements, event
// attributes, javascript: links) from running; the marquee needs none.
QString danmuPage(const QString& bmsg) {
  return QStringLiteral("<html><head><meta http-equiv=\"Content-Security-Policy\" "
                        "content=\"script-src 'none'; object-src 'none'; frame-src 'none'; base-uri 'none'; "
                        "form-action 'none'\"></head>") +
         QStringLiteral("<body style=\"text-align:left;color:#fff;font-size:12px;\">") +
         QStringLiteral("<marquee direction='left behavior='scroll' scrollamount='2.5' scrolldelay='0' loop='-1' "
                        "width='100%' height='20' hspace='10' vspace='10'>") +
         bmsg + QStringLiteral("</marquee>") + QStringLiteral("</body></html>");
}

// The rows show the page and nothing else: a link in a comment leads nowhere.
class DanmuPagePolicy : public ui::WebViewDelegate {
 public:
  bool webViewShouldStartLoad(ui::WebView&, const QUrl&, ui::WebNavigationType type) override {
    return type == ui::WebNavigationType::Other;
  }
};

std::shared_ptr<ui::WebViewDelegate> danmuPolicy() {
  static const auto policy = std::make_shared<DanmuPagePolicy>();
  return policy;
}

}  // namespace

// ---------------------------------------------------------------- bands

StudyViewController::Band StudyViewController::bandOf(float rate) {
  if (rate < 0.45f) return Band::Low;
  if (rate <= 0.75f) return Band::Medium;
  return Band::High;
}

QString StudyViewController::bandWord(Band band) {
  switch (band) {
    case Band::Low: return QStringLiteral("低");
    case Band::Medium: return QStringLiteral("中");
    case Band::High: return QStringLiteral("高");
  }
  return QString();
}

QString StudyViewController::bandFillPicture(Band band) {
  switch (band) {
    case Band::Low: return QStringLiteral("home_jinyan_progress1");
    case Band::Medium: return QStringLiteral("home_jinyan_progress2");
    case Band::High: return QStringLiteral("home_jinyan_progress3");
  }
  return QString();
}

QString StudyViewController::activityDropTip(Band before, Band after) {
  if (before == Band::High && after == Band::Medium) return QStringLiteral("guide_tip_activity2");
  if (after == Band::Low && before != Band::Low) return QStringLiteral("guide_tip_activity1");
  return QString();
}

QString StudyViewController::accuracyDropTip(Band before, Band after) {
  if (before == Band::High && after == Band::Medium) return QStringLiteral("guide_tip_accuracy");
  if (after == Band::Low && before != Band::Low) return QStringLiteral("guide_tip_accuracy1");
  return QString();
}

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
  log(QStringLiteral("zoneName:%1").arg(zoneName_));
  if (!zoneName_.isEmpty() && huanquLab_) showZoneCaption(*huanquLab_, zoneName_ + kZoneSuffix);
  showQueuedGuide();
}

void StudyViewController::viewDidDisappear(bool animated) {
  ui::ViewController::viewDidDisappear(animated);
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

// ---------------------------------------------------------------- book list

void StudyViewController::initHeadview(const std::shared_ptr<ui::View>& view) {
  const qreal w = cell_row_width;
  auto best = ui::ImageView::create(QRectF((w - d(534)) / 2, d(37), d(534), d(120)));
  best->setImageNamed(QStringLiteral("home_bestscore"));
  view->addSubview(best);

  imageView2_ = ui::ImageView::create(QRectF((w - d(498)) / 2, best->bottom() - d(30), d(498), d(166)));
  imageView2_->setImageNamed(QStringLiteral("home_0star"));
  view->addSubview(imageView2_);

  beginButton_ = ui::Button::create(QRectF((w - d(688)) / 2, imageView2_->bottom() + d(15), d(688), d(184)));
  beginButton_->setImageNamed(QStringLiteral("smart"), ui::ControlState::Normal);
  beginButton_->setImageNamed(QStringLiteral("smart_click"), ui::ControlState::Highlighted);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  beginButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->beginStudy();
  });
  view->addSubview(beginButton_);

  auto line = ui::ImageView::create(QRectF(0, beginButton_->bottom() + d(25), w, d(87)));
  line->setImageNamed(QStringLiteral("home_zixuan02"));
  view->addSubview(line);

  view->setFrame(QRectF(0, 0, w, line->bottom()));
  table_->setTableHeaderView(view);
}

void StudyViewController::getBestScoreWithNewUser(const QString& marker) {
  if (!signedIn()) return;
  const QString url = apiBase() + QStringLiteral("/users/dmes/entries");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, marker](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QStringLiteral("今日最佳答对:%1").arg(reply["bestScore"].text()));
        log(reply["welcome"].text());
        const QString best = reply["bestScore"].text();
        if (best == QLatin1String("0") || best == QLatin1String("1") || best == QLatin1String("2") ||
            best == QLatin1String("3"))
          self->imageView2_->setImageNamed(QStringLiteral("home_%1star").arg(best));
        // A reply without a list of books changes no book.
        const Value& books = reply["books"];
        if (!books.isList()) return;
        if (self->resultArray_.size() == 0 || !marker.isNull()) {
          self->resultArray_ = books;
          self->table_->reloadData();
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::refreashTable() { getBestScoreWithNewUser(QStringLiteral("axasxasxasxdc")); }

void StudyViewController::showOpenOneRow() {
  isopen = true;
  if (table_) table_->reloadData();
}

int StudyViewController::numberOfSections(ui::TableView&) { return int(resultArray_.size()); }

int StudyViewController::numberOfRows(ui::TableView&, int section) {
  if (section == l_section && isopen) {
    const Value& units = resultArray_.at(section)["units"];
    return 1 + int(units.isList() ? units.size() : 0);
  }
  return 1;
}

std::optional<qreal> StudyViewController::heightForRow(ui::TableView&, const ui::IndexPath&) {
  return cell_row_height;
}
std::optional<qreal> StudyViewController::heightForHeader(ui::TableView&, int) { return 0; }
std::optional<qreal> StudyViewController::heightForFooter(ui::TableView&, int) { return 0; }

std::shared_ptr<ui::TableViewCell> StudyViewController::cellForRow(ui::TableView& tableView,
                                                                  const ui::IndexPath& indexPath) {
  auto cell = tableView.dequeueReusableCell(QStringLiteral("identCell"));
  if (!cell) {
    cell = ui::TableViewCell::create(ui::TableViewCell::Style::Default, QStringLiteral("identCell"));
    const auto& content = cell->contentView();
    auto bg = ui::ImageView::create(QRectF(0, 0, cell_row_width, cell_row_height));
    bg->setImage(ui::Image::named(QStringLiteral("home_zixuan03")).resizableImage(ui::EdgeInsets(0, 0, 0, 0)));
    content->addSubview(bg);
    auto picture = ui::ImageView::create(QRectF((cell_row_width - d(620)) / 2, 0, d(620), cell_row_height));
    picture->setTag(kRowPictureTag);
    picture->setAlpha(1);
    content->addSubview(picture);
    auto unit = ui::Label::create(QRectF(d(80), 0, d(500), cell_row_height));
    unit->setTag(kUnitLabelTag);
    unit->setFont(ui::Font::system(d(30)));
    unit->setTextAlignment(ui::TextAlignment::Left);
    unit->setTextColor(ui::rgb(182, 127, 45));
    content->addSubview(unit);
    auto book = KMLabelb67f2d::create(QRectF(d(150), 0, d(400), cell_row_height));
    book->setTag(kBookLabelTag);
    book->setFont(ui::Font::system(d(32)));
    book->setTextColor(ui::white());
    book->setTextAlignment(ui::TextAlignment::Left);
    content->addSubview(book);
  }
  cell->setSelectionStyle(ui::TableViewCell::SelectionStyle::None);
  cell->setBackgroundColor(ui::clearColor());

  auto picture = std::dynamic_pointer_cast<ui::ImageView>(cell->viewWithTag(kRowPictureTag));
  auto unit = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kUnitLabelTag));
  auto book = std::dynamic_pointer_cast<ui::Label>(cell->viewWithTag(kBookLabelTag));
  const Value& record = resultArray_.at(indexPath.section);
  if (indexPath.row == 0) {
    const bool open = isopen && indexPath.section == clickSection && indexPath.row == clickRow;
    picture->setImageNamed(open ? QStringLiteral("jiaocai_zhankai") : QStringLiteral("jiaocai"));
    unit->setAlpha(0);
    book->setAlpha(1);
    book->setText(record["name"].textOr(QString()));
  } else {
    picture->setImageNamed(QStringLiteral("danyuan"));
    unit->setAlpha(1);
    unit->setText(record["units"].at(indexPath.row - 1)["name"].textOr(QString()));
    book->setAlpha(0);
  }

  // The first book opens by itself the first time the list shows a book.
  if (indexPath.section == 0 && indexPath.row == 0 && !defaultIsZero) {
    didSelectRow(tableView, ui::IndexPath::forRow(0, 0));
    defaultIsZero = true;
  }
  return cell;
}

void StudyViewController::didSelectRow(ui::TableView& tableView, const ui::IndexPath& indexPath) {
  tableView.deselectRow(indexPath, true);
  if (indexPath.row == 0) {
    clickRow = 0;
    clickSection = indexPath.section;
    o_section = l_section;
    l_section = indexPath.section;
    isopen = l_section == o_section ? !isopen : true;
    tableView.reloadData();
    return;
  }
  const QString unitId = resultArray_.at(indexPath.section)["units"].at(indexPath.row - 1)["id"].text();
  // A unit without an id cannot be asked for.
  if (unitId.isEmpty()) return;
  getStudyDict(unitId);
}

// ---------------------------------------------------------------- session start

void StudyViewController::beginStudy() {
  if (startingSession_) return;
  beginButton_->setUserInteractionEnabled(false);
  getStudyDict(QStringLiteral("-1"));
}

void StudyViewController::getStudyDict(const QString& unitId) {
  if (startingSession_ || !signedIn()) return;
  startingSession_ = true;
  Alert::showLoadingView(*this, QStringLiteral("取题中..."));

  Value params(Value::Map{{QStringLiteral("id"), Value(unitId)}});
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  const QString query = unitId == QLatin1String("-1")
                            ? QStringLiteral("?signature=%1").arg(signature)
                            : QStringLiteral("?unitid=%1&signature=%2").arg(ToolUtils::encodingUTF8(unitId), signature);
  const QString url = apiBase() + QStringLiteral("/users/dmes") + query;
  log(url);

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // A start that leads nowhere leaves the smart button and the rows live again.
  auto giveUp = [](StudyViewController& self, const QString& message) {
    if (self.beginButton_) self.beginButton_->setUserInteractionEnabled(true);
    Alert::showHintMessageView(self, message);
  };
  ServerClient::manager()->post(
      url, Value(),
      [weakSelf, unitId, giveUp](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->startingSession_ = false;
        Alert::hideLoadingView(*self, true);
        const Value reply = Value::fromJson(response.body);
        // The answering screen needs a session with a first question in it.
        if (!reply.isMap() || !reply["segments"].at(0)["exercise"].isMap()) {
          giveUp(*self, messageOf(reply, QStringLiteral("暂时没有题目，请稍后再试")));
          return;
        }
        auto exercise = std::make_shared<ExerciseViewController>();
        exercise->setDict(reply);
        exercise->setUnitid(unitId);
        if (auto nav = self->navigationController()) nav->pushViewController(exercise, true);
      },
      [weakSelf, giveUp](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->startingSession_ = false;
        Alert::hideLoadingView(*self, true);
        log(QStringLiteral("Error：%1").arg(error.text));
        if (isForbidden(error)) {
          if (self->beginButton_) self->beginButton_->setUserInteractionEnabled(true);
          Alert::reLogin(*self);
          return;
        }
        giveUp(*self, messageOf(Value::fromJson(response.body), kNetworkFailure));
      },
      lifetime());
}

// ---------------------------------------------------------------- bullet comments

void StudyViewController::getDanmu() {
  delectView();
  if (!signedIn()) return;
  const int generation = danmuGeneration_;
  const QString url = apiBase() + QStringLiteral("/users/bulletscreens");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, generation](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        // Rows cleared since this load began (the tab left, another load
        // started) stay cleared.
        if (!self || generation != self->danmuGeneration_) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        if (store().string(QStringLiteral("YESorNo")) == QLatin1String("NO")) return;
        store().synchronize();
        const qreal W = ui::screenWidth(), H = ui::screenHeight();
        const auto& bullets = reply.list();
        for (size_t i = 0; i < bullets.size(); ++i) {
          const qreal top = d(110) + qreal(i) * d(160);
          // Rows below the screen could never be seen; none is made for them.
          if (top >= H) break;
          auto row = ui::WebView::create(QRectF(0, top, W, d(160)));
          row->setBackgroundColor(ui::clearColor());
          row->setOpaque(false);
          row->setBounces(false);
          row->setShowsScrollIndicators(false);
          // The comments fly over the header and the list; taps go to them.
          row->setUserInteractionEnabled(false);
          row->setDelegate(danmuPolicy());
          self->view()->addSubview(row);
          self->view()->bringSubviewToFront(row);
          row->loadHTMLString(danmuPage(bullets[i]["bmsg"].textOr(QString())));
          self->danmuRows_.push_back(row);
        }
        if (self->danmuRows_.empty()) return;

        // The header's tap areas, over the rows (the header lies 20 points
        // below the top of the view).
        auto area = [&self](const QRectF& frame, void (StudyViewController::*tap)()) {
          auto v = ui::View::create(frame.translated(0, 20));
          v->setBackgroundColor(ui::clearColor());
          self->addTap(v, tap);
          self->view()->addSubview(v);
          self->view()->bringSubviewToFront(v);
          self->tapAreas_.push_back(v);
        };
        const QRectF coin = self->jinbiImage_->frame(), charm = self->meiliImage_->frame();
        const QRectF stamina = self->tiliImage_->frame();
        area(QRectF(coin.left(), coin.top(), self->jinbiLabel_->right() - coin.left(), coin.height()),
             &StudyViewController::clickJinBiLogo);
        area(QRectF(charm.left(), charm.top(), self->meiliLabel_->right() - charm.left(), charm.height()),
             &StudyViewController::clickMeiliLogo);
        area(QRectF(stamina.left(), stamina.top(), d(100), stamina.height()), &StudyViewController::clickTiliLogo);
        area(self->huoyueduImage_->frame(), &StudyViewController::clickHuoyueduLogo);
        area(self->rightLvImage_->frame(), &StudyViewController::clickZhunquelvLogo);
        area(self->headView_->frame(), &StudyViewController::toUser);
        area(self->xinButton_->frame(), &StudyViewController::openMail);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::delectView() {
  ++danmuGeneration_;
  for (const auto& row : danmuRows_) Alert::releaseView(row);
  danmuRows_.clear();
  for (const auto& area : tapAreas_) Alert::releaseView(area);
  tapAreas_.clear();
}

// ---------------------------------------------------------------- polls

void StudyViewController::getRedPointJsonData() {
  if (!signedIn()) return;
  const QString url = QStringLiteral("%1/users/remind?ver=%2&ts=%3&g=g1")
                          .arg(apiBase(), ToolUtils::getNeiBuAppVersion(), ToolUtils::getTimeChuo());
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        const QString itip = reply["itip"].text();
        UserInfo::shareUserInfo().setItip(itip.isNull() ? Value() : Value(itip));
        const long long m = reply["messages"].integerValue();
        const long long u = services::IMClient::shared().totalUnreadCount();
        log(QStringLiteral("未读消息:%1").arg(u));
        if (m > 0 || u > 0) {
          self->xinNoBt_->setTitle(QString::number(m + u), ui::ControlState::Normal);
          self->xinNoBt_->setHidden(false);
        } else {
          self->xinNoBt_->setHidden(true);
        }
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        log(QStringLiteral("Error: %1").arg(error.text));
      },
      lifetime());
}

void StudyViewController::getTaskRedPointJsonData() {
  if (!signedIn()) return;
  const QString url = QStringLiteral("%1/users/remind?ver=%2&ts=%3&g=g1")
                          .arg(apiBase(), ToolUtils::getNeiBuAppVersion(), ToolUtils::getTimeChuo());
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        const QString itip = reply["itip"].text();
        UserInfo::shareUserInfo().setItip(itip.isNull() ? Value() : Value(itip));
        auto t = self->tabs();
        if (!t) return;
        if (reply["jobRewards"].integerValue() > 0 || reply["messageBonus"].integerValue() > 0)
          t->setNoForRed(2);
        else
          t->setNoForRed(-2);
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        log(QStringLiteral("Error: %1").arg(error.text));
      },
      lifetime());
}

void StudyViewController::getActiveInfo() {
  if (!signedIn()) return;
  const QString url = QStringLiteral("%1/active/?version=%2").arg(webBase(), ToolUtils::getNeiBuAppVersion());
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        // A reply without coins keeps the figure shown.
        const QString points = reply["points"].isNumber() || reply["points"].isText() ? reply["points"].text() : QString();
        if (!points.isNull()) {
          self->jinbiLabel_->setText(points);
          fitLabel(*self->jinbiLabel_, 100);
        }
        self->meiliImage_->setDiy_x(self->jinbiLabel_->right() + d(9));
        if (auto t = self->tabs()) {
          if (reply["sign_enabled"].integerValue() == 0 && UserInfo::shareUserInfo().itip().integerValue() == 0)
            t->setNoForRed(-4);
          else
            t->setNoForRed(4);
        }
        self->getUserLearnInfo();
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::getIdData() {
  const QString url = apiBase() + QStringLiteral("/users/jobs/v2");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  auto endFirstRun = [](StudyViewController& self) {
    self.removeBlackView();
    self.profilePagesDone_ = false;
    self.firstRunEnding_ = false;
    store().setObject(QStringLiteral("0"), QStringLiteral("show"));
    store().synchronize();
  };
  ServerClient::manager()->get(
      url,
      [weakSelf, endFirstRun](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        endFirstRun(*self);
        const Value& jobs = reply["jobgroups"].at(0)["jobs"];
        // One guide, however many jobs of the first group carry the id.
        for (const Value& job : jobs.list()) {
          if (job["id"].integerValue() == 1) {
            std::weak_ptr<StudyViewController> weak = self;
            self->enqueueGuide([weak] {
              if (auto s = weak.lock()) s->showFirstGuide();
            });
            break;
          }
        }
      },
      [weakSelf, endFirstRun](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        log(QStringLiteral("Error: %1").arg(error.text));
        endFirstRun(*self);
      },
      lifetime());
}

// ---------------------------------------------------------------- mailbox

void StudyViewController::openMail() { getMailData(); }

void StudyViewController::getMailData() {
  if (mailLoading_ || !signedIn()) return;
  mailLoading_ = true;
  const QString url = apiBase() + QStringLiteral("/users/messages");
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->mailLoading_ = false;
        const Value reply = Alert::getDict(response.bodyText());
        if (!reply.isList()) {
          // A refusal in a map is no mailbox.
          Alert::showHintMessageView(*self, messageOf(reply, kNetworkFailure));
          return;
        }
        auto notices = std::make_shared<NoticeViewController>();
        notices->setTitleImageW(d(364.8));
        notices->setTitleImageH(d(100));
        notices->setKmArray(reply);
        if (auto nav = self->navigationController()) nav->pushViewController(notices, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->mailLoading_ = false;
        const Value body = Alert::getDict(response.bodyText());
        log(QStringLiteral("获取到的数据为Error：%1").arg(bodyForLog(error, response)));
        log(body["detail"].text());
        log(body["msg"].text());
        if (isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        Alert::showHintMessageView(*self, messageOf(body, kNetworkFailure));
      },
      lifetime());
}

// ---------------------------------------------------------------- header

void StudyViewController::addTap(const std::shared_ptr<ui::View>& view, void (StudyViewController::*tap)()) {
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  view->setUserInteractionEnabled(true);
  view->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, tap] {
    if (auto self = weakSelf.lock()) (self.get()->*tap)();
  }));
}

std::shared_ptr<ui::ImageView> StudyViewController::headerImage(const QRectF& frame, const QString& name,
                                                                void (StudyViewController::*tap)()) {
  auto image = ui::ImageView::create(frame);
  image->setImageNamed(name);
  addTap(image, tap);
  navView_->addSubview(image);
  return image;
}

void StudyViewController::initNavgationView() {
  const qreal W = ui::screenWidth();
  navView_ = ui::View::create(QRectF(0, 20, W, d(220)));
  view()->addSubview(navView_);

  auto background = ColorButton::initWithFrame(QRectF(0, 0, W, d(220)), {ui::rgb(56, 94, 97), ui::rgb(13, 42, 45)}, 0);
  navView_->addSubview(background);

  headView_ = HeadView::initWithFrame(QRectF(d(20), 0, d(144), d(144)), d(20), ui::white(), ui::rgb(137, 64, 0),
                                      Alert::getGrade());
  addTap(headView_, &StudyViewController::toUser);
  navView_->addSubview(headView_);

  nickNameLabel_ = ui::Label::create(QRectF(d(172), d(26), d(100), d(34)));
  nickNameLabel_->setFont(ui::Font::system(d(32)));
  nickNameLabel_->setTextColor(ui::white());
  navView_->addSubview(nickNameLabel_);

  levelXBLabel_ = KMlabel::initWithFrame(
      QRectF(nickNameLabel_->right() + d(5), nickNameLabel_->diy_y() + (nickNameLabel_->diy_height() - d(22)) / 2, 0, 0),
      ui::white(), d(20), false, false, false, 1, QString());
  levelXBLabel_->setColor(ui::rgb(137, 64, 0));
  levelXBLabel_->setFontFloat(1);
  levelXBLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  fitLabel(*levelXBLabel_, d(70));
  addTap(levelXBLabel_, &StudyViewController::clickDengliButton);
  navView_->addSubview(levelXBLabel_);

  xinButton_ = ui::Button::create(QRectF(W - d(72) - d(30), d(27), d(72), d(75)));
  xinButton_->setImageNamed(QStringLiteral("xinfeng"), ui::ControlState::Normal);
  xinButton_->setImageNamed(QStringLiteral("xinfeng_c"), ui::ControlState::Highlighted);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  xinButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->openMail();
  });
  navView_->addSubview(xinButton_);

  xinNoBt_ = Alert::DIYButtonWithFrame(QRectF(xinButton_->right() - 9, xinButton_->diy_y() - 3, 14, 14), QString(), 9);
  xinNoBt_->setBackgroundColor(QColor(Qt::red));
  xinNoBt_->setCornerRadius(7);
  xinNoBt_->setClipsToBounds(true);
  xinNoBt_->setTitleColor(ui::white(), ui::ControlState::Normal);
  xinNoBt_->setUserInteractionEnabled(false);  // a count, not a button: taps go to the mailbox
  xinNoBt_->setHidden(true);
  navView_->addSubview(xinNoBt_);

  auto divider = ui::ImageView::create(QRectF(0, d(220) - d(18), W, d(18)));
  divider->setImage(ui::Image::named(QStringLiteral("shouyexian")).resizableImage(ui::EdgeInsets(0, 2, 0, 2)));
  navView_->addSubview(divider);

  jinbiImage_ = headerImage(QRectF(nickNameLabel_->diy_x() - d(5), nickNameLabel_->bottom() + d(10), d(44), d(44)),
                            QStringLiteral("icon_jinbi"), &StudyViewController::clickJinBiLogo);

  auto figure = [this](const QPointF& origin, void (StudyViewController::*tap)()) {
    auto label = KMlabel::initWithFrame(QRectF(origin, QSizeF(0, 0)), ui::white(), d(20), false, false, true, 1,
                                        QStringLiteral("  "));
    label->setColor(ui::rgb(14, 43, 46));
    label->setFontFloat(2);
    addTap(label, tap);
    navView_->addSubview(label);
    return label;
  };
  jinbiLabel_ = figure(QPointF(jinbiImage_->right() + d(9), jinbiImage_->diy_y() + d(10)),
                       &StudyViewController::clickJinBiLabel);
  fitLabel(*jinbiLabel_, 100);

  meiliImage_ = headerImage(QRectF(jinbiLabel_->right() + d(9), jinbiImage_->diy_y(), d(44), d(44)),
                            QStringLiteral("icon_meili"), &StudyViewController::clickMeiliLogo);
  meiliLabel_ = figure(QPointF(meiliImage_->right() + d(9), meiliImage_->diy_y() + d(10)),
                       &StudyViewController::clickMeiliLabel);
  meiliLabel_->setFrame(QRectF(meiliLabel_->frame().topLeft(), QSizeF(d(30), 0)));

  tiliImage_ = headerImage(QRectF(meiliLabel_->right() + d(9), meiliImage_->diy_y(), d(44), d(44)),
                           QStringLiteral("icon_tili"), &StudyViewController::clickTiliLogo);

  huoyueduImage_ = headerImage(QRectF((W - 2 * d(334) - d(20)) / 2, d(145), d(334), d(50)),
                               QStringLiteral("huoyuedu"), &StudyViewController::clickHuoyueduLogo);
  rightLvImage_ = headerImage(QRectF(huoyueduImage_->diy_x() + d(334) + d(20), d(145), d(334), d(50)),
                              QStringLiteral("zhunquelv"), &StudyViewController::clickZhunquelvLogo);

  for (const auto& track : {huoyueduImage_, rightLvImage_}) {
    const qreal tw = track->diy_width(), th = track->diy_height();
    for (const qreal at : {0.45, 0.75}) {
      auto mark = ui::View::create(QRectF((tw - 35) * at + 35 - d(7), d(7), d(2), th - d(14)));
      mark->setBackgroundColor(ui::rgb(125, 71, 18, 0.8));
      mark->setUserInteractionEnabled(false);
      track->addSubview(mark);
    }
  }
}

void StudyViewController::layoutGradeCaption() {
  auto button = headView_->belowButton();
  if (!button) return;
  const QString grade = Alert::getGrade();
  const QRectF head = headView_->headImageView()->frame();
  QRectF frame = button->frame();
  // The caption's width follows the grade name, as the head view lays it out.
  if (grade.size() < 4) {
    frame.setX(head.right() - d(50));
    frame.setWidth(d(64));
  } else {
    frame.setX((headView_->diy_width() - d(120)) / 2);
    frame.setWidth(d(120));
  }
  button->setFrame(frame);
  if (auto caption = button->kmlabel()) {
    caption->setFrame(QRectF(0, 0, frame.width(), frame.height()));
    caption->setText(grade);
  }
}

void StudyViewController::refreshIdentityRow(qreal nicknameFitWidth) {
  HeadView::loadAvatar(*headView_->headImageView());
  if (signedIn()) layoutGradeCaption();
  const QString name = UserInfo::shareUserInfo().realname().textOr(QString());
  nickNameLabel_->setText(name.isEmpty() ? QStringLiteral("没有名字") : name);
  fitLabel(*nickNameLabel_, nicknameFitWidth);
}

void StudyViewController::getLevelAndXuefenData() {
  const QString path = RequestSession::userPath(QStringLiteral("/learning"));
  if (!signedIn() || path.isNull()) return;
  const QString url = apiBase() + path;
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        const Value& level = reply["level"];
        if (!level.isNumber() && !level.isText()) return;  // nothing to show: the header keeps its level
        auto label = self->levelXBLabel_;
        label->setText(QStringLiteral("lv.%1").arg(level.text()));
        label->setLineBreakMode(ui::LineBreakMode::TruncateTail);
        const QSizeF s = label->sizeThatFits(QSizeF(100, 9999));
        if (self->levelImage_) Alert::releaseView(self->levelImage_);
        self->levelImage_ = ui::ImageView::create(QRectF(self->nickNameLabel_->right(), label->diy_y() - 1,
                                                         s.width() + 4, s.height() + 3));
        self->levelImage_->setImageNamed(QStringLiteral("lv_bg"));
        self->addTap(self->levelImage_, &StudyViewController::clickDengliButton);
        self->navView_->addSubview(self->levelImage_);
        label->setFrame(QRectF(self->levelImage_->diy_x() + 2, label->diy_y(), s.width(), s.height()));
        self->navView_->bringSubviewToFront(label);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::getUserLearnInfo() {
  const QString path = RequestSession::userPath(QStringLiteral("/learning"));
  if (!signedIn() || path.isNull()) return;
  const QString url = apiBase() + path;
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        log(QString::fromUtf8(reply.toJson()));
        if (!reply.isMap()) return;  // no figures: the header keeps what it showed

        // Charm, then the stamina icon after it.
        const Value& usercp = reply["usercp"];
        if (usercp.isNumber() || usercp.isText()) self->meiliLabel_->setText(usercp.text());
        fitLabel(*self->meiliLabel_, 100);
        self->meiliLabel_->setDiy_x(self->meiliImage_->right() + d(9));
        self->tiliImage_->setDiy_x(self->meiliLabel_->right() + d(9));

        // Stamina: rebuilt only when its texts change.
        const QString hp = reply["hp"].textOr(QString()), max = QStringLiteral("/%1").arg(reply["hpMax"].textOr(QString()));
        if (!self->tiliLabel_ || !self->tiliMaxLabel_ || self->tiliLabel_->text() != hp ||
            self->tiliMaxLabel_->text() != max) {
          if (self->tiliLabel_) Alert::releaseView(self->tiliLabel_);
          if (self->tiliMaxLabel_) Alert::releaseView(self->tiliMaxLabel_);
          const QRectF icon = self->tiliImage_->frame();
          const bool over = reply["hp"].integerValue() > reply["hpMax"].integerValue();
          auto make = [&self](const QPointF& origin, const QString& text, const QColor& color) {
            auto label = KMlabel::initWithFrame(QRectF(origin, QSizeF(0, 0)), color, d(20), false, false, true, 1, text);
            label->setColor(ui::rgb(14, 43, 46));
            label->setFontFloat(2);
            fitLabel(*label, 100);
            self->addTap(label, &StudyViewController::clickTiliLabel);
            self->navView_->addSubview(label);
            return label;
          };
          self->tiliLabel_ = make(QPointF(icon.right() + d(9), icon.top() + d(10)), hp,
                                  over ? ui::rgb(147, 252, 255) : ui::white());
          self->tiliMaxLabel_ = make(QPointF(self->tiliLabel_->right(), self->tiliLabel_->diy_y()), max, ui::white());
        }

        // Rates: read in single precision and kept within 0-1. A rate the
        // reply does not carry is drawn empty and neither compared nor kept.
        auto rate = [&reply](const char* key, bool* present) {
          const Value& v = reply[key];
          *present = v.isNumber() || v.isText();
          const float r = v.floatValue();
          return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
        };
        bool hasA = false, hasC = false;
        const float a = rate("activityRate", &hasA), c = rate("accuracyRate", &hasC);
        UserInfo& user = UserInfo::shareUserInfo();
        const float pa = float(user.activityRate()), pc = float(user.accuracyRate());
        log(QStringLiteral("activityRate:%1 accuracyRate:%2").arg(a).arg(c));
        self->dropGuides(hasA ? pa : a, a, hasC ? pc : c, c);
        if (hasA) user.setActivityRate(a);
        if (hasC) user.setAccuracyRate(c);
        self->showRateBar(a, true);
        self->showRateBar(c, false);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::showRateBar(float rate, bool activity) {
  auto track = activity ? huoyueduImage_ : rightLvImage_;
  auto& fill = activity ? huoyueduBt_ : rightLvBt_;
  if (fill) Alert::releaseView(fill);
  const Band band = bandOf(rate);
  const qreal tw = track->diy_width();
  fill = ui::Button::create(QRectF(activity ? 35 : 35.3, 2.5, qreal(rate) * (tw - 38), 16.4));
  fill->setTitleFont(ui::Font::system(10));
  fill->setUserInteractionEnabled(false);
  fill->setAdjustsImageWhenHighlighted(false);
  fill->setBackgroundImage(ui::Image::named(bandFillPicture(band)).resizableImage(ui::EdgeInsets(5, 10, 5, 10)),
                           ui::ControlState::Normal);
  track->addSubview(fill);

  struct Look {
    QColor text, outline;
    float width;
    qreal activityW, accuracyW;
  };
  const Look look = band == Band::Low      ? Look{ui::rgb(210, 210, 210), ui::rgb(63, 63, 63), 2, 34, 36}
                    : band == Band::Medium ? Look{ui::rgb(255, 247, 122), ui::rgb(137, 64, 0), 1, 34, 34}
                                           : Look{ui::rgb(221, 244, 148), ui::rgb(28, 107, 101), 1, 36, 34};
  const qreal w = d(activity ? look.activityW : look.accuracyW);
  // At the fill's right end; a fill narrower than the word keeps it inside the track.
  auto word = KMlabel::initWithFrame(QRectF(std::max<qreal>(0, fill->diy_width() - w), 0, w, fill->diy_height() - d(2)),
                                     look.text, d(24), false, false, true, 1, bandWord(band));
  word->setColor(look.outline);
  word->setFontFloat(look.width);
  fill->addSubview(word);
}

void StudyViewController::dropGuides(float activityBefore, float activityAfter, float accuracyBefore,
                                     float accuracyAfter) {
  const QString activityTip = activityDropTip(bandOf(activityBefore), bandOf(activityAfter));
  const QString accuracyTip = accuracyDropTip(bandOf(accuracyBefore), bandOf(accuracyAfter));
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // Both fell in one load: the accuracy guide is the one shown (it used to
  // replace the activity guide at once).
  if (!accuracyTip.isNull()) {
    enqueueGuide([weakSelf, accuracyTip] {
      if (auto self = weakSelf.lock()) self->showAccuracyGuide(accuracyTip);
    });
  } else if (!activityTip.isNull()) {
    enqueueGuide([weakSelf, activityTip] {
      if (auto self = weakSelf.lock()) self->showActivityGuide(activityTip);
    });
  }
}

void StudyViewController::pushExplanation(const QString& type) {
  auto page = std::make_shared<ShuoMingViewController>();
  page->setType(type);
  if (auto nav = navigationController()) nav->pushViewController(page, false);
}

void StudyViewController::toUser() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<UserViewController>(), true);
}
void StudyViewController::clickJinBiLogo() { pushExplanation(QStringLiteral("1")); }
void StudyViewController::clickJinBiLabel() { pushExplanation(QStringLiteral("1")); }
void StudyViewController::clickDengliButton() { pushExplanation(QStringLiteral("2")); }
void StudyViewController::clickMeiliLogo() { pushExplanation(QStringLiteral("3")); }
void StudyViewController::clickMeiliLabel() { pushExplanation(QStringLiteral("3")); }
void StudyViewController::clickTiliLogo() { pushExplanation(QStringLiteral("4")); }
void StudyViewController::clickTiliLabel() { pushExplanation(QStringLiteral("4")); }
void StudyViewController::clickHuoyueduLogo() { pushExplanation(QStringLiteral("5")); }
void StudyViewController::clickZhunquelvLogo() { pushExplanation(QStringLiteral("6")); }

// ---------------------------------------------------------------- guides

void StudyViewController::enqueueGuide(std::function<void()> show) {
  guideQueue_.push_back(std::move(show));
  showQueuedGuide();
}

bool StudyViewController::canShowGuide() const {
  auto t = tabs();
  // The overlay before it, a first-run page or splash, another tab or screen
  // on top, a signed-out tab: the guide waits.
  return t && !t->blackBgView() && signedIn() && isShownTab() && !blueView_ && !blackView_ && isViewLoaded() &&
         !viewIfLoaded()->isHidden();
}

void StudyViewController::showQueuedGuide() {
  if (guideQueue_.empty()) {
    if (guideWatch_) {
      guideWatch_->invalidate();
      guideWatch_.reset();
    }
    return;
  }
  if (canShowGuide()) {
    auto show = std::move(guideQueue_.front());
    guideQueue_.pop_front();
    show();
  }
  // Overlays close in many places (the tab controller's own guides, the
  // reward panel): the queue looks again twice a second while guides wait.
  if (!guideQueue_.empty() && !guideWatch_) {
    std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
    guideWatch_ = platform::Scheduler::main().scheduleTimer(
        0.5, true,
        [weakSelf](platform::Timer&) {
          if (auto self = weakSelf.lock()) self->showQueuedGuide();
        },
        platform::RunLoopMode::Common, lifetime());
  } else if (guideQueue_.empty() && guideWatch_) {
    guideWatch_->invalidate();
    guideWatch_.reset();
  }
}

void StudyViewController::wireGuideTaps(KMTabBarController& t, void (StudyViewController::*onPicture)()) {
  // A tap on the guide's picture does what it points at; a tap beside it closes it.
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  t.imageView()->setUserInteractionEnabled(true);
  t.imageView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, onPicture] {
    if (auto self = weakSelf.lock()) (self.get()->*onPicture)();
  }));
  t.blackBgView()->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearBlackBgView();
  }));
}

void StudyViewController::showFirstGuide() {
  auto t = tabs();
  if (!t) return;
  t->addFirstGuideView();
  wireGuideTaps(*t, &StudyViewController::clickToLingshang);
}

void StudyViewController::showActivityGuide(const QString& tip) {
  auto t = tabs();
  if (!t) return;
  t->addHuoyueduGaoToZhongGuideView();
  t->huoyueduGuideImageView()->setImageNamed(tip);
  wireGuideTaps(*t, &StudyViewController::clickHuoyueduGuideView);
}

void StudyViewController::showAccuracyGuide(const QString& tip) {
  auto t = tabs();
  if (!t) return;
  t->addZhunquelvGaoToZhongGuideView();
  t->zhunquelvGuideImageView()->setImageNamed(tip);
  wireGuideTaps(*t, &StudyViewController::clickzhunquelvGuideView);
}

void StudyViewController::clickHuoyueduGuideView() {
  log(QStringLiteral("点击了活跃度引导"));
  clearBlackBgView();
}

void StudyViewController::clickzhunquelvGuideView() {
  log(QStringLiteral("点击了准确率引导"));
  clearBlackBgView();
}

namespace {
void closeOverlay(KMTabBarController& t) {
  if (auto overlay = t.blackBgView()) overlay->removeFromSuperview();
  t.setBlackBgView(nullptr);
  if (auto timer = t.timer()) timer->invalidate();
  t.setTimer(nullptr);
}
}  // namespace

void StudyViewController::clearBlackBgView() {
  if (auto t = tabs()) closeOverlay(*t);
  showQueuedGuide();
}

void StudyViewController::clickToLingshang() {
  auto t = tabs();
  if (!t) return;
  // Not clearBlackBgView(): a waiting guide must not come up on the way to
  // the rewards tab.
  closeOverlay(*t);
  t->setSelectedIndex(KMTabBarController::Rewards);
  t->changeViewController(t->barButton(KMTabBarController::Rewards));
  t->addLingshangGuideView();
}

// ---------------------------------------------------------------- first run: profile pages

namespace {
const QColor kPageOutline = ui::rgb(10, 66, 62);
const QColor kChoiceOutline = ui::rgb(114, 140, 89);
}  // namespace

void StudyViewController::getGrades() {
  if (!signedIn()) return;
  const QString url = apiBase() + QStringLiteral("/grades");
  log(QStringLiteral("URL:%1").arg(url));
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self || !self->blueView_) return;
        const Value reply = Alert::getDict(response.bodyText());
        const Value& grades = reply["grades"];
        // Without a grade to choose the page would lead nowhere.
        const auto& entries = grades.list();
        if (std::none_of(entries.begin(), entries.end(), [](const Value& g) { return !g["id"].text().isEmpty(); })) {
          self->showGradeLoadFailure(messageOf(reply, QStringLiteral("年级列表加载失败，请重试")));
          return;
        }
        self->view()->setHidden(false);
        UserInfo::shareUserInfo().setGrades(grades);
        self->selectGradeView();
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
        if (isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        if (self->blueView_) self->showGradeLoadFailure(kNetworkFailure);
      },
      lifetime());
}

void StudyViewController::showGradeLoadFailure(const QString& message) {
  // The study view was hidden for the pages and the bar is hidden: the
  // student needs a way on from here.
  view()->setHidden(false);
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blueView_->subviews())) sub->removeFromSuperview();
  addPageTitle();
  gradeRetryView_ = ui::View::create(QRectF(0, d(400), ui::screenWidth(), d(400)));
  blueView_->addSubview(gradeRetryView_);
  auto text = KMlabel::initWithFrame(QRectF(d(40), 0, ui::screenWidth() - d(80), d(120)), ui::white(), d(32), true, false,
                                     false, 1, message);
  text->setColor(kPageOutline);
  text->setFontFloat(2);
  text->setNumberOfLines(0);
  gradeRetryView_->addSubview(text);
  auto retry = choiceButton(QRectF((ui::screenWidth() - d(398)) / 2, d(160), d(398), d(84)), QStringLiteral("重新加载"),
                            true);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  retry->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    if (self->gradeRetryView_) self->gradeRetryView_->removeFromSuperview();
    self->gradeRetryView_.reset();
    self->getGrades();
  });
  gradeRetryView_->addSubview(retry);
}

std::shared_ptr<KMlabel> StudyViewController::addPageTitle() {
  auto title = KMlabel::initWithFrame(QRectF(0, 20, ui::screenWidth(), 64), ui::white(), d(36), true, false, false, 1,
                                      QStringLiteral("完善资料"));
  title->setColor(kPageOutline);
  title->setFontFloat(2);
  blueView_->addSubview(title);
  return title;
}

std::shared_ptr<KMlabel> StudyViewController::addQuestion(qreal y, const QString& text) {
  auto question = KMlabel::initWithFrame(QRectF(d(32), y, 200, d(43)), ui::white(), d(36), true, false, false, 0, text);
  question->setColor(kPageOutline);
  question->setFontFloat(2);
  blueView_->addSubview(question);
  return question;
}

std::shared_ptr<KmButton> StudyViewController::choiceButton(const QRectF& frame, const QString& caption,
                                                            bool longChoice) {
  auto button = KmButton::create(frame);
  button->setBackgroundImageNamed(longChoice ? QStringLiteral("chang_c") : QStringLiteral("duan_c"),
                                  ui::ControlState::Normal);
  // The disabled look is the chosen look: it must not be greyed.
  button->setBackgroundImageNamed(longChoice ? QStringLiteral("chang") : QStringLiteral("duan"),
                                  ui::ControlState::Disabled);
  button->setAdjustsImageWhenDisabled(false);
  auto label = KMlabel::initWithFrame(QRectF(0, 0, frame.width(), frame.height()), ui::white(), d(36), true, false,
                                      false, 1, caption);
  label->setColor(kChoiceOutline);
  label->setFontFloat(2);
  label->setUserInteractionEnabled(false);
  button->addSubview(label);
  return button;
}

void StudyViewController::addNextButton(int tag, const QString& caption) {
  const qreal w = d(685), h = d(127);
  nextBt_ = ui::Button::create(QRectF((ui::screenWidth() - w) / 2, d(1100), w, h));
  nextBt_->setImageNamed(QStringLiteral("chang_hui"), ui::ControlState::Normal);
  nextBt_->setImageNamed(QStringLiteral("xiayibu_c"), ui::ControlState::Highlighted);
  nextBt_->setTag(tag);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  std::weak_ptr<ui::Button> weakButton = nextBt_;
  nextBt_->onTouchUpInside([weakSelf, weakButton] {
    auto self = weakSelf.lock();
    auto button = weakButton.lock();
    if (self && button) self->nextAction(*button);
  });
  nextBt_->setUserInteractionEnabled(false);

  nextGrayLab_ = KMlabel::initWithFrame(QRectF(0, 0, w, h), ui::white(), d(36), true, false, false, 1, caption);
  nextGrayLab_->setColor(ui::rgb(91, 91, 91));
  nextGrayLab_->setFontFloat(2);
  nextGrayLab_->setAlpha(1);
  nextGrayLab_->setUserInteractionEnabled(false);
  nextBt_->addSubview(nextGrayLab_);
  nextGrayLab_huang_ = KMLabelb67f2d::create(QRectF(0, 0, w, h));
  nextGrayLab_huang_->setText(caption);
  nextGrayLab_huang_->setTextColor(ui::white());
  nextGrayLab_huang_->setFont(ui::Font::house(d(36)));
  nextGrayLab_huang_->setTextAlignment(ui::TextAlignment::Center);
  nextGrayLab_huang_->setAlpha(0);
  nextGrayLab_huang_->setUserInteractionEnabled(false);
  nextBt_->addSubview(nextGrayLab_huang_);
  blueView_->addSubview(nextBt_);
}

void StudyViewController::makeNextLive(bool live) {
  if (!nextBt_) return;
  nextBt_->setUserInteractionEnabled(live);
  nextBt_->setImageNamed(live ? QStringLiteral("xiayibu") : QStringLiteral("chang_hui"), ui::ControlState::Normal);
  nextGrayLab_huang_->setAlpha(live ? 1 : 0);
  nextGrayLab_->setAlpha(live ? 0 : 1);
}

void StudyViewController::choose(std::shared_ptr<KmButton>& previous, const std::shared_ptr<KmButton>& chosen) {
  chosen->setEnabled(false);
  if (previous && previous != chosen) previous->setEnabled(true);
  previous = chosen;
}

void StudyViewController::rebuildPage(void (StudyViewController::*build)()) {
  if (!blueView_) return;
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blueView_->subviews())) sub->removeFromSuperview();
  nextBt_.reset();
  (this->*build)();
}

void StudyViewController::selectGradeView() {
  if (!blueView_) return;
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blueView_->subviews())) sub->removeFromSuperview();
  gradeRetryView_.reset();
  previousBtn_.reset();
  previousBtn3_.reset();
  gradeId_.clear();
  tmpGradeId_.clear();
  wenliId_.clear();
  saving_ = false;

  auto title = addPageTitle();
  auto question = addQuestion(title->bottom(), QStringLiteral("你的年级"));
  addNextButton(kGradeNextTag, QStringLiteral("下一步"));

  // The grades scroll when there are more than fit above the next button.
  const qreal top = question->bottom() + 20;
  const qreal step = d(84) + d(25);
  const Value grades = UserInfo::shareUserInfo().grades();
  // A grade without an id could not be saved: it is not offered. The tag is
  // the grade's place in the stored list.
  std::vector<qsizetype> offered;
  for (qsizetype i = 0; i < grades.size(); ++i)
    if (!grades.at(i)["id"].text().isEmpty()) offered.push_back(i);
  auto list = ui::ScrollView::create(QRectF(0, top, ui::screenWidth(), std::max<qreal>(d(84), nextBt_->diy_y() - 10 - top)));
  list->setShowsVerticalScrollIndicator(false);
  list->setShowsHorizontalScrollIndicator(false);
  list->setContentSize(QSizeF(ui::screenWidth(), offered.empty() ? 0 : qreal(offered.size()) * step - d(25)));
  blueView_->addSubview(list);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  for (size_t k = 0; k < offered.size(); ++k) {
    const qsizetype i = offered[k];
    auto button = choiceButton(QRectF((ui::screenWidth() - d(398)) / 2, qreal(k) * step, d(398), d(84)),
                               grades.at(i)["name"].textOr(QString()), true);
    button->setTag(int(i));
    std::weak_ptr<KmButton> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->selectGradeAction(*b);
    });
    list->addSubview(button);
  }
}

void StudyViewController::selectGradeAction(KmButton& button) {
  const Value entry = UserInfo::shareUserInfo().grades().at(button.tag());
  const QString desc = entry["desc"].isText() ? entry["desc"].text() : QString();
  tmpGradeId_ = entry["id"].text();
  clickedButton_ = std::static_pointer_cast<KmButton>(button.shared_from_this());
  if (desc == QLatin1String("astype")) {
    showWenliView();
    takeGrade();
    return;
  }
  if (!desc.isEmpty()) {
    // The choice of arts or science goes only when another grade is taken.
    clearView();
    auto alert = AlertView::initWithFrame(ui::mainScreenBounds(), desc, QStringLiteral("left"), QStringLiteral("#a86d28"), 12);
    alert->setTitleArray({QStringLiteral("取消"), QStringLiteral("确认")});
    alert->setTitleString(QStringLiteral("年级确认"));
    alert->setDelegate(std::static_pointer_cast<AlertViewDelegate>(sharedSelfAs<StudyViewController>()));
    view()->addSubview(alert);
    alertView_ = alert;
    return;
  }
  wenliId_.clear();
  takeGrade();
}

void StudyViewController::takeGrade() {
  if (!clickedButton_) return;
  choose(previousBtn_, clickedButton_);
  makeNextLive(true);
  gradeId_ = tmpGradeId_;
}

void StudyViewController::clickLeft() {
  // "取消": the grade chosen before (and its arts-or-science choice) stays.
  if (clickedButton_ && clickedButton_ != previousBtn_) clickedButton_->setEnabled(true);
  clearView();
}

void StudyViewController::clickRight() {
  wenliId_.clear();
  takeGrade();
  clearView();
}

void StudyViewController::clearView() {
  if (alertView_) {
    alertView_->removeFromSuperview();
    alertView_.reset();
  }
}

void StudyViewController::showWenliView() {
  removeBlackView();
  previousBtn3_.reset();
  blackView_ = ui::View::create(ui::mainScreenBounds());
  blackView_->setBackgroundColor(ui::black(0.8));
  view()->addSubview(blackView_);

  const qreal pw = d(600), ph = d(460);
  bgImage_ = ui::ImageView::create(QRectF((ui::screenWidth() - pw) / 2, d(400), pw, ph));
  bgImage_->setImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  bgImage_->setUserInteractionEnabled(true);
  view()->addSubview(bgImage_);

  auto label = ui::Label::create(QRectF(d(32), d(62), d(300), d(38)));
  label->setText(QStringLiteral("小主是"));
  label->setFont(ui::Font::house(d(36)));
  label->setTextColor(ui::rgb(182, 127, 45));
  bgImage_->addSubview(label);

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  for (const Choice& c : kWenli) {
    auto button = ComButtom::initWithFrame(QRectF(d(28) + c.tag * (d(20) + d(168)), d(162), d(168), d(83)),
                                           QStringLiteral("wenli_bt"), QStringLiteral("wenli_bt_c"), QString(),
                                           QString(), QString::fromUtf8(c.caption), d(32), true, false, ui::white(),
                                           kChoiceOutline);
    button->setImageNamed(QStringLiteral("wenli_bt_c"), ui::ControlState::Disabled);
    button->setAdjustsImageWhenDisabled(false);
    button->setTag(c.tag);
    if (button->kmlabel()) button->kmlabel()->setUserInteractionEnabled(false);
    // An earlier choice is still held: it shows chosen, and "确定" closes at once.
    if (wenliId_ == QLatin1String(c.code)) {
      button->setEnabled(false);
      previousBtn3_ = button;
    }
    std::weak_ptr<ComButtom> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->selectWenli(*b);
    });
    bgImage_->addSubview(button);
  }

  auto ok = ComButtom::initWithFrame(QRectF((pw - d(220)) / 2, d(300), d(220), d(111)),
                                     QStringLiteral("select_grade_rightbt"), QStringLiteral("select_grade_rightbt_c"),
                                     QString(), QString(), QStringLiteral("确定"), d(32), true, false, ui::white(),
                                     ui::rgb(137, 64, 0));
  if (ok->kmlabel()) ok->kmlabel()->setUserInteractionEnabled(false);
  ok->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->quedingAction();
  });
  bgImage_->addSubview(ok);
}

void StudyViewController::selectWenli(ComButtom& button) {
  auto chosen = std::static_pointer_cast<ComButtom>(button.shared_from_this());
  chosen->setEnabled(false);
  if (previousBtn3_ && previousBtn3_ != chosen) previousBtn3_->setEnabled(true);
  previousBtn3_ = chosen;
  for (const Choice& c : kWenli)
    if (c.tag == button.tag()) wenliId_ = QString::fromLatin1(c.code);
}

void StudyViewController::quedingAction() {
  if (wenliId_.isEmpty()) {
    Alert::showHintMessageView(*this, QStringLiteral("你还没有选择你是"));
    return;
  }
  clearBgImage();
}

void StudyViewController::clearBgImage() { removeBlackView(); }

void StudyViewController::nextAction(ui::Button& button) {
  // Each page stays until its save has succeeded; meanwhile it takes no
  // second tap.
  if (saving_) return;
  switch (button.tag()) {
    case kGradeNextTag:
      putJsonDataAboutGrade(gradeId_);
      break;
    case kDingweiNextTag:
      putJsonDataAboutAchievement(ziwopjId_);
      break;
    case kOtherNextTag:
      if (blueView_) blueView_->removeFromSuperview();
      blueView_.reset();
      nextBt_.reset();
      profilePagesDone_ = true;
      zhezhaoView();
      break;
    default:
      break;
  }
}

void StudyViewController::putProfileField(const QString& field, const QString& code, std::function<void()> done,
                                          std::function<void()> refused) {
  const QString path = RequestSession::userPath();
  if (!signedIn() || path.isNull()) {
    refused();
    return;
  }
  const QString url = apiBase() + path;
  // Codes travel as JSON integers.
  const Value body(Value::Map{{field, Value(Value(code).integerValue())}});
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->put(
      url, body,
      [weakSelf, done, refused](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        if (ServiceReply::succeeded(reply)) {
          done();
          return;
        }
        Alert::showHintMessageView(*self, messageOf(reply, QStringLiteral("保存失败，请重试")));
        refused();
      },
      [weakSelf, refused](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value body = Alert::getDict(response.bodyText());
        log(QStringLiteral("获取到的数据为Error：%1").arg(bodyForLog(error, response)));
        log(body["detail"].text());
        log(body["msg"].text());
        refused();
        if (isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        Alert::showHintMessageView(*self, messageOf(body, kNetworkFailure));
      },
      lifetime());
}

void StudyViewController::putJsonDataAboutGrade(const QString& gradeId) {
  if (gradeId.isEmpty()) return;
  saving_ = true;
  if (nextBt_) nextBt_->setUserInteractionEnabled(false);
  // The grade and the arts-or-science choice are sent side by side; the page
  // is left only when the service has taken both, so that a refused choice
  // is not lost behind the next page: "下一步" sends both again.
  struct Saves {
    int waiting = 0;
    bool refused = false;
  };
  auto saves = std::make_shared<Saves>();
  saves->waiting = wenliId_.isEmpty() ? 1 : 2;
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  auto settled = [weakSelf, saves, gradeId](bool taken) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!taken) saves->refused = true;
    if (--saves->waiting > 0) return;
    self->saving_ = false;
    if (saves->refused) {
      self->makeNextLive(true);  // the choice stands: "下一步" tries again
      return;
    }
    UserInfo::shareUserInfo().setGrade(gradeId);
    self->rebuildPage(&StudyViewController::selectDingweiView);
  };
  if (!wenliId_.isEmpty())
    putProfileField(QStringLiteral("astype"), wenliId_, [settled] { settled(true); }, [settled] { settled(false); });
  putProfileField(
      QStringLiteral("grade"), gradeId, [settled] { settled(true); }, [settled] { settled(false); });
}

void StudyViewController::putJsonDataOfWenliWithAstype(const QString& astype) {
  putProfileField(QStringLiteral("astype"), astype, [] {}, [] {});
}

void StudyViewController::selectDingweiView() {
  previousBtn_.reset();
  ziwopjId_.clear();
  saving_ = false;
  auto title = addPageTitle();
  auto question = addQuestion(title->bottom(), QStringLiteral("你眼中的自己"));
  const qreal top = question->bottom() + 20;
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  int i = 0;
  for (const Choice& c : kPingjia) {
    auto button = choiceButton(QRectF((ui::screenWidth() - d(398)) / 2, top + i++ * (d(84) + d(25)), d(398), d(84)),
                               QString::fromUtf8(c.caption), true);
    button->setTag(c.tag);
    std::weak_ptr<KmButton> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->selectPingjiaAction(*b);
    });
    blueView_->addSubview(button);
  }
  addNextButton(kDingweiNextTag, QStringLiteral("下一步"));
}

void StudyViewController::selectPingjiaAction(KmButton& button) {
  const Choice* c = choiceByTag(std::begin(kPingjia), std::end(kPingjia), button.tag());
  if (!c) return;
  choose(previousBtn_, std::static_pointer_cast<KmButton>(button.shared_from_this()));
  makeNextLive(true);
  ziwopjId_ = QString::fromLatin1(c->code);
}

void StudyViewController::putJsonDataAboutAchievement(const QString& code) {
  if (code.isEmpty()) return;
  saving_ = true;
  if (nextBt_) nextBt_->setUserInteractionEnabled(false);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  putProfileField(
      QStringLiteral("achievement"), code,
      [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->saving_ = false;
        self->rebuildPage(&StudyViewController::selectOtherView);
      },
      [weakSelf] {
        auto self = weakSelf.lock();
        if (!self) return;
        self->saving_ = false;
        self->makeNextLive(true);
      });
}

void StudyViewController::selectOtherView() {
  previousBtn_.reset();
  previousBtn2_.reset();
  savedTendencyBtn_.reset();
  sexId_.clear();
  tendency_.clear();
  auto title = addPageTitle();
  auto sexQuestion = addQuestion(title->bottom(), QStringLiteral("你是"));
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  auto row = [this, &weakSelf](const Choice* begin, const Choice* end, qreal top,
                               void (StudyViewController::*action)(KmButton&)) {
    int i = 0;
    for (const Choice* c = begin; c != end; ++c, ++i) {
      auto button = choiceButton(QRectF(d(41) + i * (d(207) + d(32)), top, d(207), d(84)),
                                 QString::fromUtf8(c->caption), false);
      button->setTag(c->tag);
      std::weak_ptr<KmButton> weakButton = button;
      button->onTouchUpInside([weakSelf, weakButton, action] {
        auto self = weakSelf.lock();
        auto b = weakButton.lock();
        if (self && b) (self.get()->*action)(*b);
      });
      blueView_->addSubview(button);
    }
  };
  row(std::begin(kSex), std::end(kSex), sexQuestion->bottom() + 20, &StudyViewController::selectSexAction);
  auto loveQuestion = addQuestion(sexQuestion->bottom() + d(200), QStringLiteral("你希望在知岛课堂认识"));
  row(std::begin(kLove), std::end(kLove), loveQuestion->bottom() + 20, &StudyViewController::selectLoveAction);
  addNextButton(kOtherNextTag, QStringLiteral("完成"));
}

void StudyViewController::selectSexAction(KmButton& button) {
  const Choice* c = choiceByTag(std::begin(kSex), std::end(kSex), button.tag());
  if (!c) return;
  auto chosen = std::static_pointer_cast<KmButton>(button.shared_from_this());
  choose(previousBtn_, chosen);
  sexId_ = QString::fromLatin1(c->code);
  putJsonDataOfSexWithGender(sexId_);
}

void StudyViewController::putJsonDataOfSexWithGender(const QString& code) {
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  std::weak_ptr<KmButton> weakChosen = previousBtn_;
  putProfileField(
      QStringLiteral("gender"), code,
      [weakSelf, code] {
        auto self = weakSelf.lock();
        // A later tap of the other sex is the one that counts.
        if (self && self->sexId_ == code) self->sexId_ = QStringLiteral("-1");
      },
      [weakSelf, weakChosen] {
        auto self = weakSelf.lock();
        auto chosen = weakChosen.lock();
        // Not saved: the button answers again, so a tap tries once more.
        if (self && chosen && chosen == self->previousBtn_) chosen->setEnabled(true);
      });
}

void StudyViewController::selectLoveAction(KmButton& button) {
  if (sexId_ != QLatin1String("-1")) {
    Alert::showHintMessageView(*this, QStringLiteral("请选选择性别"));
    return;
  }
  const Choice* c = choiceByTag(std::begin(kLove), std::end(kLove), button.tag());
  if (!c) return;
  choose(previousBtn2_, std::static_pointer_cast<KmButton>(button.shared_from_this()));
  // "完成" waits for the service to accept the choice.
  makeNextLive(false);
  tendency_ = QString::fromLatin1(c->code);
  putJsonDataOfFriendWithGTendency(tendency_);
}

void StudyViewController::putJsonDataOfFriendWithGTendency(const QString& code) {
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  std::weak_ptr<KmButton> weakChosen = previousBtn2_;
  putProfileField(
      QStringLiteral("tendency"), code,
      [weakSelf, weakChosen] {
        auto self = weakSelf.lock();
        auto chosen = weakChosen.lock();
        if (!self || !chosen || chosen != self->previousBtn2_) return;  // a later tap decides
        self->savedTendencyBtn_ = chosen;
        self->makeNextLive(true);
      },
      [weakSelf, weakChosen] {
        auto self = weakSelf.lock();
        auto chosen = weakChosen.lock();
        if (!self || !chosen || chosen != self->previousBtn2_) return;
        // Back to the choice the service holds (if any), and "完成" with it.
        chosen->setEnabled(true);
        self->previousBtn2_ = self->savedTendencyBtn_;
        if (self->savedTendencyBtn_) self->savedTendencyBtn_->setEnabled(false);
        self->makeNextLive(self->savedTendencyBtn_ != nullptr);
      });
}

// ---------------------------------------------------------------- first run: zone splash

void StudyViewController::zhezhaoView() {
  view()->setHidden(false);
  if (auto t = tabs()) t->setIsShowKMTabbar(true);
  removeBlackView();

  const qreal W = ui::screenWidth(), H = ui::screenHeight();
  blackView_ = ui::View::create(QRectF(0, 0, W, H));
  blackView_->setBackgroundColor(ui::rgb(45, 92, 93));
  blackView_->setAlpha(1);
  view()->addSubview(blackView_);

  auto board = ui::ImageView::create(QRectF(0, d(170), d(750), d(598)));
  board->setImageNamed(QStringLiteral("heiban"));
  blackView_->addSubview(board);

  auto title = ui::ImageView::create(QRectF((W - d(276)) / 2, d(135), d(276), d(76)));
  title->setImageNamed(QStringLiteral("kemora_title"));
  blackView_->addSubview(title);

  const QString lines[] = {QStringLiteral("边学习，边赚零花钱！"), QStringLiteral("做任务，赚金币！"),
                           QStringLiteral("Q币，话费，iPhone任性兑换哦~")};
  for (int i = 0; i < 3; ++i) {
    auto line = KMlabel::initWithFrame(QRectF(0, 50 + 44 * i, W, 44), ui::white(), d(34), true, false, false, 1, lines[i]);
    line->setColor(ui::rgb(28, 107, 101));
    line->setFontFloat(2);
    board->addSubview(line);
  }

  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  huanquBt_ = ui::Button::create(QRectF((W - 230) / 2, board->bottom() + 20, 230, d(60)));
  huanquBt_->setBackgroundImageNamed(QStringLiteral("dikaung"), ui::ControlState::Normal);
  huanquBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->huanQuFu();
  });
  blackView_->addSubview(huanquBt_);

  huanquLab_ = KMlabel::initWithFrame(QRectF(10, 0, huanquBt_->diy_width() - 10, huanquBt_->diy_height()),
                                      ui::rgb(110, 180, 182), d(32), false, false, false, 0, huanqu_default_name);
  huanquLab_->setColor(ui::rgb(4, 112, 116));
  huanquLab_->setFontFloat(2);
  huanquLab_->setUserInteractionEnabled(false);
  showZoneCaption(*huanquLab_, huanqu_default_name);
  huanquBt_->addSubview(huanquLab_);

  goButton_ = ui::Button::create(QRectF((W - 200) / 2, huanquBt_->bottom() + 20, 200, 44));
  goButton_->setImageNamed(QStringLiteral("zhenlaile"), ui::ControlState::Normal);
  goButton_->setImageNamed(QStringLiteral("zhenlaile_c"), ui::ControlState::Highlighted);
  goButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->deleteBlackView();
  });
  blackView_->addSubview(goButton_);
  (void)H;

  if (!signedIn()) return;
  const QString url = apiBase() + QStringLiteral("/users/servers");
  log(url);
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        const QString suggest = reply["suggestServer"].text();
        for (const Value& zone : reply["servers"].list()) {
          if (!suggest.isNull() && zone["id"].text() == suggest) {
            self->huanqu_default_name = zone["name"].textOr(QString()) + kZoneSuffix;
            // A zone the student has chosen stays on the caption: the
            // suggestion must not take its place again.
            if (self->huanquLab_ && self->zoneName_.isEmpty()) showZoneCaption(*self->huanquLab_, self->huanqu_default_name);
          }
        }
        self->choiceService_ = reply["choiceService"].text();
        if (reply["servers"].isList()) self->serversArray_ = reply["servers"];
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        if (isForbidden(error)) Alert::reLogin(*self);
        log(QStringLiteral("报错数据:%1").arg(bodyForLog(error, response)));
      },
      lifetime());
}

void StudyViewController::huanQuFu() {
  if (choiceService_ == QLatin1String("1")) {
    Alert::showHintMessageView(*this, QStringLiteral("暂时不能换区O(∩_∩)O~~"));
    return;
  }
  auto zones = std::make_shared<ChangeZoneViewController>();
  zones->setResultArray(serversArray_);
  if (auto nav = navigationController()) nav->pushViewController(zones, false);
}

void StudyViewController::deleteBlackView() {
  // The splash stays until the profile (and, after a registration, the task
  // list) has come back; meanwhile the go button takes no second tap.
  if (firstRunEnding_) return;
  getStudentInfoData();
  if (auto t = tabs()) t->setIsShowKMTabbar(false);
  refreshIdentityRow(1000);
  getLevelAndXuefenData();
  getRedPointJsonData();
  getTaskRedPointJsonData();
  getActiveInfo();
  getBestScoreWithNewUser(QStringLiteral("newxasxsasa"));
  store().setObject(QStringLiteral("YES"), QStringLiteral("YESorNo"));
  store().synchronize();
  getDanmu();
}

void StudyViewController::getStudentInfoData() {
  const QString path = RequestSession::userPath();
  if (!signedIn() || path.isNull()) return;
  firstRunEnding_ = true;
  const QString url = apiBase() + path;
  log(url);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        // Only a profile ends the first run: anything else leaves the splash
        // and its go button for another try.
        if (!ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds)) {
          self->firstRunEnding_ = false;
          Alert::showHintMessageView(*self, messageOf(reply, kNetworkFailure));
          return;
        }
        if (self->kongzhi_xinshou_donghua_show) {
          // The splash goes, and the guard with it, when the task list is in.
          self->getIdData();
        } else {
          self->removeBlackView();
          self->profilePagesDone_ = false;
          self->firstRunEnding_ = false;
          store().setObject(QStringLiteral("0"), QStringLiteral("show"));
          store().synchronize();
        }

        // Copied in: a key the reply leaves out keeps its value, a JSON null
        // removes it; the codes are kept as their text.
        UserInfo& info = UserInfo::shareUserInfo();
        using Setter = void (UserInfo::*)(const Value&);
        struct Field {
          const char* key;
          Setter set;
          bool asText;
        };
        const Field fields[] = {
            {"achievement", &UserInfo::setAchievement, true}, {"astype", &UserInfo::setAstype, true},
            {"avatar", &UserInfo::setAvatar, false},           {"birthdate", &UserInfo::setBirthdate, false},
            {"city", &UserInfo::setCity, false},               {"creationdate", &UserInfo::setCreationdate, false},
            {"email", &UserInfo::setEmail, false},             {"gender", &UserInfo::setGender, false},
            {"grade", &UserInfo::setGrade, true},              {"groupid", &UserInfo::setGroupid, true},
            {"mobilenumber", &UserInfo::setMobilenumber, false}, {"modificationdate", &UserInfo::setModificationdate, false},
            {"nceetime", &UserInfo::setNceetime, false},       {"province", &UserInfo::setProvince, false},
            {"qq", &UserInfo::setQq, false},                   {"realname", &UserInfo::setRealname, false},
            {"school", &UserInfo::setSchool, false},           {"serverid", &UserInfo::setServerid, true},
            {"signature", &UserInfo::setSignature, false},     {"teachmaterial", &UserInfo::setTeachmaterial, true},
            {"tendency", &UserInfo::setTendency, true},        {"username", &UserInfo::setUsername, false},
            {"usertype", &UserInfo::setUsertype, true},
        };
        for (const Field& f : fields) {
          const QString key = QString::fromLatin1(f.key);
          if (!reply.contains(key)) continue;
          const Value& v = reply[key];
          Value stored = v;
          if (v.isNothing()) stored = Value();
          else if (f.asText) stored = Value(v.textOr(QString()));
          if (key == QLatin1String("realname") && v.isText() && v.text().isEmpty()) stored = Value(QStringLiteral("没有名字"));
          (info.*f.set)(stored);
        }
        info.saveData();

        const QString name = info.realname().textOr(QString());
        self->nickNameLabel_->setText(name.isEmpty() ? QStringLiteral("没有名字") : name);
        fitLabel(*self->nickNameLabel_, 1000);
        auto head = self->headView_->headImageView();
        if (!info.avatar().textOr(QString()).isEmpty()) {
          HeadView::loadAvatar(*head);
        } else {
          const QString gender = reply["gender"].text();
          head->setImageNamed(gender == QLatin1String("0")   ? QStringLiteral("male_icon")
                              : gender == QLatin1String("1") ? QStringLiteral("female_icon")
                                                             : QStringLiteral("dandan_icon"));
        }
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->firstRunEnding_ = false;
        const Value body = Alert::getDict(response.bodyText());
        log(body["detail"].text());
        log(body["msg"].text());
        if (isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        Alert::showHintMessageView(*self, messageOf(body, kNetworkFailure));
      },
      lifetime());
}
