// ResultViewController, main part: the summary, its rows and stars, its requests; see also ResultViewController*.cpp.
#include "study/ResultViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "rewards/RankViewController.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/AppDelegate.h"
#include "study/ExerciseViewController.h"
#include "study/ResultViewControllerShared.h"
#include "study/ReviewRequest.h"

#include <algorithm>

using platform::Value;
using ui::d;

namespace {

// Between the rows' scroll view and the buttons below it, and below the last
// row in its content.
constexpr qreal kRowsGap = 10;

// The scroll cue's bar: its width and its distance from the screen's right edge.
constexpr qreal kCueWidth = 5;
constexpr qreal kCueInset = 4;

// The text of a reply's "msg" when it is a non-empty text or number.
QString resultMessageOf(const Value& reply) { return ReviewRequest::messageOr(reply["msg"], QString()); }

// A reply that says the request went through: an object whose "code", when
// there is one, is 0 (the service may send none with a success).
bool succeeded(const Value& reply) { return ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds); }

std::shared_ptr<ui::Label> plainLabel(const QRectF& frame, qreal fontSize, const QColor& color,
                                      ui::TextAlignment alignment = ui::TextAlignment::Left) {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::house(fontSize));
  label->setTextColor(color);
  label->setBackgroundColor(ui::clearColor());
  label->setTextAlignment(alignment);
  return label;
}

std::vector<ui::Image> frames(const QString& prefix, int count) {
  std::vector<ui::Image> out;
  out.reserve(count);
  for (int i = 0; i < count; ++i) out.push_back(ui::Image::named(prefix + QString::number(i)));
  return out;
}

}  // namespace

ResultViewController::~ResultViewController() {
  if (timer_) timer_->invalidate();
}

QString ResultViewController::chestName(const Value& t) {
  switch (t.isNothing() ? 0 : t.integerValue()) {
    case 0: return QStringLiteral("随机宝箱");
    case 1: return QStringLiteral("超大宝箱");
    case 2: return QStringLiteral("大型宝箱");
    case 3: return QStringLiteral("中型宝箱");
    case 4: return QStringLiteral("小破宝箱");
    default: return QString();
  }
}

// ---------------------------------------------------------------- view load

void ResultViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  appDelegate_ = AppDelegate::shared();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // Loaded before the reply arrives, so that the stars start at once.
  leftArray_ = frames(QStringLiteral("start_l_0000"), 24);
  centerArray_ = frames(QStringLiteral("start_m_0000"), 27);
  rightArray_ = frames(QStringLiteral("start_r_0000"), 23);

  const qreal h = ui::screenHeight();
  auto makeButton = [&](qreal x, const QString& image, int tag) {
    auto button = ui::Button::create(QRectF(d(x), h - d(300), d(322), d(110)));
    button->setImageNamed(image, ui::ControlState::Normal);
    button->setImageNamed(image + QStringLiteral("_c"), ui::ControlState::Highlighted);
    button->setAdjustsImageWhenHighlighted(false);
    button->setTag(tag);
    button->setAlpha(0);
    std::weak_ptr<ui::Button> weakButton = button;
    button->onTouchUpInside([weakSelf, weakButton] {
      auto self = weakSelf.lock();
      auto b = weakButton.lock();
      if (self && b) self->click(*b);
    });
    view()->addSubview(button);
    return button;
  };
  lookResultBt_ = makeButton(31, QStringLiteral("chakan"), kLookResultTag);
  studyAgainBt_ = makeButton(750 - 31 - 322, QStringLiteral("zailai"), kStudyAgainTag);

  putJsonData();
}

void ResultViewController::viewWillAppear(bool animated) {
  BaseViewController::viewWillAppear(animated);
  // The guide's pulse stops while the screen is away; it pulses again on return.
  if (whiteView_ && !timer_) startPulse();
}

void ResultViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  stopPulse();
}

// ---------------------------------------------------------------- actions

void ResultViewController::click(ui::Button& sender) {
  if (sender.tag() == kLookResultTag)
    getResultData();
  else
    getStudyDict(unitid_);
}

void ResultViewController::lookRank() { getJsonData(); }

void ResultViewController::back() {
  if (auto nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

// ---------------------------------------------------------------- finish

void ResultViewController::putJsonData() {
  if (finishRunning_ || !dict_.isAbsent()) return;
  finishRunning_ = true;
  if (failureLabel_) failureLabel_->setHidden(true);
  if (retryButton_) retryButton_->setHidden(true);
  const QString url = ReviewRequest::api(QStringLiteral("/users/dmes/%1/v2").arg(ToolUtils::encodingUTF8(dmeid_)));
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ServerClient::manager()->put(
      url, Value(Value::Map{{QStringLiteral("finish"), Value("1")}}),
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->finishRunning_ = false;
        const Value reply = Alert::getDict(response.bodyText());
        platform::log(QStringLiteral("获取到的数据为：%1").arg(QString::fromUtf8(reply.toJson())));
        // A refusal carried in a success reply is no result to draw.
        if (!succeeded(reply)) {
          self->showFinishFailure(resultMessageOf(reply));
          return;
        }
        self->dict_ = reply;
        self->drawReply();
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->finishRunning_ = false;
        ReviewRequest::logFailure(error, response);
        self->showFinishFailure(resultMessageOf(Alert::getDict(response.bodyText())));
      },
      lifetime());
}

// The session is not finished: say so, and let the student try again (or
// leave with the back button).
void ResultViewController::showFinishFailure(const QString& message) {
  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  if (!failureLabel_) {
    failureLabel_ = plainLabel(QRectF(d(60), h / 2 - d(200), w - d(120), d(160)), d(32), ui::white(),
                               ui::TextAlignment::Center);
    failureLabel_->setNumberOfLines(0);
    view()->addSubview(failureLabel_);
    retryButton_ = ComButtom::initWithFrame(QRectF((w - d(322)) / 2, h / 2, d(322), d(96)), QString(), QString(),
                                            QStringLiteral("kit_1"), QStringLiteral("kit_click_1"),
                                            QStringLiteral("重新结算"), d(34), true, false, ui::white(),
                                            ui::rgb(164, 105, 42));
    std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
    retryButton_->onTouchUpInside([weakSelf] {
      if (auto self = weakSelf.lock()) self->putJsonData();
    });
    view()->addSubview(retryButton_);
  }
  failureLabel_->setText(message.isEmpty() ? QStringLiteral("成绩提交失败，请检查网络后重试") : message);
  failureLabel_->setHidden(false);
  retryButton_->setHidden(false);
}

void ResultViewController::drawReply() {
  const qreal w = ui::screenWidth();
  const Value& segments = dict_["segments"];

  long long right = 0;
  for (const Value& segment : segments.list())
    if (segment["userCorrect"].text() == QLatin1String("1")) ++right;
  platform::log(QStringLiteral("答对提的个数:%1").arg(right));

  plate_ = ui::ImageView::create(QRectF((w - d(498)) / 2, d(158), d(498), d(166)));
  plate_->setImageNamed(QStringLiteral("home_0star"));
  view()->addSubview(plate_);

  // One position per right answer, for no more than three.
  struct StarPlace {
    QRectF frame;
    const std::vector<ui::Image>* frames;
    std::shared_ptr<ui::ImageView>* animation;
    std::shared_ptr<ui::ImageView>* still;
  };
  const StarPlace places[] = {
      {QRectF(d(68), d(150), d(236), d(194)), &leftArray_, &leftImage_, &firstStar_},
      {QRectF(d(250), d(119), d(247), d(214)), &centerArray_, &centerImage_, &secondStar_},
      {QRectF(d(450), d(150), d(236), d(194)), &rightArray_, &rightImage_, &thirdStar_},
  };
  for (long long i = 0; i < std::min<long long>(right, 3); ++i) {
    const StarPlace& p = places[i];
    *p.animation = ui::ImageView::create(p.frame);
    (*p.animation)->setAnimationImages(*p.frames);
    (*p.animation)->setAnimationDuration(kStarSeconds);
    (*p.animation)->setAnimationRepeatCount(1);
    view()->addSubview(*p.animation);
    *p.still = ui::ImageView::create(p.frame);
    (*p.still)->setImage(p.frames->back());
    (*p.still)->setHidden(true);
    // The third still star comes on the screen only at the end of the chain.
    if (i < 2) view()->addSubview(*p.still);
  }
  startStars();

  // The service decides how many questions a session has: the rows, the
  // chest row and the rank row scroll between the plate and the two buttons,
  // so that none of them ever lies over a button. Up to the three rows of a
  // usual session everything fits and stands where it always stood.
  rowsView_ = ui::ScrollView::create(QRectF(0, plate_->bottom(), w, 0));
  rowsView_->setBackgroundColor(ui::clearColor());
  rowsView_->setShowsHorizontalScrollIndicator(false);
  view()->addSubview(rowsView_);
  buildMoreCue();

  buildRows(segments);

  const bool hasChest = dict_["chests"].isMap();
  // The first rule line leaves room for the chest row when there is one.
  const qreal lineY = rowsBottom() + 30 + (hasChest ? d(80) + 30 : 0);
  xian1_ = ui::ImageView::create(QRectF(d(27), lineY, d(696), 1.5));
  xian1_->setImageNamed(QStringLiteral("xian"));
  rowsView_->addSubview(xian1_);
  xian2_ = ui::ImageView::create(QRectF(d(27), lineY + d(122), d(696), 1.5));
  xian2_->setImageNamed(QStringLiteral("xian"));
  rowsView_->addSubview(xian2_);
  buildRankRow(lineY);

  lookResultBt_->setAlpha(1);
  studyAgainBt_->setAlpha(1);
  const Value& ranks = dict_["ranks"];
  curRankString_ = ranks["curRank"].integerValue();
  upRankString_ = ranks["upRank"].integerValue();

  fitRowsView();

  if (hasChest) {
    buildChestRow(rowsBottom() + 20);
    chests_ = dict_["chests"];
    higtSomeView(true);
    chestsBoxAnimation();
  } else {
    shengjiAnmation();
  }
}

// In the rows' content, which starts at the plate's bottom.
qreal ResultViewController::rowsBottom() const {
  if (lastSelectAnswerButton_) return lastSelectAnswerButton_->bottom();
  return 0;
}

void ResultViewController::fitRowsView() {
  if (!rowsView_ || !lookResultBt_) return;
  const qreal w = ui::screenWidth();
  const qreal top = rowsView_->top();
  rowsView_->setFrame(QRectF(0, top, w, std::max<qreal>(0, lookResultBt_->top() - kRowsGap - top)));
  // The content ends with the last thing shown: the rank row, or the chest
  // row or last question row when the rank row is hidden.
  qreal bottom = rowsBottom();
  if (baoxiangType_ && baoxiangType_->alpha() > 0) bottom = std::max(bottom, baoxiangType_->bottom());
  if (xian2_ && xian2_->alpha() > 0) bottom = std::max(bottom, xian2_->bottom());
  rowsView_->setContentSize(QSizeF(w, bottom + kRowsGap));
  const qreal maxOffset = std::max<qreal>(0, rowsView_->contentSize().height() - rowsView_->diy_height());
  if (rowsView_->contentOffset().y() > maxOffset) rowsView_->setContentOffset(QPointF(0, maxOffset));

  placeMoreCue();
}

// The cue shows while something lies below the area's bottom at the current
// offset, and hides while the content's end (the last row) is in view. Its
// bar is the share of the rows the area shows, placed along the track as far
// as the rows are scrolled. It is recomputed on every scroll, so scrolling
// back up brings it back.
void ResultViewController::placeMoreCue() {
  if (!moreCue_ || !rowsView_) return;
  const qreal shown = rowsView_->diy_height();
  const qreal content = rowsView_->contentSize().height();
  const qreal end = content - kRowsGap;
  const qreal offset = rowsView_->contentOffset().y();
  const bool more = end > offset + shown + 0.5;
  moreCue_->setHidden(!more);
  if (!more) return;
  const qreal w = ui::screenWidth();
  moreCue_->setFrame(QRectF(w - kCueInset - kCueWidth, rowsView_->top() + 4, kCueWidth, std::max<qreal>(0, shown - 8)));
  const qreal track = moreCue_->diy_height();
  const qreal length = track * shown / content;
  // A bounce past either end keeps the bar at that end of its track.
  const qreal travel = std::clamp<qreal>(offset / (content - shown), 0, 1);
  moreCueThumb_->setFrame(QRectF(0, (track - length) * travel, kCueWidth, length));
}

// More rows than the area shows (a session of five or ten questions) put the
// rank row, the student's way to the rank board, below the fold, with
// nothing else to say that the rows scroll. A scroll indicator says it: a
// faint track along the rows' right edge with the share shown as a light
// bar that follows the offset, like the phone's own indicator but shown for
// as long as something lies below (the phone's flashes for a moment only,
// and a student who missed it, or scrolled a little and saw the rows end on
// a blank band, would never find the board). The rows keep their places; up
// to three rows everything fits and the cue never shows.
void ResultViewController::buildMoreCue() {
  moreCue_ = ui::View::create();
  moreCue_->setBackgroundColor(ui::white(0.3));
  moreCue_->setCornerRadius(kCueWidth / 2);
  moreCue_->setUserInteractionEnabled(false);
  moreCue_->setHidden(true);
  moreCueThumb_ = ui::View::create();
  moreCueThumb_->setBackgroundColor(ui::white(0.85));
  moreCueThumb_->setCornerRadius(kCueWidth / 2);
  moreCue_->addSubview(moreCueThumb_);
  view()->addSubview(moreCue_);
  rowsView_->setDelegate(std::static_pointer_cast<ui::ScrollViewDelegate>(sharedSelfAs<ResultViewController>()));
}

void ResultViewController::buildRows(const Value& segments) {
  int i = 0;
  for (const Value& segment : segments.list()) {
    const bool right = segment["userCorrect"].text() == QLatin1String("1");
    const qreal y = 15 + i * (d(80) + 15);
    auto number = ComButtom::initWithFrame(QRectF(d(170), y, d(80), d(80)), QString(), QString(),
                                           right ? QStringLiteral("lv") : QStringLiteral("hong"), QString(),
                                           QString::number(i + 1), d(36), true, false, ui::white(),
                                           ui::clearColor());
    number->setAdjustsImageWhenHighlighted(false);
    rowsView_->addSubview(number);
    rowButtons_.push_back(number);

    auto word = plainLabel(QRectF(number->right() + 10, y, d(180), d(80)), d(36), ui::white());
    word->setText(right ? QStringLiteral("正确  学分") : QStringLiteral("错误  学分"));
    rowsView_->addSubview(word);
    auto exp = plainLabel(QRectF(word->right() + 10, y, d(150), d(80)), d(36), figureColor());
    exp->setText(plus(segment["exp"]));
    rowsView_->addSubview(exp);
    lastSelectAnswerButton_ = number;
    ++i;
  }
}

void ResultViewController::buildRankRow(qreal y) {
  const Value& ranks = dict_["ranks"];
  auto figure = [&ranks](const char* key) { return ranks.isMap() ? ranks[key].textOr(QString()) : QString(); };

  currentRankKey_ = plainLabel(QRectF(d(27), y, d(160), d(122)), d(36), ui::white());
  currentRankKey_->setText(QStringLiteral("当前排名:"));
  rowsView_->addSubview(currentRankKey_);
  currentRankValue_ = plainLabel(QRectF(currentRankKey_->right(), y, d(200), d(122)), d(40), figureColor());
  currentRankValue_->setText(figure("curRank"));
  rowsView_->addSubview(currentRankValue_);

  rankUpKey_ = plainLabel(QRectF(d(375), y, d(160), d(122)), d(36), ui::white());
  rankUpKey_->setText(QStringLiteral("排名上升:"));
  rowsView_->addSubview(rankUpKey_);
  rankUpValue_ = plainLabel(QRectF(rankUpKey_->right(), y, d(200), d(122)), d(40), figureColor());
  rankUpValue_->setText(figure("upRank"));
  rowsView_->addSubview(rankUpValue_);

  RankButton_ = ui::Button::create(QRectF(d(27), y, d(696), d(122)));
  RankButton_->setBackgroundColor(ui::clearColor());
  RankButton_->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
  RankButton_->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
  RankButton_->setImageEdgeInsets(ui::EdgeInsets(0, d(650), 0, 0));
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  RankButton_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->lookRank();
  });
  rowsView_->addSubview(RankButton_);
}

void ResultViewController::buildChestRow(qreal y) {
  const Value& chests = dict_["chests"];
  baoxiangType_ = plainLabel(QRectF(d(195), y, d(285), d(80)), d(36), ui::white());
  baoxiangValue_ = plainLabel(QRectF(baoxiangType_->right(), y, d(220), d(80)), d(36), figureColor());

  // Applied in this order; a later rule that applies replaces what an
  // earlier one set (so stamina wins over coins here, unlike the caption of
  // the opened chest).
  QString word, amount;
  if (chests["exp"].doubleValue() >= 1) {
    word = QStringLiteral("学分");
    amount = plus(chests["exp"]);
  }
  if (chests["points"].doubleValue() > 0) {
    word = QStringLiteral("金币");
    amount = plus(chests["points"]);
  }
  if (hasItems(chests)) {
    word = QString();
    amount = firstItem(chests)["name"].textOr(QString());
    baoxiangType_->setTextAlignment(ui::TextAlignment::Center);
  }
  if (chests["hp"].doubleValue() >= 1) {
    word = QStringLiteral("体力");
    amount = plus(chests["hp"]);
  }
  baoxiangType_->setText(QStringLiteral("%1  %2").arg(chestName(chests["t"]), word));
  baoxiangValue_->setText(amount);
  baoxiangType_->setAlpha(0);
  baoxiangValue_->setAlpha(0);
  rowsView_->addSubview(baoxiangType_);
  rowsView_->addSubview(baoxiangValue_);
}

void ResultViewController::higtSomeView(bool overlay) {
  const qreal h = ui::screenHeight();
  const std::shared_ptr<ui::View> rankViews[] = {xian1_,     xian2_,       currentRankKey_, rankUpKey_,
                                                 currentRankValue_, rankUpValue_, RankButton_};
  const qreal alpha = overlay ? 0 : 1;
  for (const auto& v : rankViews)
    if (v) v->setAlpha(alpha);
  if (baoxiangType_) baoxiangType_->setAlpha(alpha);
  if (baoxiangValue_) baoxiangValue_->setAlpha(alpha);
  const qreal y = overlay ? h - d(500) : h - d(260);
  if (lookResultBt_) lookResultBt_->setDiy_y(y);
  if (studyAgainBt_) studyAgainBt_->setDiy_y(y);
  const bool rankShown = !(curRankString_ == 0 && upRankString_ == 0);
  if (!overlay && !rankShown)
    for (const auto& v : rankViews)
      if (v) v->setAlpha(0);
  fitRowsView();
  // What the rank row shows in the final layout, as the student reads it.
  if (!overlay && currentRankValue_ && rankUpValue_) {
    platform::log(rankShown ? QStringLiteral("排名行：当前排名:%1  排名上升:%2")
                                  .arg(currentRankValue_->text(), rankUpValue_->text())
                            : QStringLiteral("排名行：不显示（当前排名与排名上升都是0）"));
  }
}

// ---------------------------------------------------------------- stars

double ResultViewController::playStar(const std::shared_ptr<ui::ImageView>& view, const std::vector<ui::Image>&) {
  if (!view) return 0;
  view->startAnimating();
  return view->animationDuration();
}

void ResultViewController::startStars() {
  const double duration = playStar(leftImage_, leftArray_);
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  platform::Scheduler::main().after(
      duration,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->chuliCenterImage();
      },
      lifetime());
}

void ResultViewController::keepOverlaysInFront() {
  if (whiteView_ && whiteView_->superview()) view()->bringSubviewToFront(whiteView_);
  if (blackView_ && blackView_->superview()) view()->bringSubviewToFront(blackView_);
}

void ResultViewController::chuliCenterImage() {
  keepOverlaysInFront();
  if (firstStar_) firstStar_->setHidden(false);
  Alert::releaseView(leftImage_);
  const double duration = playStar(centerImage_, centerArray_);
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  platform::Scheduler::main().after(
      duration,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->chuliRightImage();
      },
      lifetime());
}

void ResultViewController::chuliRightImage() {
  keepOverlaysInFront();
  if (secondStar_) secondStar_->setHidden(false);
  Alert::releaseView(centerImage_);
  const double duration = playStar(rightImage_, rightArray_);
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  platform::Scheduler::main().after(
      duration,
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->afterRightImage();
      },
      lifetime());
}

void ResultViewController::afterRightImage() {
  if (thirdStar_) {
    view()->addSubview(thirdStar_);
    thirdStar_->setHidden(false);
  }
  Alert::releaseView(rightImage_);
  keepOverlaysInFront();
}

// ---------------------------------------------------------------- requests

void ResultViewController::getResultData() {
  if (actionRunning_) return;
  actionRunning_ = true;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ReviewRequest::open(shared_from_this(), dmeid_, false, [weakSelf] {
    if (auto self = weakSelf.lock()) self->actionRunning_ = false;
  });
}

void ResultViewController::getStudyDict(const QString& unitid) {
  if (actionRunning_) return;
  actionRunning_ = true;
  Alert::showLoadingView(*this, QStringLiteral("取题中..."));

  Value params(Value::Map{{QStringLiteral("id"), Value(unitid)}});
  const QString signature = ServerClient::signWith(params, QStringLiteral("dmes"));
  QString query;
  Value body;
  if (unitid == QLatin1String("-1")) {
    query = QStringLiteral("?signature=%1").arg(signature);
    body = Value::Map{{QStringLiteral("unitid"), Value("-1")}, {QStringLiteral("signature"), Value(signature)}};
  } else {
    query = QStringLiteral("?unitid=%1&signature=%2").arg(ToolUtils::encodingUTF8(unitid), signature);
    body = Value::Map{{QStringLiteral("signature"), Value(signature)}};
  }
  const QString url = ReviewRequest::api(QStringLiteral("/users/dmes")) + query;
  platform::log(QString::fromUtf8(body.toJson()));
  platform::log(QStringLiteral("URL:%1").arg(url));

  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ServerClient::manager()->post(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->actionRunning_ = false;
        const Value reply = Alert::getDict(response.bodyText());
        Alert::hideLoadingView(*self, true);
        // A refusal, or a session without a first question, stays here with
        // its message: the answering screen has nothing to show for it.
        if (!succeeded(reply) || !reply["segments"].at(0)["exercise"].isMap()) {
          const QString msg = resultMessageOf(reply);
          Alert::showHintMessageView(*self, msg.isEmpty() ? QStringLiteral("暂时没有题目，请稍后再试") : msg);
          return;
        }
        self->popBackToAnswering(reply);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->actionRunning_ = false;
        Alert::hideLoadingView(*self, true);
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        Alert::showHintMessageView(*self, resultMessageOf(Alert::getDict(response.bodyText())));
      },
      lifetime());
}

void ResultViewController::popBackToAnswering(const Value& reply) {
  auto nav = navigationController();
  if (!nav) return;
  std::shared_ptr<ExerciseViewController> answering;
  for (const auto& screen : nav->viewControllers()) {
    if (auto exercise = std::dynamic_pointer_cast<ExerciseViewController>(screen)) {
      exercise->setDict(reply);
      exercise->setUnitid(unitid_);
      answering = exercise;
    }
  }
  if (answering) {
    nav->popToViewController(answering, false);
    return;
  }
  // Opened without an answering screen below: the new session gets one.
  auto exercise = std::make_shared<ExerciseViewController>();
  exercise->setDict(reply);
  exercise->setUnitid(unitid_);
  nav->pushViewController(exercise, true);
}

void ResultViewController::getJsonData() {
  if (actionRunning_) return;
  actionRunning_ = true;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ReviewRequest::send(
      ReviewRequest::handBuiltGet(ReviewRequest::api(QStringLiteral("/users/ranks/board"))),
      [weakSelf](const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->actionRunning_ = false;
        // The board loads its own data, without its arrival guide.
        auto board = std::make_shared<RankViewController>();
        if (auto nav = self->navigationController()) nav->pushViewController(board, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->actionRunning_ = false;
        ReviewRequest::logFailure(error, response);
        Alert::showHintMessageView(*self, QStringLiteral("你的排名太低，暂时还无法看到排行榜"));
      },
      lifetime());
}
