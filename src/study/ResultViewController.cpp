#include "study/ResultViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/KeyAnimation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "rewards/RankViewController.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/AppDelegate.h"
#include "shell/KMTabBarController.h"
#include "study/ExerciseViewController.h"
#include "study/ReviewRequest.h"

#include <QTransform>
#include <algorithm>
#include <cmath>

using platform::Value;
using ui::d;

namespace {

QColor figureColor() { return ui::rgb(251, 203, 38); }

// Between the rows' scroll view and the buttons below it, and below the last
// row in its content.
constexpr qreal kRowsGap = 10;

// The text of a reply's "msg" when it is a non-empty text or number.
QString resultMessageOf(const Value& reply) { return ReviewRequest::messageOr(reply["msg"], QString()); }

// A reply that says the request went through: an object whose "code", when
// there is one, is 0 (the service may send none with a success).
bool succeeded(const Value& reply) { return ServiceReply::succeeded(reply, ServiceReply::MissingCode::Succeeds); }

// "+<value>", with 0 for a value the reply left out.
QString plus(const Value& v) { return QStringLiteral("+") + v.textOr(QStringLiteral("0")); }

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

const Value& firstItem(const Value& chests) { return chests["items"].at(0); }
bool hasItems(const Value& chests) { return chests["items"].isList() && chests["items"].size() > 0; }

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

// ---------------------------------------------------------------- chest

void ResultViewController::chestsBoxAnimation() {
  const QRectF screen = view()->bounds();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.9));
  std::weak_ptr<ui::View> weakOverlay = blackView_;
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
    if (auto self = weakSelf.lock()) self->clickChestsBox(weakOverlay.lock());
  }));
  view()->addSubview(blackView_);

  chestImage_ = ui::ImageView::create(QRectF((screen.width() - d(269)) / 2, -d(300), d(269), d(240)));
  chestImage_->setImageNamed(QStringLiteral("chest_box"));
  chestImage_->setUserInteractionEnabled(true);
  std::weak_ptr<ui::View> weakChest = chestImage_;
  chestImage_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakChest] {
    if (auto self = weakSelf.lock()) self->clickChestsBox(weakChest.lock());
  }));
  blackView_->addSubview(chestImage_);

  auto chest = chestImage_;
  ui::animate(
      0.7, [chest, screen] { chest->setDiy_y((screen.height() - d(240)) / 2); },
      [weakSelf, weakChest](bool) {
        auto self = weakSelf.lock();
        auto chest = weakChest.lock();
        // Opened while it was still dropping: nothing left to shake.
        if (self && chest && chest->superview()) self->earthquake(chest);
      });
}

void ResultViewController::earthquake(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  view->setTransform(QTransform::fromTranslate(2, -2));
  ui::KeyAnimation shake;
  shake.property = ui::KeyAnimation::Property::Translation;
  shake.to = QPointF(-2, 2);
  shake.duration = 0.07;
  shake.autoreverses = true;
  shake.repeatCount = 30;
  view->addAnimation(QStringLiteral("earthquake"), shake);
}

void ResultViewController::clickChestsBox(const std::shared_ptr<ui::View>& tapped) {
  // Only the dropped chest or its overlay opens it, and only once.
  if (!blackView_ || !chestImage_ || !tapped || (tapped != blackView_ && tapped != chestImage_)) return;
  Alert::releaseView(tapped);
  Alert::releaseView(blackView_);
  chestImage_.reset();

  const QRectF screen = view()->bounds();
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.9));
  view()->addSubview(blackView_);

  openingImage_ = ui::ImageView::create(
      QRectF((screen.width() - d(269)) / 2, (screen.height() - d(240)) / 2, d(269), d(240)));
  openingImage_->setAnimationImages({ui::Image::named(QStringLiteral("chest_box")),
                                     ui::Image::named(QStringLiteral("chest_box_1")),
                                     ui::Image::named(QStringLiteral("chest_box_2")),
                                     ui::Image::named(QStringLiteral("chest_box_3"))});
  openingImage_->setAnimationDuration(0.5);
  openingImage_->setAnimationRepeatCount(1);
  blackView_->addSubview(openingImage_);
  openingImage_->startAnimating();

  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  platform::Scheduler::main().after(
      openingImage_->animationDuration(),
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->guangAction();
      },
      lifetime());
}

void ResultViewController::guangAction() {
  if (!blackView_) return;
  const QRectF screen = blackView_->bounds();
  const Value& chests = chests_;

  QString prize;
  if (chests["points"].doubleValue() >= 1) {
    prize = QStringLiteral("result_jinbi");
  } else if (hasItems(chests)) {
    const long long id = firstItem(chests)["id"].integerValue();
    if (id == 3) prize = QStringLiteral("result_biao");
    if (id == 1) prize = QStringLiteral("result_dui");
  } else if (chests["exp"].doubleValue() >= 1) {
    prize = QStringLiteral("result_shu");
  } else {
    prize = QStringLiteral("result_tili");
  }
  prizeImage_ = ui::ImageView::create(QRectF((screen.width() - d(414)) / 2, d(450), d(414), d(389.7)));
  if (!prize.isEmpty()) prizeImage_->setImageNamed(prize);
  blackView_->addSubview(prizeImage_);

  headingImage_ = ui::ImageView::create(QRectF((screen.width() - d(198)) / 2, prizeImage_->top() - d(50), d(198), d(128)));
  headingImage_->setImageNamed(QStringLiteral("result_huode"));
  blackView_->addSubview(headingImage_);

  for (auto& ray : rays_) {
    ray = ui::ImageView::create(QRectF((screen.width() - d(184.5)) / 2, (screen.height() - d(451.8)) / 2, d(184.5),
                                       d(451.8)));
    ray->setImageNamed(QStringLiteral("guang"));
    blackView_->addSubview(ray);
    // The ray turns about the point 90 % down its length, at the centre.
    ray->setAnchorPoint(QPointF(0.5, 0.9));
    blackView_->bringSubviewToFront(headingImage_);
    blackView_->bringSubviewToFront(prizeImage_);
  }

  // The caption: the first rule that applies (coins first here).
  QString word, amount;
  if (chests["points"].doubleValue() > 0) {
    word = QStringLiteral("金币");
    amount = plus(chests["points"]);
  } else if (hasItems(chests)) {
    word = firstItem(chests)["name"].textOr(QString());
    amount = plus(firstItem(chests)["n"]);
  } else if (chests["exp"].doubleValue() > 0) {
    word = QStringLiteral("学分");
    amount = plus(chests["exp"]);
  } else if (chests["hp"].doubleValue() > 0) {
    word = QStringLiteral("体力");
    amount = plus(chests["hp"]);
  }

  auto turn = [](const std::shared_ptr<ui::ImageView>& ray, qreal radians) {
    QTransform t = ray->transform();
    t.rotateRadians(radians);
    ray->setTransform(t);
  };
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  auto rays = rays_;
  auto overlay = blackView_;
  ui::animate(
      0.1,
      [rays, turn] {
        turn(rays[0], 0.33);
        turn(rays[1], -0.33);
      },
      [weakSelf, rays, turn, overlay, word, amount](bool) {
        ui::animate(
            0.1,
            [rays, turn] {
              turn(rays[2], 0.7);
              turn(rays[3], -0.7);
            },
            [weakSelf, rays, turn, overlay, word, amount](bool) {
              ui::animate(
                  0.1,
                  [rays, turn] {
                    turn(rays[4], 1.0);
                    turn(rays[5], -1.0);
                  },
                  [weakSelf, overlay, word, amount](bool) {
                    auto self = weakSelf.lock();
                    if (!self || self->blackView_ != overlay) return;
                    const bool shortWord = word.size() < 5;
                    const qreal y = self->prizeImage_->bottom() + d(40);
                    self->wordLabel_ = KMlabel::initWithFrame(QRectF(-d(500), y, d(shortWord ? 300 : 420), d(64)),
                                                              ui::white(), d(62), true, false, false, 2, word);
                    self->wordLabel_->setColor(ui::rgb(167, 90, 0));
                    self->wordLabel_->setFontFloat(2);
                    overlay->addSubview(self->wordLabel_);
                    self->amountLabel_ =
                        KMlabel::initWithFrame(QRectF(self->wordLabel_->right(), y, d(250), d(64)),
                                               ui::rgb(255, 162, 0), d(62), true, false, false, 0, amount);
                    self->amountLabel_->setColor(ui::white());
                    self->amountLabel_->setFontFloat(2);
                    overlay->addSubview(self->amountLabel_);

                    auto wordLabel = self->wordLabel_;
                    auto amountLabel = self->amountLabel_;
                    ui::animate(
                        0.5,
                        [wordLabel, amountLabel, shortWord] {
                          wordLabel->setDiy_x(d(shortWord ? 68 : 50));
                          const QRectF w = wordLabel->frame();
                          amountLabel->setFrame(
                              QRectF(w.right() + d(10), w.center().y() - d(100) / 2, d(200), d(100)));
                        },
                        [weakSelf, overlay](bool) {
                          auto self = weakSelf.lock();
                          if (!self || self->blackView_ != overlay) return;
                          // Only now does the overlay answer a tap.
                          std::weak_ptr<ui::View> weakOverlay = overlay;
                          overlay->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
                            auto self = weakSelf.lock();
                            auto overlay = weakOverlay.lock();
                            if (self && overlay && self->blackView_ == overlay) self->clearBlackView();
                          }));
                          auto prize = self->prizeImage_;
                          ui::animate(
                              0.3, [prize] { prize->setTransform(QTransform::fromScale(1.3, 1.3)); },
                              [prize](bool) {
                                ui::animate(0.3, [prize] { prize->setTransform(QTransform::fromScale(1.04, 1.04)); });
                              });
                        });
                  });
            });
      });
}

void ResultViewController::clearBlackView() {
  Alert::releaseView(blackView_);
  blackView_.reset();
  openingImage_.reset();
  shengjiAnmation();
}

// ---------------------------------------------------------------- level-up

void ResultViewController::shengjiAnmation() {
  if (levelStepRun_) return;
  levelStepRun_ = true;
  const Value& bonus = dict_["bonus"];
  // Without a level-up record the result is still laid out in full.
  if (!bonus.isMap()) {
    higtSomeView(false);
    return;
  }
  const long long level = bonus["level"].integerValue();
  const long long lastLevel = bonus["lastLevel"].integerValue();
  const Value& features = bonus["features"];
  featureUnlocked_ = features.isList() && features.size() >= 1 && !features.at(0)["fname"].isNothing();
  if (featureUnlocked_) initOtherBlackView();

  if (level <= lastLevel) {
    higtSomeView(false);
    return;
  }
  higtSomeView(true);
  const QRectF screen = view()->bounds();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  blackView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  blackView_->setBackgroundColor(ui::black(0.8));
  std::weak_ptr<ui::View> weakOverlay = blackView_;
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
    auto self = weakSelf.lock();
    auto overlay = weakOverlay.lock();
    if (self && overlay && self->blackView_ == overlay) self->clearView();
  }));
  view()->addSubview(blackView_);
  view()->bringSubviewToFront(blackView_);

  shengjiImage_ = ui::ImageView::create(QRectF((screen.width() - d(596)) / 2, -d(672), d(596), d(672)));
  shengjiImage_->setImageNamed(QStringLiteral("shengji1"));
  blackView_->addSubview(shengjiImage_);

  const Value& hp = bonus["hp"];
  if (!hp.isNothing()) {
    hpLable_ = KMLabel894000_2::create(QRectF(d(260), -d(672), d(155), d(120)));
    hpLable_->setText(QStringLiteral("+") + hp.textOr(QString()));
    hpLable_->setFont(ui::Font::house(d(56)));
    hpLable_->setTextAlignment(ui::TextAlignment::Left);
    hpLable_->setTextColor(figureColor());
    shengjiImage_->addSubview(hpLable_);
  }
  dropLevelPanel();
}

void ResultViewController::dropLevelPanel() {
  auto panel = shengjiImage_;
  auto hp = hpLable_;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  auto stillShown = [weakSelf, panel] {
    auto self = weakSelf.lock();
    return self && self->shengjiImage_ == panel ? self : nullptr;
  };
  ui::animate(
      0.1,
      [panel, hp] {
        panel->setDiy_y(d(360));
        if (hp) hp->setFrame(QRectF(d(275), d(450), d(155), d(120)));
      },
      [panel, stillShown](bool) {
        if (!stillShown()) return;
        ui::animate(
            0.2, [panel] { panel->setDiy_y(d(280)); },
            [panel, stillShown](bool) {
              if (!stillShown()) return;
              ui::animate(
                  0.2, [panel] { panel->setDiy_y(d(360)); },
                  [stillShown](bool) {
                    if (auto self = stillShown()) self->growLevelBand();
                  });
            });
      });
}

void ResultViewController::growLevelBand() {
  auto panel = shengjiImage_;
  shengjiBgImage_ = ui::ImageView::create(QRectF(d(260), d(260), d(20), d(20)));
  shengjiBgImage_->setImageNamed(QStringLiteral("shengji_huang_bg"));
  shengjiBgImage_->setAlpha(0);
  panel->addSubview(shengjiBgImage_);
  auto band = shengjiBgImage_;
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  ui::animate(
      0.3,
      [band, panel] {
        band->setFrame(QRectF((panel->diy_width() - d(446)) / 2, d(260), d(446), d(186)));
        band->setAlpha(1);
      },
      [weakSelf, panel](bool) {
        auto self = weakSelf.lock();
        if (self && self->shengjiImage_ == panel) self->buildLevelRow();
      });
}

void ResultViewController::buildLevelRow() {
  const Value& bonus = dict_["bonus"];
  auto band = shengjiBgImage_;
  const qreal bandW = band->diy_width();
  const qreal bandH = band->diy_height();

  auto levelLabel = [](long long value) {
    auto label = KMlabel::initWithFrame(QRectF(), ui::rgb(216, 92, 9), d(56), true, false, false, 1,
                                        QString::number(value));
    label->setColor(ui::rgb(255, 244, 198));
    label->setFontFloat(2);
    const QSizeF size = label->sizeThatFits(QSizeF(100, 9999));
    label->setFrame(QRectF(0, 0, std::min<qreal>(size.width(), 100), size.height()));
    return label;
  };

  shengjiLv_ = ui::ImageView::create(QRectF(d(40), (bandH - d(49)) / 2, d(86), d(49)));
  shengjiLv_->setImageNamed(QStringLiteral("shengji_lv"));
  band->addSubview(shengjiLv_);
  oldRank_ = levelLabel(bonus["lastLevel"].integerValue());
  band->addSubview(oldRank_);
  shengjiJiantou_ = ui::ImageView::create(QRectF(0, (bandH - d(26)) / 2, d(50), d(26)));
  shengjiJiantou_->setImageNamed(QStringLiteral("shengji_jiantou"));
  band->addSubview(shengjiJiantou_);
  newRank_ = levelLabel(bonus["level"].integerValue());
  band->addSubview(newRank_);

  // Badge, old level, arrow and new level, 10 apart, the whole row centred.
  auto layOut = [this](qreal badgeX) {
    shengjiLv_->setDiy_x(badgeX);
    const qreal mid = shengjiLv_->frame().center().y();
    oldRank_->setFrame(QRectF(shengjiLv_->right() + d(10), mid - oldRank_->diy_height() / 2, oldRank_->diy_width(),
                              oldRank_->diy_height()));
    shengjiJiantou_->setDiy_x(oldRank_->right() + d(10));
    newRank_->setFrame(QRectF(shengjiJiantou_->right() + d(10), mid - newRank_->diy_height() / 2,
                              newRank_->diy_width(), newRank_->diy_height()));
  };
  layOut(d(40));
  layOut((bandW - (newRank_->right() - shengjiLv_->left())) / 2);

  if (featureUnlocked_) {
    shengjijiesuo_ = ui::ImageView::create(
        QRectF((shengjiImage_->diy_width() - d(542)) / 2, band->bottom() + d(100), d(542), d(102)));
    shengjijiesuo_->setImageNamed(QStringLiteral("shengji_jiesuo"));
    shengjiImage_->addSubview(shengjijiesuo_);
  }
}

void ResultViewController::clearView() {
  higtSomeView(false);
  const std::shared_ptr<ui::View> parts[] = {blackView_,      shengjiImage_, shengjiBgImage_, shengjiLv_,
                                             shengjiJiantou_, oldRank_,      newRank_,        shengjijiesuo_,
                                             hpLable_};
  for (const auto& v : parts) Alert::releaseView(v);
  blackView_.reset();
  shengjiImage_.reset();
  shengjiBgImage_.reset();
  shengjiLv_.reset();
  shengjiJiantou_.reset();
  oldRank_.reset();
  newRank_.reset();
  shengjijiesuo_.reset();
  hpLable_.reset();
  if (whiteView_) {
    addGuideBands();
    view()->bringSubviewToFront(whiteView_);
  }
}

// ---------------------------------------------------------------- guide

void ResultViewController::initOtherBlackView() {
  const QRectF screen = view()->bounds();
  whiteView_ = ui::View::create(QRectF(0, 0, screen.width(), screen.height()));
  whiteView_->setBackgroundColor(ui::clearColor());
  // It takes every touch that lands on it: nothing under the guide answers.
  whiteView_->setUserInteractionEnabled(true);
  view()->addSubview(whiteView_);

  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  imageView_ = ui::ImageView::create(QRectF(0, d(40), d(135.05), d(135.05)));
  imageView_->setImageNamed(QStringLiteral("bbb"));
  imageView_->setUserInteractionEnabled(true);
  imageView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->backAction();
  }));
  whiteView_->addSubview(imageView_);

  imageView2_ = ui::ImageView::create(imageView_->frame());
  imageView2_->setImageNamed(QStringLiteral("www"));
  imageView2_->setTransform(QTransform());
  whiteView_->addSubview(imageView2_);
  startPulse();
}

void ResultViewController::addGuideBands() {
  const QRectF screen = whiteView_->bounds();
  // The bands meet on whole points, so that no seam shows where two of them join.
  const QRectF hint = imageView_->frame();
  const QRectF spot = QRectF(QPointF(std::round(hint.left()), std::round(hint.top())),
                             QPointF(std::round(hint.right()), std::round(hint.bottom())));
  auto band = [this](const QRectF& frame) {
    auto dark = ui::View::create(frame);
    dark->setBackgroundColor(ui::black());
    dark->setAlpha(KMTabBarController::kDarkAlpha);
    whiteView_->addSubview(dark);
    return dark;
  };
  band(QRectF(0, 0, screen.width(), spot.top()));
  auto right = band(QRectF(spot.right(), spot.top(), screen.width() - spot.right(), screen.height() - spot.top()));
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  right->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearWhiteView();
  }));
  band(QRectF(spot.left(), spot.bottom(), spot.width(), screen.height() - spot.bottom()));
  // The hint picture and its pulse stay above the bands.
  whiteView_->bringSubviewToFront(imageView_);
  whiteView_->bringSubviewToFront(imageView2_);
}

void ResultViewController::startPulse() {
  stopPulse();
  std::weak_ptr<ResultViewController> weakSelf = weakSelfAs<ResultViewController>();
  timer_ = platform::Scheduler::main().scheduleTimer(
      KMTabBarController::kPulseInterval, true,
      [weakSelf](platform::Timer&) {
        if (auto self = weakSelf.lock()) self->animationAction();
      },
      platform::RunLoopMode::Default, lifetime());
}

void ResultViewController::stopPulse() {
  if (timer_) timer_->invalidate();
  timer_.reset();
}

void ResultViewController::animationAction() {
  auto ring = imageView2_;
  if (!ring) return;
  ui::animate(
      0.5, [ring] { ring->setTransform(QTransform::fromScale(0.85, 0.85)); },
      [ring](bool) { ui::animate(0.5, [ring] { ring->setTransform(QTransform::fromScale(0.97, 0.97)); }); });
}

void ResultViewController::backAction() {
  // The screen goes with the pop below; keep it until this step is done.
  auto keep = shared_from_this();
  clearWhiteView();
  back();
  if (auto tabs = KMTabBarController::current()) {
    tabs->setSelectedIndex(KMTabBarController::Study);
    if (auto study = tabs->barButton(KMTabBarController::Study)) tabs->changeViewController(study);
    tabs->addSecondBgView();
  }
}

void ResultViewController::clearWhiteView() {
  Alert::releaseView(whiteView_);
  whiteView_.reset();
  imageView_.reset();
  imageView2_.reset();
  stopPulse();
}

// ---------------------------------------------------------------- uncalled

// A chest opening where it stands: its four frames once in 1.5 s, then the
// open chest, still.
void ResultViewController::openBox() {
  Alert::releaseView(baoxiangImageView_);
  baoxiangImageView_ = ui::ImageView::create(QRectF((view()->diy_width() - 135) / 2, 250, 135, 120));
  baoxiangImageView_->setAnimationImages({ui::Image::named(QStringLiteral("chest_box")),
                                          ui::Image::named(QStringLiteral("chest_box_1")),
                                          ui::Image::named(QStringLiteral("chest_box_2")),
                                          ui::Image::named(QStringLiteral("chest_box_3"))});
  baoxiangImageView_->setAnimationDuration(1.5);
  baoxiangImageView_->setAnimationRepeatCount(1);
  view()->addSubview(baoxiangImageView_);
  baoxiangImageView_->startAnimating();
  std::weak_ptr<ui::ImageView> weakBox = baoxiangImageView_;
  platform::Scheduler::main().after(
      1.5,
      [weakBox] {
        auto box = weakBox.lock();
        if (!box) return;
        box->stopAnimating();
        box->setImageNamed(QStringLiteral("chest_box_open"));
      },
      lifetime());
}

// Up and down by 5 points, six times, 0.07 s each way.
void ResultViewController::huanchongAnimation(const std::shared_ptr<ui::View>& view) {
  if (!view) return;
  ui::KeyAnimation bounce;
  bounce.property = ui::KeyAnimation::Property::Translation;
  bounce.from = QPointF(0, -5);
  bounce.to = QPointF(0, 5);
  bounce.duration = 0.07;
  bounce.autoreverses = true;
  bounce.repeatCount = 6;
  view->addAnimation(QStringLiteral("earthquake"), bounce);
}
