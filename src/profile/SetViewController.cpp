/*
 * Builds the settings page: a framed panel of seven tagged button rows. Taps on the switch reach
 * change(), and taps on the arrow rows reach click(), which dispatches by tag. The feedback row
 * opens a dimmed notice held in blackView_ and bgButton_ until clearView() removes both. Logout
 * sends a hand-built DELETE guarded by loggingOut_. On acceptance, or on a forbidden error, it
 * runs signOutHere(), which ends the IM session, clears the stored session and cookies, pops back
 * to the first MyViewController and switches to the study tab.
 */
#include "profile/SetViewController.h"

#include "account/UpdatePadViewController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/HttpClient.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/AboutViewController.h"
#include "profile/MyViewController.h"
#include "profile/ProfileRequest.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMLabel894000_2.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMTabBarController.h"
#include "shell/MakerInfo.h"
#include "social/MyFriendViewController.h"


using ui::d;

void SetViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  titleLab()->setText(QStringLiteral("设置"));
  // Callbacks capture only a weak pointer, so a button or request that outlives the page does
  // nothing once the page is gone.
  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  setView();
}

void SetViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// This is a linear search of the seven rows. An unknown tag, or a call made before setView(),
// returns nullptr.
std::shared_ptr<ui::Button> SetViewController::row(int tag) const {
  for (const auto& b : rows_)
    if (b->tag() == tag) return b;
  return nullptr;
}

void SetViewController::setView() {
  const qreal w = ui::screenWidth();
  // The panel sits d(40) in from each side and is d(695) tall; the row height below is derived
  // from that height.
  panel_ = ui::ImageView::create(QRectF(d(40), d(200), w - d(80), d(695)));
  panel_->setImageNamed(QStringLiteral("more_info"));
  panel_->setUserInteractionEnabled(true);
  view()->addSubview(panel_);

  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  const char* titles[] = {"弹幕显示", "版本号", "意见反馈", "修改密码", "黑名单", "关于知岛", "退出登录"};
  // Seven rows share the panel height, so each row is d(695 / 7), about d(99.3), and the last row
  // ends at the panel's bottom plus the 3-point offset.
  const qreal rowH = d(695.0 / 7);
  for (int i = 0; i < 7; ++i) {
    auto button = ui::Button::create(QRectF(0, i * rowH + 3, d(660), rowH));
    // Tags run 200 to 206 in title order, so kSwitchTag + i matches the class constants: i = 6
    // gives 206, kLogoutTag.
    button->setTag(kSwitchTag + i);
    if (i == 0) {
      button->setImageNamed(QStringLiteral("barrages_off"), ui::ControlState::Normal);
      button->setImageNamed(QStringLiteral("barrages_on"), ui::ControlState::Selected);
      // On while the study tab shows bullet comments: everything but "NO".
      auto& store = platform::UserDefaults::standard();
      // The store is synchronized before it is read, so the switch reflects the most recently
      // written value.
      store.synchronize();
      button->setSelected(store.string(QStringLiteral("YESorNo")) != QLatin1String("NO"));
      button->setImageEdgeInsets(ui::EdgeInsets(d(30), d(450), 0, 0));
      button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
        if (auto self = weakSelf.lock()) self->change(static_cast<ui::Button&>(sender));
      });
    } else if (i == 1) {
      // The version row takes no touches and has no action, so its tag never reaches click().
      button->setUserInteractionEnabled(false);
      button->setTitle(ToolUtils::getCurrentAppVersion());
      button->setTitleFont(ui::Font::system(d(36)));
      button->setTitleColor(ui::rgb(137, 64, 0));
      button->setTitleEdgeInsets(ui::EdgeInsets(0, d(500), 0, 0));
    } else {
      button->setImageNamed(QStringLiteral("arrow_right"), ui::ControlState::Normal);
      button->setImageNamed(QStringLiteral("arrow_right_click"), ui::ControlState::Highlighted);
      button->setImageEdgeInsets(ui::EdgeInsets(0, d(550), 0, 0));
      button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
        if (auto self = weakSelf.lock()) self->click(static_cast<ui::Button&>(sender));
      });
    }
    // The title label is a subview of the button, so it moves with the row and is drawn over the
    // row's image.
    auto title = KMLabel894000_2::create(QRectF(d(32), 0, d(250), rowH));
    title->setTextColor(ui::white());
    title->setFont(ui::Font::house(d(36)));
    title->setText(QString::fromUtf8(titles[i]));
    button->addSubview(title);
    panel_->addSubview(button);
    rows_.push_back(button);
  }
}

void SetViewController::change(ui::Button& sender) {
  auto& store = platform::UserDefaults::standard();
  // The old selection state is read before the flip, so the stored value describes the new state.
  // A selected button turns off and stores "NO".
  store.setObject(sender.isSelected() ? QStringLiteral("NO") : QStringLiteral("YES"), QStringLiteral("YESorNo"));
  store.synchronize();
  sender.setSelected(!sender.isSelected());
}

void SetViewController::click(ui::Button& sender) {
  auto nav = navigationController();
  // Only the arrow rows, tags 202 to 206, are wired here. Any other tag falls through to default
  // and does nothing.
  switch (sender.tag()) {
    case kFeedbackTag:
      mianban();
      break;
    case kPasswordEntryTag:
      if (nav) nav->pushViewController(std::make_shared<UpdatePadViewController>(), true);
      break;
    case kBlacklistTag: {
      // The friend list in its blacklist mode (any type set).
      auto friends = std::make_shared<MyFriendViewController>();
      // Any non-empty type puts the friend list into its blacklist mode, as the comment above
      // states.
      friends->setType(QStringLiteral("friends"));
      if (nav) nav->pushViewController(friends, true);
      break;
    }
    case kAboutTag:
      if (nav) nav->pushViewController(std::make_shared<AboutViewController>(), true);
      break;
    case kLogoutTag:
      logout();
      break;
    default:
      break;
  }
}

void SetViewController::mianban() {
  // While a notice is open, a second tap on feedback opens no second one.
  if (blackView_) return;
  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  auto close = [weakSelf] {
    if (auto self = weakSelf.lock()) self->clearView();
  };
  // A full-screen layer at 0.8 black dims the page. A tap on it, or on the OK button, runs the
  // same close action.
  blackView_ = ui::View::create(ui::mainScreenBounds());
  blackView_->setBackgroundColor(ui::black(0.8));
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create(close));
  view()->addSubview(blackView_);

  const qreal w = ui::screenWidth(), h = ui::screenHeight();
  // The frame is centred on the screen: its origin is half of the screen size minus the d(600) by
  // d(400) box.
  bgButton_ = ui::Button::create(QRectF((w - d(600)) / 2, (h - d(400)) / 2, d(600), d(400)));
  bgButton_->setAdjustsImageWhenHighlighted(false);
  // The frame image stretches, keeping 25 points at the top and bottom and 10 at the sides, so its
  // corners stay sharp at any size.
  bgButton_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  view()->addSubview(bgButton_);

  auto label = ui::Label::create(QRectF(d(50), d(30), bgButton_->diy_width() - d(100), d(200)));
  label->setFont(ui::Font::system(d(32)));
  label->setTextColor(ui::rgb(182, 127, 45));
  label->setTextAlignment(ui::TextAlignment::Center);
  // Zero lines lets the QQ text wrap inside the d(200) height.
  label->setNumberOfLines(0);
  label->setText(QStringLiteral("请联系客服姐姐反馈，QQ：%1。").arg(MakerInfo::serviceQQ()));
  bgButton_->addSubview(label);

  // The OK button is placed d(30) below the label's bottom, inside the framed box.
  auto ok = ui::Button::create(QRectF(d(190), label->bottom() + d(30), d(220), d(111)));
  ok->setImageNamed(QStringLiteral("select_grade_rightbt"), ui::ControlState::Normal);
  ok->setImageNamed(QStringLiteral("select_grade_rightbt_c"), ui::ControlState::Highlighted);
  ok->onTouchUpInside(close);
  auto caption = KMLabelb67f2d::create(QRectF(QPointF(0, 0), ok->size()));
  caption->setTextColor(ui::white());
  caption->setFont(ui::Font::house(d(32)));
  caption->setTextAlignment(ui::TextAlignment::Center);
  caption->setText(QStringLiteral("朕知道了"));
  ok->addSubview(caption);
  bgButton_->addSubview(ok);
}

void SetViewController::clearView() {
  // Both views are reset as well as removed, so the guard in mianban() lets the notice open again.
  if (bgButton_) bgButton_->removeFromSuperview();
  if (blackView_) blackView_->removeFromSuperview();
  bgButton_.reset();
  blackView_.reset();
}

void SetViewController::logout() {
  if (loggingOut_) return;  // one logout at a time
  // The flag stays set until one of the two callbacks clears it, so repeated taps send only one
  // DELETE.
  loggingOut_ = true;
  // Built by hand, not through the request factory: no header but the
  // session token, accepting the JSON kinds the logout answers with. The
  // token must go: without it the services could not end this session,
  // which would stay usable after the student left.
  net::HttpRequest request;
  request.method = QStringLiteral("DELETE");
  request.url = ProfileRequest::api(QStringLiteral("/auth"));
  // When no token is stored, the request goes out without an Authorization header.
  const QString token = UserInfo::shareUserInfo().token().textOr(QString());
  if (!token.isEmpty()) request.headers.insert(QStringLiteral("Authorization"), QStringLiteral("Token ") + token);
  request.acceptedContentTypes = {QStringLiteral("application/json"), QStringLiteral("text/json"),
                                  QStringLiteral("text/javascript")};
  std::weak_ptr<SetViewController> weakSelf = weakSelfAs<SetViewController>();
  // The callbacks check weakSelf, so a response that arrives after the page is gone changes
  // nothing.
  net::HttpClient::shared().send(
      request,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag is cleared before the answer is examined, so a refused or failed logout can be
        // tried again.
        self->loggingOut_ = false;
        const platform::Value reply = ProfileRequest::parse(response);
        platform::log(QStringLiteral("退出操作数据:%1").arg(QString::fromUtf8(reply.toJson())));
        if (ProfileRequest::isAccepted(reply)) {
          self->signOutHere();
          return;
        }
        // The service's own message is shown when it is text. Otherwise, or when it is empty, a
        // generic failure hint appears.
        const QString msg = reply["msg"].isText() ? reply["msg"].text() : QString();
        Alert::showHintMessageView(*self, msg.isEmpty() ? QStringLiteral("退出失败，请稍后再试") : msg);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse&) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->loggingOut_ = false;
        platform::log(QStringLiteral("Error: %1").arg(error.text));
        // The service has already forgotten the session: the student asked
        // to leave, so this is the same logout, without the notice of a
        // sign-in elsewhere.
        if (ProfileRequest::isForbidden(error)) {
          self->signOutHere();
          return;
        }
        // Any other network error leaves the student signed in and only shows a hint.
        Alert::showHintMessageView(*self, QStringLiteral("网络不给力，请稍后再试"));
      },
      lifetime());
}

void SetViewController::signOutHere() {
  // The IM logout runs in parallel, and its error is only logged. The local sign-out below goes
  // ahead either way.
  services::IMClient::shared().logout([](const QString& error) {
    if (!error.isEmpty()) platform::log(QStringLiteral("登出error:%1").arg(error));
  });
  auto& store = platform::UserDefaults::standard();
  UserInfo& user = UserInfo::shareUserInfo();
  // The mobile number is read before clearData(), which would otherwise wipe it. It is kept under
  // "oldMobile" when present.
  const QString mobile = user.mobilenumber().textOr(QString());
  if (!mobile.isEmpty()) store.setObject(mobile, QStringLiteral("oldMobile"));
  store.setObject(QStringLiteral("XYZ"), QStringLiteral("ABC"));
  store.remove(QStringLiteral("message"));
  store.synchronize();
  // The session record and the cookies are cleared only after the stored keys above are written.
  user.clearData();
  net::CookieStore::shared().deleteAllCookies();

  auto self = sharedSelfAs<SetViewController>();  // the pop below releases this page
  if (auto nav = navigationController()) {
    // The pop goes to the first MyViewController from the bottom of the stack, without animation.
    // If there is none, the stack is left unchanged.
    for (const auto& controller : nav->viewControllers())
      if (std::dynamic_pointer_cast<MyViewController>(controller)) {
        nav->popToViewController(controller, false);
        break;
      }
  }
  if (auto tabs = KMTabBarController::current()) tabs->returnToStudyTab();
}
