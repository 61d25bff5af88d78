/*
 * Builds the "my" tab page: a card with avatar, nickname, level badge, credit line and id, plus
 * three rows leading to history, coins and settings. viewWillAppear refreshes the card from
 * session data each time and asks the learning service for level and experience, which showLevel
 * puts into the card. Every button goes to click, which switches on the button's tag. The coins
 * row first loads the ledger and opens MyGoldenViewController only for a non-empty list. Callbacks
 * hold weak references, and openingLedger_ blocks a second ledger request.
 */
#include "profile/MyViewController.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ProfileRequest.h"
#include "rewards/MyGoldenViewController.h"
#include "profile/SetViewController.h"
#include "profile/UserViewController.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/ClearButton.h"
#include "shell/KMTabBarController.h"
#include "shell/TabRootPolls.h"
#include "study/HistoryViewController.h"


using platform::Value;
using ui::d;

namespace {
const QColor kGoldBrown(182, 127, 45);  // #b67f2d
const QColor kBrown(137, 64, 0);        // #894000

QString nickname() {
  // A missing or empty realname falls back to ProfileRequest::noName().
  const QString name = UserInfo::shareUserInfo().realname().textOr(QString());
  return name.isEmpty() ? ProfileRequest::noName() : name;
}
}  // namespace

void MyViewController::viewDidLoad() {
  CommonViewController::viewDidLoad();
  // rowHeight_ sets the height of each row card and its caption.
  rowHeight_ = d(98);
  initHeadView();
  initBodyView();
}

void MyViewController::initHeadView() {
  auto panel = bgButton();
  std::weak_ptr<MyViewController> weakSelf = weakSelfAs<MyViewController>();

  zerobgImage_ = ui::ImageView::create(QRectF((panel->diy_width() - d(631)) / 2, d(67), d(631), d(170)));
  zerobgImage_->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
  zerobgImage_->setUserInteractionEnabled(true);
  panel->addSubview(zerobgImage_);

  // The clear button covers the whole card, so a tap anywhere on it reaches click with kCardTag.
  auto cardButton = ClearButton::initWithFrame(QRectF(QPointF(0, 0), zerobgImage_->size()), QStringLiteral("arrow_right"),
                                               QStringLiteral("arrow_right_click"), d(560), false);
  cardButton->setTag(kCardTag);
  cardButton->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
    if (auto self = weakSelf.lock()) self->click(static_cast<ui::Button&>(sender));
  });
  zerobgImage_->addSubview(cardButton);

  // The head is d(170) − 2·d(14) square, so it fits the card with a d(14) margin above and below.
  const qreal side = d(170) - 2 * d(14);
  headView_ = HeadView::initWithFrame(QRectF(d(22), d(14), side, side), d(20), ui::white(), kBrown, Alert::getGrade());
  headView_->setUserInteractionEnabled(true);
  // A tap on the avatar opens the user page just as the card button does.
  headView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->toUser();
  }));
  zerobgImage_->addSubview(headView_);

  nickNameLabel_ = ui::Label::create(QRectF(headView_->right() + d(30), d(24), d(200), d(40)));
  nickNameLabel_->setTextColor(kGoldBrown);
  nickNameLabel_->setFont(ui::Font::system(d(32)));
  nickNameLabel_->setNumberOfLines(1);
  nickNameLabel_->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  zerobgImage_->addSubview(nickNameLabel_);

  // The badge starts with zero width; placeLevel sizes and places it.
  levelKMLabel_ = KMlabel::initWithFrame(QRectF(0, 0, 0, d(22)), ui::white(), d(20), true, false, false, 1, QString());
  levelKMLabel_->setColor(kBrown);
  levelKMLabel_->setFontFloat(1);
  zerobgImage_->addSubview(levelKMLabel_);

  // The credit and id lines start with zero height; fillCard gives them the nickname's height.
  xuefenLabel_ = ui::Label::create(QRectF(nickNameLabel_->left(), 0, d(300), 0));
  xuefenLabel_->setTextColor(kGoldBrown);
  xuefenLabel_->setFont(ui::Font::system(d(28)));
  zerobgImage_->addSubview(xuefenLabel_);

  kemoraId_ = ui::Label::create(QRectF(nickNameLabel_->left(), 0, d(300), 0));
  kemoraId_->setTextColor(kGoldBrown);
  kemoraId_->setFont(ui::Font::system(d(28)));
  zerobgImage_->addSubview(kemoraId_);

  fillCard();
}

void MyViewController::initBodyView() {
  auto panel = bgButton();
  std::weak_ptr<MyViewController> weakSelf = weakSelfAs<MyViewController>();
  const struct {
    const char* caption;
    const char* icon;
  } rows[] = {{"做题历史", "my_item_study_history"}, {"我的金币", "my_item_my_golden"}, {"设置", "my_item_set"}};
  // Row i gets tag kHistoryTag + i, so the order of this table must match the tags click switches
  // on for history, coins and settings.
  for (int i = 0; i < 3; ++i) {
    // Rows sit at d(260), d(380) and d(500): 120 units apart, each the same width as the card.
    auto row = ui::ImageView::create(QRectF((panel->diy_width() - d(631)) / 2, d(260 + i * 120), d(631), rowHeight_));
    // The row card is drawn to be stretched; its corners stay round at any size.
    row->setImage(ui::Image::named(QStringLiteral("bg_3")).resizableImage(ui::EdgeInsets(10, 10, 10, 10)));
    row->setUserInteractionEnabled(true);
    panel->addSubview(row);

    auto button = ClearButton::initWithFrame(QRectF(QPointF(0, 0), row->size()), QStringLiteral("arrow_right"),
                                             QStringLiteral("arrow_right_click"), d(560), false);
    button->setTag(kHistoryTag + i);
    button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
      if (auto self = weakSelf.lock()) self->click(static_cast<ui::Button&>(sender));
    });
    row->addSubview(button);

    auto icon = ui::ImageView::create(QRectF(d(30), d(25.5), d(47), d(47)));
    icon->setImageNamed(QString::fromUtf8(rows[i].icon));
    row->addSubview(icon);

    auto caption = KMlabel::initWithFrame(QRectF(d(87.5), 0, d(300), rowHeight_), ui::white(), d(32), true, false,
                                          false, 0, QString::fromUtf8(rows[i].caption));
    caption->setColor(kGoldBrown);
    caption->setFontFloat(2);
    row->addSubview(caption);
  }
}

void MyViewController::viewWillAppear(bool animated) {
  CommonViewController::viewWillAppear(animated);
  // The tab bar and navigation bar are hidden every time the page appears, not only on first load.
  if (auto tabs = KMTabBarController::current()) tabs->setIsShowKMTabbar(false);
  if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
  // The card shows session data first; getLevelAndXuefenData fills in level and credits when its
  // reply arrives.
  fillCard();
  getLevelAndXuefenData();
  TabRootPolls::poll(*this);  // not signed out: the services would refuse both
}

void MyViewController::fillCard() {
  // Returns when called before initHeadView has built the card.
  if (!headView_) return;
  HeadView::loadAvatar(*headView_->headImageView());
  if (auto caption = headView_->belowButton()->kmlabel()) caption->setText(Alert::getGrade());

  // A long nickname is cut with an ellipsis at 200 units, so the level badge
  // always sits right of it inside the card.
  nickNameLabel_->setText(nickname());
  const QSizeF fitted = nickNameLabel_->sizeThatFits(QSizeF(d(200), 9999));
  // The width is capped at d(200): a fitted width of d(260) becomes d(200) and the text ends in an
  // ellipsis.
  nickNameLabel_->setFrame(QRectF(nickNameLabel_->left(), d(24), std::min(fitted.width(), d(200)), fitted.height()));
  // The credit and id lines stack under the nickname, each as tall as the nickname line.
  xuefenLabel_->setFrame(QRectF(nickNameLabel_->left(), nickNameLabel_->bottom(), d(300), nickNameLabel_->diy_height()));
  kemoraId_->setFrame(QRectF(nickNameLabel_->left(), xuefenLabel_->bottom(), d(300), nickNameLabel_->diy_height()));
  kemoraId_->setText(QStringLiteral("知岛号:%1").arg(Alert::getKemoraNo()));
  placeLevel();
}

void MyViewController::placeLevel() {
  const QSizeF size = levelKMLabel_->sizeThatFits(QSizeF(d(100), 9999));
  // An empty badge keeps a height of d(22), so the nickname line still has a height to centre
  // against.
  const qreal h = levelKMLabel_->text().isEmpty() ? d(22) : size.height();
  // The badge is centred vertically on the nickname line.
  const qreal y = nickNameLabel_->top() + (nickNameLabel_->diy_height() - h) / 2;
  if (!levelImage_) {
    // Without a level image, the badge sits d(5) right of the nickname and is at most d(70) wide.
    levelKMLabel_->setFrame(QRectF(nickNameLabel_->right() + d(5), y, std::min(size.width(), d(70)), h));
    return;
  }
  // The image is 4 wider and 3 taller than the text, and the label is inset by 2 within it. The
  // label is brought to the front because the image was added after it.
  levelImage_->setFrame(QRectF(nickNameLabel_->right(), y - 1, size.width() + 4, size.height() + 3));
  levelKMLabel_->setFrame(QRectF(levelImage_->left() + 2, y, size.width(), size.height()));
  zerobgImage_->bringSubviewToFront(levelKMLabel_);
}

void MyViewController::toUser() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<UserViewController>(), true);
}

void MyViewController::click(ui::Button& sender) {
  auto nav = navigationController();
  if (!nav) return;
  // Unknown tags do nothing; with no navigation controller no row reacts.
  switch (sender.tag()) {
    case kCardTag:
      toUser();
      break;
    case kHistoryTag:
      nav->pushViewController(std::make_shared<HistoryViewController>(), true);
      break;
    case kGoldenTag:
      getMyGoldenInfo();
      break;
    case kSettingsTag:
      nav->pushViewController(std::make_shared<SetViewController>(), true);
      break;
    default:
      break;
  }
}

void MyViewController::getLevelAndXuefenData() {
  const QString path = RequestSession::userPath(QStringLiteral("/learning"));
  if (path.isNull()) return;  // signed out: there is no record to read
  const QString url = ProfileRequest::api(path);
  std::weak_ptr<MyViewController> weakSelf = weakSelfAs<MyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        // Each reply is parsed and handed to showLevel, which ignores fields that are missing.
        if (auto self = weakSelf.lock()) self->showLevel(ProfileRequest::parse(response));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        platform::log(QStringLiteral("报错数据:%1").arg(QString::fromUtf8(ProfileRequest::parse(response).toJson())));
        // A forbidden error sends the user to sign in again; other errors are only logged.
        if (ProfileRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

void MyViewController::showLevel(const Value& reply) {
  // Only what the reply gives is shown; anything missing keeps its last value.
  const QString level = reply["level"].isText() || reply["level"].isNumber() ? reply["level"].text() : QString();
  if (!level.isNull()) {
    levelKMLabel_->setText(QStringLiteral("lv.%1").arg(level));
    if (levelImage_) levelImage_->removeFromSuperview();
    // The old image is removed before a new one is made, so repeated replies never stack images.
    levelImage_ = ui::ImageView::create(QRectF());
    levelImage_->setImageNamed(QStringLiteral("lv_bg"));
    zerobgImage_->addSubview(levelImage_);
    placeLevel();
  }
  const Value& exp = reply["exp"];
  const Value& expUp = reply["expUp"];
  // The credit line changes only when both values are text or numbers.
  if ((exp.isNumber() || exp.isText()) && (expUp.isNumber() || expUp.isText()))
    xuefenLabel_->setText(QStringLiteral("学分: %1/%2").arg(exp.text(), expUp.text()));
}

void MyViewController::getMyGoldenInfo() {
  if (openingLedger_) return;  // a second tap while the ledger loads
  openingLedger_ = true;
  const QString url = ProfileRequest::web(QStringLiteral("/points/notes"));
  std::weak_ptr<MyViewController> weakSelf = weakSelfAs<MyViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag is cleared before any early return below, so the next tap can load again.
        self->openingLedger_ = false;
        const Value notes = ProfileRequest::parse(response);
        // Only a list is a ledger; anything else says nothing about the coins.
        if (!notes.isList()) {
          platform::log(QStringLiteral("报错数据:%1").arg(response.bodyText().left(200)));
          Alert::showHintMessageView(*self, QStringLiteral("金币明细暂时打不开，请稍后再试"));
          return;
        }
        if (notes.size() == 0) {
          Alert::showHintMessageView(*self, QStringLiteral("金币数量为0，请尽快去赚金币吧"));
          return;
        }
        auto ledger = std::make_shared<MyGoldenViewController>();
        // The entries are copied into a new list before they are handed to the ledger page.
        Value entries = Value::List{};
        for (const Value& entry : notes.list()) entries.append(entry);
        ledger->setArray(entries);
        if (auto nav = self->navigationController()) nav->pushViewController(ledger, true);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->openingLedger_ = false;
        platform::log(QStringLiteral("报错数据:%1").arg(QString::fromUtf8(ProfileRequest::parse(response).toJson())));
        if (ProfileRequest::isForbidden(error)) Alert::reLogin(*self);
      },
      lifetime());
}

// The request and its handling are left to TabRootPolls, with this page as the host.
void MyViewController::getTaskRedPointJsonData() { TabRootPolls::getTaskRedPointJsonData(*this); }

void MyViewController::getActiveInfo() { TabRootPolls::getActiveInfo(*this); }
