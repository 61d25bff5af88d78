// StudyViewController, part: the first run's profile pages (grade, arts or science, self-evaluation, sex, friends).
#include "study/StudyViewController.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "study/StudyViewControllerShared.h"

#include <algorithm>

using platform::Value;
using ui::d;

namespace {

// Choice codes of the profile pages, in the order the buttons appear.
struct Choice {
  // tag identifies the button, caption is its text, and code is the value sent to the service.
  int tag;
  const char* caption;
  const char* code;
};
// The tags run from 101 to 105 and map to codes "1" to "5" in button order.
constexpr Choice kPingjia[] = {{101, "酷酷の学神", "1"}, {102, "棒棒の学星", "2"}, {103, "乖乖の学民", "3"},
                               {104, "羞羞の学渣", "4"}, {105, "萌萌の学沫", "5"}};
// The captions repeat in kLove, but each table looks up its own tags, so the two rows never mix.
constexpr Choice kSex[] = {{300, "妹纸", "1"}, {301, "帅锅", "0"}};
constexpr Choice kLove[] = {{400, "妹纸", "1"}, {401, "帅锅", "0"}, {402, "我都要", "2"}};
// These tags double as column indexes: in showWenliView a button's x is d(28) + tag × (d(20) +
// d(168)).
constexpr Choice kWenli[] = {{0, "文科", "1"}, {1, "理科", "2"}, {2, "不确定", "0"}};

// A linear search that returns nullptr when no choice carries the tag; callers then ignore the
// tap.
const Choice* choiceByTag(const Choice* begin, const Choice* end, int tag) {
  for (const Choice* c = begin; c != end; ++c)
    if (c->tag == tag) return c;
  return nullptr;
}

}  // namespace

// ---------------------------------------------------------------- first run: profile pages

namespace {
// Outline colours: one for page titles and questions, one for choice captions.
const QColor kPageOutline = ui::rgb(10, 66, 62);
const QColor kChoiceOutline = ui::rgb(114, 140, 89);
}  // namespace

// Loads the grade list. If at least one grade has an id, the list is stored in UserInfo and the
// grade page is shown; otherwise a failure page with a retry button is shown. Once blueView_ is
// gone, a successful reply is ignored.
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
        // none_of is true on an empty list, so an empty grade list fails just as a list with no
        // usable id does.
        if (std::none_of(entries.begin(), entries.end(), [](const Value& g) { return !g["id"].text().isEmpty(); })) {
          self->showGradeLoadFailure(messageOf(reply, QStringLiteral("年级列表加载失败，请重试")));
          return;
        }
        // The view is shown only now, when there is a grade page to show.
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
        // A forbidden error leads to a new login instead; any other error shows the retry page,
        // but only while the page container still exists.
        if (self->blueView_) self->showGradeLoadFailure(kNetworkFailure);
      },
      lifetime());
}

// Empties the page container and puts the message and a "重新加载" button on it. The retry button
// drops this view and calls getGrades again.
void StudyViewController::showGradeLoadFailure(const QString& message) {
  // The study view was hidden for the pages and the bar is hidden: the
  // student needs a way on from here.
  view()->setHidden(false);
  // The subviews are copied into a vector first, so removing them does not change the list being
  // walked.
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blueView_->subviews())) sub->removeFromSuperview();
  addPageTitle();
  // Kept in a member so that the retry button and selectGradeView can drop it.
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

// The title sits at a fixed top and is returned so that callers can place their question at
// title->bottom().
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

// The Normal image is the unchosen look and the Disabled image the chosen look. Choosing a button
// disables it (see choose), which both shows it as chosen and ignores further taps on it.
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
  // The caption ignores touches so that taps reach the button beneath it.
  label->setUserInteractionEnabled(false);
  button->addSubview(label);
  return button;
}

// Builds the page's bottom button, starting grey and untouchable; makeNextLive turns it on. The
// tag tells nextAction which page is being left. Two captions sit on it, a grey one and a white
// one, and only one is visible at a time.
void StudyViewController::addNextButton(int tag, const QString& caption) {
  const qreal w = d(685), h = d(127);
  nextBt_ = ui::Button::create(QRectF((ui::screenWidth() - w) / 2, d(1100), w, h));
  nextBt_->setImageNamed(QStringLiteral("chang_hui"), ui::ControlState::Normal);
  nextBt_->setImageNamed(QStringLiteral("xiayibu_c"), ui::ControlState::Highlighted);
  nextBt_->setTag(tag);
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // The handler holds the button only weakly, so the button does not own itself through its own
  // handler.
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

// Switches the image, touchability and visible caption together. It does nothing on a page without
// a next button.
void StudyViewController::makeNextLive(bool live) {
  if (!nextBt_) return;
  nextBt_->setUserInteractionEnabled(live);
  nextBt_->setImageNamed(live ? QStringLiteral("xiayibu") : QStringLiteral("chang_hui"), ui::ControlState::Normal);
  nextGrayLab_huang_->setAlpha(live ? 1 : 0);
  nextGrayLab_->setAlpha(live ? 0 : 1);
}

// Keeps one choice per group: the chosen button is disabled, the one held before is re-enabled,
// and previous now points at the chosen one. When previous is already the chosen button, nothing
// is re-enabled.
void StudyViewController::choose(std::shared_ptr<KmButton>& previous, const std::shared_ptr<KmButton>& chosen) {
  chosen->setEnabled(false);
  if (previous && previous != chosen) previous->setEnabled(true);
  previous = chosen;
}

// Empties the container and drops nextBt_ before the builder runs, so each page starts blank and
// makeNextLive cannot reach the old page's button.
void StudyViewController::rebuildPage(void (StudyViewController::*build)()) {
  if (!blueView_) return;
  for (const auto& sub : std::vector<std::shared_ptr<ui::View>>(blueView_->subviews())) sub->removeFromSuperview();
  nextBt_.reset();
  (this->*build)();
}

// Resets every piece of grade-page state, so the page always opens with no grade, no
// arts-or-science choice and no save pending.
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
  // The tag is read back as the index into the stored list.
  const Value entry = UserInfo::shareUserInfo().grades().at(button.tag());
  const QString desc = entry["desc"].isText() ? entry["desc"].text() : QString();
  tmpGradeId_ = entry["id"].text();
  // The tapped button is remembered so that takeGrade or the alert's answer can act on it later.
  clickedButton_ = std::static_pointer_cast<KmButton>(button.shared_from_this());
  // A desc of "astype" opens the arts-or-science popup and takes the grade at once. Any other
  // non-empty desc is shown for confirmation, and the grade is taken only through clickRight. An
  // empty desc takes the grade directly and drops any arts-or-science choice.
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

// Commits tmpGradeId_ and lights the next button. Without a tapped button it changes nothing.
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
  // Confirming a grade drops any arts-or-science choice, so that choice is not saved with this
  // grade.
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

// Builds a dimmed overlay with a popup holding the three kWenli buttons and "确定". previousBtn3_ is
// cleared first and then points at the button whose code matches wenliId_, if there is one.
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
    // Disabled shows the chosen image and is not greyed, in the same way as in choiceButton.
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

// Works like choose, for the popup's buttons, and then maps the tag back to its code.
void StudyViewController::selectWenli(ComButtom& button) {
  auto chosen = std::static_pointer_cast<ComButtom>(button.shared_from_this());
  chosen->setEnabled(false);
  if (previousBtn3_ && previousBtn3_ != chosen) previousBtn3_->setEnabled(true);
  previousBtn3_ = chosen;
  for (const Choice& c : kWenli)
    if (c.tag == button.tag()) wenliId_ = QString::fromLatin1(c.code);
}

// The popup closes only once a choice is held. The choice stays in wenliId_ until
// putJsonDataAboutGrade sends it.
void StudyViewController::quedingAction() {
  if (wenliId_.isEmpty()) {
    Alert::showHintMessageView(*this, QStringLiteral("你还没有选择你是"));
    return;
  }
  clearBgImage();
}

void StudyViewController::clearBgImage() { removeBlackView(); }

// The button's tag selects the page: the grade and self-evaluation pages save first, and the last
// page closes the pages.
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
      // Leaving the last page drops the container and its next button, marks the pages done and
      // calls zhezhaoView.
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

// Sends one profile field with a PUT to the user's path. done runs on a successful reply. refused
// runs on a refused reply or any HTTP error, and straight away, before any request, when signed
// out or without a path.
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
        // refused runs before the forbidden check, so the caller's page is unlocked in either
        // case.
        refused();
        if (isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        Alert::showHintMessageView(*self, messageOf(body, kNetworkFailure));
      },
      lifetime());
}

// Nothing is sent without a grade. saving_ and the disabled next button hold the page until both
// saves report.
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
  // With an arts-or-science choice two saves are pending. If the grade is taken but the choice is
  // refused, the page stays and "下一步" lights again. If both are taken, the grade is stored and the
  // self-evaluation page is built.
  saves->waiting = wenliId_.isEmpty() ? 1 : 2;
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  auto settled = [weakSelf, saves, gradeId](bool taken) {
    auto self = weakSelf.lock();
    if (!self) return;
    if (!taken) saves->refused = true;
    // Each save reports once; only the last report to arrive acts.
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

// Sends the choice alone and ignores the outcome.
void StudyViewController::putJsonDataOfWenliWithAstype(const QString& astype) {
  putProfileField(QStringLiteral("astype"), astype, [] {}, [] {});
}

// rebuildPage has already emptied the container; the self-evaluation state is reset here. The five
// buttons are stacked from the question down, at d(84) + d(25) apart.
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

// A tag outside kPingjia is ignored. Otherwise the button is chosen, "下一步" lights and the code is
// kept for nextAction.
void StudyViewController::selectPingjiaAction(KmButton& button) {
  const Choice* c = choiceByTag(std::begin(kPingjia), std::end(kPingjia), button.tag());
  if (!c) return;
  choose(previousBtn_, std::static_pointer_cast<KmButton>(button.shared_from_this()));
  makeNextLive(true);
  ziwopjId_ = QString::fromLatin1(c->code);
}

// A successful save moves to the last page; a refused one unlocks the page and lights "下一步" for
// another try.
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

// Builds two rows of short buttons. previousBtn_ tracks the sex choice, previousBtn2_ the friends
// choice, and savedTendencyBtn_ the friends choice the service has accepted.
void StudyViewController::selectOtherView() {
  previousBtn_.reset();
  previousBtn2_.reset();
  savedTendencyBtn_.reset();
  sexId_.clear();
  tendency_.clear();
  auto title = addPageTitle();
  auto sexQuestion = addQuestion(title->bottom(), QStringLiteral("你是"));
  std::weak_ptr<StudyViewController> weakSelf = weakSelfAs<StudyViewController>();
  // weakSelf is captured by reference only while the rows are built; each button's handler keeps
  // its own copy. Button i is placed at x = d(41) + i × (d(207) + d(32)).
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
  // The second question sits d(200) below the first, which leaves room for the sex row.
  auto loveQuestion = addQuestion(sexQuestion->bottom() + d(200), QStringLiteral("你希望在知岛课堂认识"));
  row(std::begin(kLove), std::end(kLove), loveQuestion->bottom() + 20, &StudyViewController::selectLoveAction);
  addNextButton(kOtherNextTag, QStringLiteral("完成"));
}

// Every tap on a sex button is saved at once.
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
  // A friends choice is taken only after a sex save has succeeded.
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

// On success the choice is recorded as saved and "完成" lights, but only if it is still the current
// choice. On failure the page returns to the last saved choice.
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
        // "完成" stays lit only if the service holds a choice.
        self->makeNextLive(self->savedTendencyBtn_ != nullptr);
      });
}
