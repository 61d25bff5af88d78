#include "study/ExerciseViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/KeyAnimation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/ServerClient.h"
#include "session/ServiceRequest.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "study/QuestionPageMeasure.h"
#include "study/ResultViewController.h"

#include <QUrl>
#include <algorithm>
#include <limits>

using platform::Value;
using ui::d;

namespace {

const QString kLetters[4] = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};

QString apiUrl(const QString& resource) { return ServiceRequest::api(resource); }

// An id from a reply as one segment of an address: whatever it holds cannot
// reach another resource.
QString pathPart(const QString& id) { return QString::fromLatin1(QUrl::toPercentEncoding(id)); }

// "code" 0 is success; the answer and card services send no "code" at all,
// which counts as success too.
bool replySucceeded(const Value& reply) { return ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds); }

QString messageOf(const Value& reply) {
  const QString msg = reply["msg"].isText() ? reply["msg"].text().trimmed() : QString();
  return msg;
}

void logFailure(const net::HttpError& error, const Value& body) {
  platform::log(QStringLiteral("报错数据:%1 detail:%2 msg:%3")
                    .arg(error.text, body["detail"].textOr(QString()), body["msg"].textOr(QString())));
}

}  // namespace

void ExerciseViewController::setDict(const Value& dict) {
  dict_ = dict;
  ++dictGeneration_;
}

// ---- Building ----

void ExerciseViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  web_height_ = d(66);
  itemsArray_ = Value(Value::List{});
  initBgView();
  initQuerenBt();
}

void ExerciseViewController::initBgView() {
  auto root = view();
  bgImageView_ = ui::ImageView::create(QRectF(0, d(52) + 20, d(750), d(950)));
  bgImageView_->setImageNamed(QStringLiteral("zuotibg"));
  root->addSubview(bgImageView_);

  titleBt_ = ui::Button::create(QRectF(d(285), d(23) + 20, d(180), d(55)));
  titleBt_->setBackgroundImageNamed(QStringLiteral("titlebg"), ui::ControlState::Normal);
  titleBt_->setAdjustsImageWhenHighlighted(false);
  titleLab_ = KMlabel::initWithFrame(titleBt_->bounds(), Qt::white, d(32), true, false, false, 1, QString());
  titleLab_->setColor(QColor(28, 107, 101));
  titleLab_->setFontFloat(2);
  titleBt_->addSubview(titleLab_);
  root->addSubview(titleBt_);

  timerBt_ = ui::Button::create(QRectF(d(604), d(28) + 22, d(120), d(50)));
  timerBt_->setBackgroundImageNamed(QStringLiteral("shijiankuang"), ui::ControlState::Normal);
  timerBt_->setAdjustsImageWhenHighlighted(false);
  root->addSubview(timerBt_);
  timerLab_ = KMlabel::initWithFrame(timerBt_->frame(), Qt::white, d(24), true, false, false, 1, QString());
  timerLab_->setColor(QColor(137, 64, 0));
  timerLab_->setFontFloat(1);
  root->addSubview(timerLab_);

  scrollView_ = ui::ScrollView::create(QRectF(d(30), d(110) + 20, d(690), d(850)));
  scrollView_->setBackgroundColor(Qt::transparent);
  scrollView_->setShowsHorizontalScrollIndicator(false);
  scrollView_->setShowsVerticalScrollIndicator(false);
  scrollView_->setBounces(false);
  root->addSubview(scrollView_);
}

void ExerciseViewController::initQuerenBt() {
  querenBt_ = ui::Button::create(QRectF((ui::screenWidth() - d(447)) / 2, d(1140) + 20, d(447), d(107)));
  querenBt_->setImageNamed(QStringLiteral("ok_clicked"), ui::ControlState::Highlighted);
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  querenBt_->onTouchUpInside([weak] {
    if (auto self = weak.lock()) self->okBtClick();
  });
  setOkEnabled(false);
  view()->addSubview(querenBt_);
}

void ExerciseViewController::setOkEnabled(bool enabled) {
  querenBt_->setImageNamed(enabled ? QStringLiteral("ok_nomal") : QStringLiteral("ok_gray"), ui::ControlState::Normal);
  querenBt_->setAdjustsImageWhenHighlighted(enabled);
  querenBt_->setUserInteractionEnabled(enabled);
}

Value ExerciseViewController::cardRecord(int id) const {
  // Cards are told apart by their "id", whatever the order of the list.
  for (const Value& card : itemsArray_.list()) {
    if (card.isMap() && !card["id"].isNothing() && card["id"].integerValue() == id) return card;
  }
  return Value();
}

void ExerciseViewController::initSelectView() {
  for (auto& bt : daojuButtons_) {
    if (bt) bt->removeFromSuperview();
    bt.reset();
  }
  static const QString grays[4] = {QStringLiteral("right_gray"), QStringLiteral("biao_gray"),
                                   QStringLiteral("xing_gray"), QStringLiteral("error_gray")};
  static const QString lights[2] = {QStringLiteral("right_light"), QStringLiteral("biao_light")};
  static const int kinds[2] = {kAutoCardId, kExtendCardId};
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  for (int j = 0; j < 4; ++j) {
    const QRectF frame(d(160) + j * d(75 + 130.0 / 3), d(1030) + 20, d(75), d(75));
    auto bt = ui::Button::create(frame);
    bt->setImageNamed(grays[j], ui::ControlState::Normal);
    bt->setTag(kCardTagBase + j);
    std::weak_ptr<ui::Button> weakBt = bt;
    bt->onTouchUpInside([weak, weakBt] {
      auto self = weak.lock();
      auto button = weakBt.lock();
      if (self && button) self->daojuBtClick(button);
    });
    auto num = KMlabel::initWithFrame(QRectF(frame.width() - 18, frame.height() - 13, 16, 11), Qt::white, 6, true,
                                      false, false, 1, QString());
    num->setColor(QColor(137, 64, 0));
    num->setFontFloat(1);
    bt->addSubview(num);
    if (j < 2) {
      const Value card = cardRecord(kinds[j]);
      // A card kind the list lacks shows no count, which counts as none.
      if (card.isMap() && !card["icount"].isNothing()) num->setText(QString::number(card["icount"].integerValue()));
      if (card.isMap() && card["status"].text() == QLatin1String("0"))
        bt->setImageNamed(lights[j], ui::ControlState::Normal);
      else
        bt->setUserInteractionEnabled(false);
    } else {
      num->setAlpha(0);
    }
    view()->addSubview(bt);
    daojuButtons_[std::size_t(j)] = bt;
    numLabels_[std::size_t(j)] = num;
  }
}

// ---- Appearance and the session ----

void ExerciseViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  if (auto nav = navigationController()) nav->setInteractivePopGestureEnabled(false);
  // Each record handed over starts once: coming back on screen without a new
  // one (an overlay closed) must not ask the service for question 1 again.
  if (startedGeneration_ == dictGeneration_) return;
  startedGeneration_ = dictGeneration_;
  startSession();
}

void ExerciseViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  stopTimer();
  lastPage_.reset();
  secondRenderer_.reset();
  if (auto alert = alert_.lock()) alert->close();
}

void ExerciseViewController::startSession() {
  secondRenderer_ = ui::WebView::keepRendererStarted(kSecondRenderer, false);
  stopTimer();
  clearQuestion();
  if (auto alert = alert_.lock()) alert->close();
  Alert::hideLoadingView(*this, false);
  cardBusy_ = false;
  sentAnswer_.reset();
  setOkEnabled(false);
  timerLab_->setText(QString());
  timerLab_->setTransform(QTransform());

  dmeid_ = dict_["id"].textOr(QString());
  ecount_ = dict_["ecount"].textOr(QString());
  questionNumber_ = 1;
  showProgress();
  itemsArray_ = dict_["items"].isList() ? dict_["items"] : Value(Value::List{});
  initSelectView();

  const Value& first = dict_["segments"].at(0);
  if (dmeid_.isEmpty() || !isAskable(first)) {
    // The record comes unchecked from the study tab or from study again: a
    // refusal ("code" and "msg") or a session without a question.
    const QString msg = messageOf(dict_);
    endWithMessage(msg.isEmpty() ? QStringLiteral("题目加载失败，请返回后重新开始") : msg);
    return;
  }
  startSegment(first);
}

bool ExerciseViewController::isAskable(const Value& segment) {
  if (!segment.isMap() || segment["id"].textOr(QString()).isEmpty()) return false;
  const Value& exercise = segment["exercise"];
  if (!exercise.isMap()) return false;
  const Value& options = exercise["options"];
  if (!options.isList() || options.size() != 4) return false;
  for (const Value& option : options.list()) {
    if (!option.isMap() || option["id"].textOr(QString()).isEmpty()) return false;
  }
  return true;
}

void ExerciseViewController::startSegment(const Value& segment) {
  segmentid_ = segment["id"].textOr(QString());
  // Read as a 32-bit number, as the service means it.
  limitSecs_ = std::clamp<qint64>(segment["limitSecs"].integerValue(), std::numeric_limits<qint32>::min(),
                                  std::numeric_limits<qint32>::max());
  exerciseDict_ = segment["exercise"];
  clearQuestion();
  timerLab_->setText(QString());
  state_ = State::Loading;
  if (limitSecs_ <= 0) {
    // No time at all: the question times out at once, as at the end of a countdown.
    limitSecs_ = 0;
    state_ = State::Running;
    showTime();
    timeOut();
    return;
  }
  loadUrlToWebView();
}

void ExerciseViewController::clearQuestion() {
  ++questionGeneration_;
  cardBusy_ = false;
  // The pages go with their views: nothing of a done question stays loaded.
  if (scrollView_) {
    for (const auto& v : std::vector<std::shared_ptr<ui::View>>(scrollView_->subviews())) v->removeFromSuperview();
    scrollView_->setContentOffset(QPointF(0, 0));
    scrollView_->setContentSize(QSizeF(0, 0));
  }
  if (webView_) {
    webView_->setDelegate({});
    lastPage_ = webView_;
  }
  webView_.reset();
  for (int i = 0; i < 4; ++i) {
    optionWebViews_[std::size_t(i)].reset();
    letterButtons_[std::size_t(i)].reset();
    tapAreas_[std::size_t(i)].reset();
    optionIds_[std::size_t(i)].clear();
  }
  measured_ = {};
  previousBtn_.reset();
  selectAnswerId_.clear();
}

void ExerciseViewController::showProgress() {
  titleLab_->setText(ecount_.isEmpty() ? QString::number(questionNumber_)
                                       : QStringLiteral("%1/%2").arg(questionNumber_).arg(ecount_));
}

void ExerciseViewController::endWithMessage(const QString& message) {
  state_ = State::Ended;
  stopTimer();
  clearQuestion();
  lastPage_.reset();
  setOkEnabled(false);
  Alert::hideLoadingView(*this, false);
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  auto alert = ui::AlertController::alert(message, [weak](int) {
    if (auto self = weak.lock()) self->backToStudyTab();
  });
  alert->showInView(view());
  alert_ = alert;
}

void ExerciseViewController::backToStudyTab() {
  state_ = State::Ended;
  stopTimer();
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(true);
}

// ---- The pages of a question ----

std::shared_ptr<ui::WebView> ExerciseViewController::makePage(const QRectF& frame, const QString& html,
                                                             int rendererGroup) {
  return QuestionPageMeasure::makePage(
      frame, html, std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)),
      *scrollView_, rendererGroup);
}

void ExerciseViewController::loadUrlToWebView() {
  webView_ = makePage(QRectF(0, 5, scrollView_->frame().width(), web_height_),
                      ToolUtils::getHtmlString(exerciseDict_["content"].textOr(QString())));
  // The four options load at once with the question: a page loaded only
  // once the one above it had been measured would wait for each of them in
  // turn. Options A and C go to the second renderer, so that two threads
  // typeset the five pages (each page with formulas starts MathJax anew). Each page only needs its
  // width to be measured; all are placed one under another once all five
  // are measured (placePage), hidden until then, so the question still
  // shows whole and never jumps.
  for (int i = 0; i < 4; ++i) initxuanxiangViewWithY(webView_->frame().bottom(), i);
  watchPages();
}

void ExerciseViewController::watchPages() {
  // A page engine that never reports a load, or never answers the measuring
  // script, must not hold the question back: after a bounded wait the pages
  // not yet measured keep their first size, and the question and its
  // countdown come.
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  const int generation = questionGeneration_;
  platform::Scheduler::main().after(
      kQuestionWait,
      [weak, generation] {
        auto self = weak.lock();
        if (!self || generation != self->questionGeneration_ || self->state_ != State::Loading) return;
        platform::log(QStringLiteral("题目页面没有按时加载完，按原来的大小放下"));
        std::vector<std::shared_ptr<ui::WebView>> pages{self->webView_};
        for (const auto& option : self->optionWebViews_) pages.push_back(option);
        for (const auto& page : pages)
          if (page) self->placePage(page, QSizeF());
      },
      lifetime());
}

QString ExerciseViewController::withoutLetterPrefix(const QString& content, int index) {
  // Only the option's own letter, and only at its start: "B. 12" -> "12",
  // while a "B. " further on (or another letter's) is part of the text.
  if (index < 0 || index > 3) return content;
  const QString prefix = kLetters[index] + QStringLiteral(". ");
  return content.startsWith(prefix) ? content.mid(prefix.size()) : content;
}

void ExerciseViewController::initxuanxiangViewWithY(qreal y, int tag) {
  if (tag < 0 || tag > 3 || !webView_) return;
  const Value& option = exerciseDict_["options"].at(tag);
  const QString content = withoutLetterPrefix(option["content"].textOr(QString()), tag);
  const QRectF question = webView_->frame();
  optionWebViews_[std::size_t(tag)] =
      makePage(QRectF(question.x() + 40, y, question.width() - 40, web_height_), ToolUtils::getHtmlString(content),
               tag % 2 == 0 ? kSecondRenderer : 0);
  optionIds_[std::size_t(tag)] = option["id"].textOr(QString());

  auto bt = KmButton::create(QRectF(question.x() + 8, y + 3, web_height_, web_height_));
  // The badge fills the button and the letter sits on its middle: drawn as
  // the background, so that the title keeps the whole button to itself.
  bt->setBackgroundImageNamed(QStringLiteral("bt_nomal"), ui::ControlState::Normal);
  bt->setBackgroundImageNamed(QStringLiteral("bt_clicked"), ui::ControlState::Disabled);
  bt->setTitle(kLetters[tag], ui::ControlState::Normal);
  bt->setTitleFont(ui::Font::house(15));
  bt->setHidden(true);
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  std::weak_ptr<KmButton> weakBt = bt;
  bt->onTouchUpInside([weak, weakBt] {
    auto self = weak.lock();
    auto button = weakBt.lock();
    if (self && button) self->clickBt(button);
  });
  scrollView_->addSubview(bt);
  letterButtons_[std::size_t(tag)] = bt;
}

void ExerciseViewController::addTapArea(int index) {
  auto page = optionWebViews_[std::size_t(index)];
  if (!page) return;
  auto area = ui::Button::create(page->frame());
  area->setBackgroundColor(Qt::transparent);
  // Shown with the question: an option nobody can see cannot be chosen.
  area->setHidden(true);
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  area->onTouchUpInside([weak, index] {
    auto self = weak.lock();
    if (!self) return;
    switch (index) {
      case 0: self->clickWebViewA(); break;
      case 1: self->clickWebViewB(); break;
      case 2: self->clickWebViewC(); break;
      default: self->clickWebViewD(); break;
    }
  });
  scrollView_->addSubview(area);
  tapAreas_[std::size_t(index)] = area;
}

void ExerciseViewController::webViewDidFinishLoad(ui::WebView& webView) {
  std::shared_ptr<ui::WebView> page;
  if (webView_.get() == &webView) page = webView_;
  for (const auto& option : optionWebViews_)
    if (option.get() == &webView) page = option;
  if (!page) return;  // a page of a question already gone
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  std::weak_ptr<ui::WebView> weakPage = page;
  const int generation = questionGeneration_;
  QuestionPageMeasure::measure(page, [weak, weakPage, generation](QSizeF size) {
    auto self = weak.lock();
    auto page = weakPage.lock();
    if (!self || !page || generation != self->questionGeneration_) return;
    self->placePage(page, size);
  });
}

void ExerciseViewController::webViewDidFailLoad(ui::WebView& webView, const QString& error) {
  // A page that cannot load keeps its first size, and the question goes on
  // being laid out: the student is never left without a countdown.
  platform::log(QStringLiteral("题目页面加载失败: %1").arg(error));
  std::shared_ptr<ui::WebView> page;
  if (webView_.get() == &webView) page = webView_;
  for (const auto& option : optionWebViews_)
    if (option.get() == &webView) page = option;
  if (page) placePage(page, QSizeF());
}

void ExerciseViewController::placePage(const std::shared_ptr<ui::WebView>& page, QSizeF size) {
  if (state_ != State::Loading) return;
  int index = page == webView_ ? 0 : -1;
  for (int i = 0; i < 4; ++i)
    if (optionWebViews_[std::size_t(i)] == page) index = i + 1;
  // The first answer counts: a page that failed keeps its first size.
  if (index < 0 || measured_[std::size_t(index)]) return;
  measured_[std::size_t(index)] = size;
  lastPage_.reset();  // the engine's process serves this question now
  if (!measured_[0]) return;
  for (int i = 0; i < 4; ++i)
    if (optionWebViews_[std::size_t(i)] && !measured_[std::size_t(i) + 1]) return;
  // All five are measured: each one under the one above it.
  auto sized = [](QRectF frame, QSizeF s) {
    if (s.width() > 0) frame.setWidth(s.width());
    if (s.height() > 0) frame.setHeight(s.height());
    return frame;
  };
  webView_->setFrame(sized(webView_->frame(), measured_[0].value_or(QSizeF())));
  const qreal x = webView_->frame().x();
  qreal y = webView_->frame().bottom();
  for (int i = 0; i < 4; ++i) {
    const auto& option = optionWebViews_[std::size_t(i)];
    if (!option) continue;
    QRectF frame = sized(option->frame(), *measured_[std::size_t(i) + 1]);
    frame.moveTop(y);
    option->setFrame(frame);
    if (const auto& bt = letterButtons_[std::size_t(i)]) bt->setFrame(QRectF(x + 8, y + 3, web_height_, web_height_));
    addTapArea(i);
    y = frame.bottom();
  }
  scrollView_->setContentSize(QSizeF(0, y));
  // The question is placed: the countdown starts now and the question
  // shows a moment later, all at once.
  state_ = State::Running;
  const double delay = ui::screenWidth() > 320 ? 0.6 : 1.0;
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  const int generation = questionGeneration_;
  platform::Scheduler::main().after(
      delay,
      [weak, generation] {
        auto self = weak.lock();
        if (self && generation == self->questionGeneration_) self->showViewInScrollview();
      },
      lifetime());
  startCountdown(platform::RunLoopMode::Common);
}

void ExerciseViewController::showViewInScrollview() {
  for (const auto& v : scrollView_->subviews()) v->setHidden(false);
}

// ---- Choosing and confirming ----

void ExerciseViewController::clickWebViewA() { clickBt(letterButtons_[0]); }
void ExerciseViewController::clickWebViewB() { clickBt(letterButtons_[1]); }
void ExerciseViewController::clickWebViewC() { clickBt(letterButtons_[2]); }
void ExerciseViewController::clickWebViewD() { clickBt(letterButtons_[3]); }

void ExerciseViewController::clickBt(const std::shared_ptr<KmButton>& bt) {
  if (!bt || (state_ != State::Running && state_ != State::Selected)) return;
  int index = -1;
  for (int i = 0; i < 4; ++i)
    if (letterButtons_[std::size_t(i)] == bt) index = i;
  if (index < 0) return;
  bt->setEnabled(false);
  if (previousBtn_ && previousBtn_ != bt) previousBtn_->setEnabled(true);
  previousBtn_ = bt;
  setOkEnabled(true);
  selectAnswerId_ = optionIds_[std::size_t(index)];
  state_ = State::Selected;
}

void ExerciseViewController::okBtClick() {
  if (state_ != State::Selected || selectAnswerId_.isEmpty()) return;
  setOkEnabled(false);
  pauseTimer();
  getJsonData(unitid_, selectAnswerId_);
}

// ---- Time ----

QString ExerciseViewController::timeText(qint64 seconds) {
  seconds = std::max<qint64>(0, seconds);
  const qint64 minutes = seconds / 60;
  const qint64 rest = seconds % 60;
  return rest < 10 ? QStringLiteral("%1:0%2").arg(minutes).arg(rest) : QStringLiteral("%1:%2").arg(minutes).arg(rest);
}

void ExerciseViewController::showTime() { timerLab_->setText(timeText(limitSecs_)); }

void ExerciseViewController::startCountdown(platform::RunLoopMode mode) {
  stopTimer();
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  timer_ = platform::Scheduler::main().scheduleTimer(
      1.0, true,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->daojishi();
      },
      mode, lifetime());
}

void ExerciseViewController::stopTimer() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ExerciseViewController::pauseTimer() {
  if (timer_) timer_->setFireDate(platform::Scheduler::distantFuture());
}

void ExerciseViewController::resumeCountdown() {
  if (timer_ && timer_->isValid())
    timer_->setFireDate(platform::Scheduler::main().now() + 1.0);
  else
    startCountdown(platform::RunLoopMode::Common);
}

void ExerciseViewController::daojishi() {
  if (state_ != State::Running && state_ != State::Selected) return;
  // The countdown never runs below 0.
  if (limitSecs_ > 0) --limitSecs_;
  showTime();
  if (limitSecs_ == 0) timeOut();
}

void ExerciseViewController::timeOut() {
  pauseTimer();
  setOkEnabled(false);
  Alert::showHintMessageView(*this, "超时！未作答。");
  // A choice that was not confirmed does not count.
  getJsonData(unitid_, std::nullopt);
}

void ExerciseViewController::zengjishi() {
  const QStringList parts = timerLab_->text().split(QLatin1Char(':'));
  if (parts.size() != 2) return;
  qint64 minutes = parts[0].toLongLong();
  qint64 seconds = parts[1].toLongLong();
  // One second a tick, until the seconds granted are shown.
  if (addTime_ > 0 && countUpTicks_ < addTime_) {
    ++countUpTicks_;
    if (++seconds >= 60) {
      seconds -= 60;
      ++minutes;
    }
  }
  timerLab_->setText(timeText(minutes * 60 + seconds));
}

// ---- Cards ----

bool ExerciseViewController::cardRowLive() const {
  return (state_ == State::Running || state_ == State::Selected) && !cardBusy_;
}

void ExerciseViewController::daojuBtClick(const std::shared_ptr<ui::Button>& bt) {
  if (!bt) return;
  const int position = bt->tag() - kCardTagBase;
  if (position != 0 && position != 1) return;
  // The row answers only while a question runs, and one card at a time.
  if (!cardRowLive()) return;
  if (numLabels_[std::size_t(position)]->text().toLongLong() <= 0) {
    Alert::showHintMessageView(*this, position == 0 ? "你现在没有【自动答对卡】" : "你现在没有【延长时间卡】");
    return;
  }
  if (position == 0) {
    setOkEnabled(false);
    pauseTimer();
    useDaojuJsonData(QString::number(kAutoCardId));
  } else {
    useDaojuJsonData(QString::number(kExtendCardId));
  }
}

void ExerciseViewController::useDaojuJsonData(const QString& cardId) {
  cardBusy_ = true;
  const int card = cardId.toInt();
  const int generation = questionGeneration_;
  const QString url = apiUrl(QStringLiteral("/users/dmes/%1/items/%2").arg(pathPart(dmeid_), pathPart(cardId)));
  const Value body = Value::Map{{QStringLiteral("objid"), segmentid_}};
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  ServerClient::manager()->post(
      url, body,
      [weak, generation, card](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        const Value reply = Alert::getDict(response.bodyText());
        if (!replySucceeded(reply)) {
          const QString msg = messageOf(reply);
          self->cardFailed(generation, card, msg.isEmpty() ? QStringLiteral("道具卡使用失败，请稍后再试") : msg);
          return;
        }
        self->cardReply(reply, generation, card);
      },
      [weak, generation, card](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self) return;
        const Value body = Alert::getDict(response.bodyText());
        logFailure(error, body);
        if (ServiceRequest::isForbidden(error)) {
          self->cardBusy_ = false;
          Alert::reLogin(*self);
          return;
        }
        const QString msg = messageOf(body);
        self->cardFailed(generation, card,
                         msg.isEmpty() ? QStringLiteral("道具卡使用失败，请检查网络后再试") : msg);
      },
      lifetime());
}

void ExerciseViewController::cardReply(const Value& reply, int generation, int cardId) {
  // The count is the student's, whatever became of the question since.
  const Value& item = reply["item"];
  if (item.isMap() && !item["icount"].isNothing()) {
    const qint64 id = item["id"].integerValue();
    const QString count = QString::number(item["icount"].integerValue());
    if (id == kExtendCardId) numLabels_[1]->setText(count);
    if (id == kAutoCardId) numLabels_[0]->setText(count);
  }
  // A reply for a question that is no longer asked changes nothing else.
  if (generation != questionGeneration_ || (state_ != State::Running && state_ != State::Selected)) return;
  const Value& delay = reply["delay"];
  const Value& autoAnswer = reply["autoAnswer"];
  // The count-up of extra time keeps the row busy until it is over.
  if (delay.isMap()) applyDelay(delay["seconds"].integerValue());
  if (autoAnswer.isMap()) {
    applyAutoAnswer(autoAnswer["correctAnswer"]);
    return;
  }
  if (!delay.isMap()) cardBusy_ = false;
  if (cardId == kAutoCardId) {
    // The card did not answer: the question goes on as before.
    if (!delay.isMap()) resumeCountdown();
    setOkEnabled(!selectAnswerId_.isEmpty());
    const QString msg = messageOf(reply);
    Alert::showHintMessageView(*this, msg.isEmpty() ? QStringLiteral("道具卡使用失败，请稍后再试") : msg);
  }
}

void ExerciseViewController::cardFailed(int generation, int cardId, const QString& message) {
  if (generation != questionGeneration_ || (state_ != State::Running && state_ != State::Selected)) return;
  cardBusy_ = false;
  if (cardId == kAutoCardId) {
    resumeCountdown();
    setOkEnabled(!selectAnswerId_.isEmpty());
  }
  Alert::showHintMessageView(*this, message);
}

void ExerciseViewController::applyDelay(qint64 seconds) {
  addTime_ = seconds;
  countUpTicks_ = 0;
  stopTimer();
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  timer_ = platform::Scheduler::main().scheduleTimer(
      0.01, true,
      [weak](platform::Timer&) {
        if (auto self = weak.lock()) self->zengjishi();
      },
      platform::RunLoopMode::Common, lifetime());
  const double duration = double(std::max<qint64>(0, addTime_)) * 0.005;
  const int generation = questionGeneration_;
  auto label = timerLab_;
  ui::animate(
      duration, [label] { label->setTransform(QTransform::fromScale(2.5, 2.5)); },
      [weak, label, duration, generation, seconds](bool) {
        ui::animate(
            duration, [label] { label->setTransform(QTransform::fromScale(1, 1)); },
            [weak, generation, seconds](bool) {
              auto self = weak.lock();
              if (!self || generation != self->questionGeneration_) return;
              if (self->state_ != State::Running && self->state_ != State::Selected) return;
              self->stopTimer();
              self->cardBusy_ = false;
              self->limitSecs_ = std::max<qint64>(0, self->limitSecs_ + seconds - 1);
              if (self->limitSecs_ == 0) {
                self->showTime();
                self->timeOut();
                return;
              }
              // Unlike a question's first countdown, this one stands still
              // while the student drags the page.
              self->startCountdown(platform::RunLoopMode::Default);
            });
      });
}

void ExerciseViewController::applyAutoAnswer(const Value& correctAnswer) {
  state_ = State::Answering;
  setOkEnabled(false);
  pauseTimer();
  int right = -1;
  if (!correctAnswer.isNothing()) {
    for (int i = 0; i < 4 && right < 0; ++i) {
      const QString& id = optionIds_[std::size_t(i)];
      if (!id.isEmpty() && Value(id).integerValue() == correctAnswer.integerValue() &&
          letterButtons_[std::size_t(i)])
        right = i;
    }
  }
  if (right >= 0) {
    for (int i = 0; i < 4; ++i)
      if (i != right && letterButtons_[std::size_t(i)]) letterButtons_[std::size_t(i)]->setEnabled(true);
    auto bt = letterButtons_[std::size_t(right)];
    bt->setBackgroundImageNamed(QStringLiteral("bt_clicked"), ui::ControlState::Normal);
    earthquake(bt);
  }
  previousBtn_.reset();
  selectAnswerId_.clear();
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  const int generation = questionGeneration_;
  platform::Scheduler::main().after(
      0.5,
      [weak, generation] {
        auto self = weak.lock();
        if (!self || generation != self->questionGeneration_ || self->state_ != State::Answering) return;
        self->getJsonData(self->unitid_, QStringLiteral("-1"));
      },
      lifetime());
}

void ExerciseViewController::earthquake(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  QRectF frame = view->frame();
  frame.translate(4, 0);
  view->setFrame(frame);
  ui::KeyAnimation shake;
  shake.property = ui::KeyAnimation::Property::Position;
  shake.to = QPointF(view->center().x() - 8, view->center().y());
  shake.duration = 0.07;
  shake.repeatCount = 10;
  shake.autoreverses = true;
  view->addAnimation(QStringLiteral("earthquake"), shake);
}

// ---- Answers ----

void ExerciseViewController::getJsonData(const QString& unitid, const std::optional<QString>& selectAnswerId) {
  Q_UNUSED(unitid);
  state_ = State::Submitting;
  // Only a send after "重新提交" may find its answer recorded already.
  const bool resend = resendNext_;
  resendNext_ = false;
  sentAnswer_ = selectAnswerId;
  stopTimer();
  timerLab_->setText(QString());
  // The question goes at once, before the reply.
  clearQuestion();
  Alert::showLoadingView(*this, QStringLiteral("提交答案中"));

  Value body = Value::Map{{QStringLiteral("finish"), QStringLiteral("1")}};
  if (selectAnswerId) body.set(QStringLiteral("userAnswers"), *selectAnswerId);
  // The same text for every answer, as the service expects it.
  body.set(QStringLiteral("learningTime"), QStringLiteral("60.1"));
  body.set(QStringLiteral("reqNextSegment"), QStringLiteral("1"));
  const QString url = apiUrl(QStringLiteral("/users/dmes/%1/segments/%2").arg(pathPart(dmeid_), pathPart(segmentid_)));
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  ServerClient::manager()->put(
      url, body,
      [weak, resend](const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self || self->state_ != State::Submitting) return;
        const Value reply = Alert::getDict(response.bodyText());
        if (!replySucceeded(reply)) {
          net::HttpError error;
          error.text = QStringLiteral("unsuccessful reply");
          error.status = response.status;
          self->answerFailed(error, reply, resend);
          return;
        }
        self->answerReply(reply);
      },
      [weak, resend](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weak.lock();
        if (!self || self->state_ != State::Submitting) return;
        const Value body = Alert::getDict(response.bodyText());
        logFailure(error, body);
        self->answerFailed(error, body, resend);
      },
      lifetime());
}

void ExerciseViewController::answerReply(const Value& reply) {
  Alert::hideLoadingView(*this, true);
  sentAnswer_.reset();
  const Value& next = reply["nextSegment"];
  if (!next.isMap()) {
    pushResult();
    return;
  }
  if (!isAskable(next)) {
    endWithMessage(QStringLiteral("下一题加载失败，请返回后重新开始"));
    return;
  }
  // A next question without its session id stays in this session.
  const QString session = next["dmeid"].textOr(QString());
  if (!session.isEmpty()) dmeid_ = session;
  ++questionNumber_;
  showProgress();
  startSegment(next);
}

void ExerciseViewController::answerFailed(const net::HttpError& error, const Value& body, bool resend) {
  Alert::hideLoadingView(*this, true);
  if (ServiceRequest::isForbidden(error)) {
    state_ = State::Ended;
    Alert::reLogin(*this);
    return;
  }
  // A conflict after "重新提交" means an earlier try reached the service. On a
  // first send nothing was sent before: it is a refusal like any other, and
  // the student chooses between sending again and leaving.
  if (error.status == 409 && resend) {
    answerRecordedAlready(body);
    return;
  }
  const QString msg = messageOf(body);
  offerResend(msg.isEmpty() ? QStringLiteral("答案没有提交成功，请检查网络后重新提交。") : msg);
}

void ExerciseViewController::answerRecordedAlready(const Value& body) {
  // The service has this answer already (an earlier try reached it): go on
  // with the question it names, or end the session; never send it again.
  sentAnswer_.reset();
  const Value& next = body["nextSegment"];
  if (next.isMap()) {
    answerReply(body);
    return;
  }
  pushResult();
}

void ExerciseViewController::offerResend(const QString& message) {
  state_ = State::Failed;
  std::weak_ptr<ExerciseViewController> weak = weakSelfAs<ExerciseViewController>();
  auto alert = std::make_shared<ui::AlertController>(
      ui::AlertController::Style::Alert, QStringLiteral("提交失败"), message, QStringLiteral("退出练习"), QString(),
      QStringList{QStringLiteral("重新提交")}, [weak](int index) {
        auto self = weak.lock();
        if (!self || self->state_ != State::Failed) return;
        if (index == 1) {
          self->resendNext_ = true;
          self->getJsonData(self->unitid_, self->sentAnswer_);
        } else
          self->backToStudyTab();
      });
  alert->showInView(view());
  alert_ = alert;
}

void ExerciseViewController::pushResult() {
  state_ = State::Ended;
  stopTimer();
  lastPage_.reset();
  secondRenderer_.reset();
  Alert::hideLoadingView(*this, true);
  auto nav = navigationController();
  if (!nav) return;
  auto result = std::make_shared<ResultViewController>();
  result->setDmeid(dmeid_);
  result->setUnitid(unitid_);
  nav->pushViewController(result, true);
}
