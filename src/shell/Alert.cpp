/*
 * Implements the stateless screen helpers declared in Alert.h. reLogin first clears the session:
 * the store keys, the UserInfo record, the cookies and the instant-messaging login. It then
 * unwinds the navigation stacks, selects the study tab and posts kSessionEndedNotification. The
 * hint and the loading indicator are HUDs found again by their tags in the calling screen's root
 * view, so each root view holds at most one hint and reuses one loading indicator. Form fields are
 * built in layers: commonButtonWithY pins a container button to the root view by constraints,
 * commonTextFieldWithX places the field and its clear button inside that container, and the DIY
 * variants only choose the insets, image and title.
 */
#include "shell/Alert.h"

#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/FailingRequest.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "session/ScreenHelpers.h"
#include "session/RequestSession.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMTabBarHost.h"
#include "shell/KMlabel.h"

#include <QUrl>

using ui::d;
using ui::LayoutAttribute;
using ui::LayoutConstraint;

namespace {

// Fields of screens that are not text-field delegates themselves still give
// up the keyboard on Return.
class ReturnResigner : public ui::TextFieldDelegate {
 public:
  // Forwards to the shared handler, so a field on any screen gives up the keyboard the same way on
  // Return.
  bool textFieldShouldReturn(ui::TextField& field) override { return Alert::textFieldShouldReturn(field); }
};

// A screen that is a TextFieldDelegate itself is used as the delegate; any other screen gets the
// one ReturnResigner shared by every field of every screen.
std::shared_ptr<ui::TextFieldDelegate> fieldDelegateFor(ui::ViewController& screen) {
  // The aliasing constructor shares ownership of the screen while pointing at its delegate part,
  // so the delegate lives exactly as long as the screen does.
  if (auto* own = dynamic_cast<ui::TextFieldDelegate*>(&screen))
    return std::shared_ptr<ui::TextFieldDelegate>(screen.shared_from_this(), own);
  static const auto resigner = std::make_shared<ReturnResigner>();
  return resigner;
}

// The four edges of `item` tied to its superview (or sibling) `to`.
void pin(const std::shared_ptr<ui::View>& item, const std::shared_ptr<ui::View>& to, qreal leading, qreal trailing,
         qreal top, double heightMultiplier, qreal heightConstant) {
  // Autoresizing constraints must be off, or they would conflict with the edge constraints added
  // below.
  item->setTranslatesAutoresizingMaskIntoConstraints(false);
  // Trailing is negated so that a positive `trailing` insets from the right edge. Height is
  // to.height × multiplier + constant; for example, a 568-high root with multiplier 52/568 and
  // constant 0 gives a height of 52.
  item->addConstraints({
      LayoutConstraint::make(item, LayoutAttribute::Leading, to, LayoutAttribute::Leading, 1, leading),
      LayoutConstraint::make(item, LayoutAttribute::Trailing, to, LayoutAttribute::Trailing, 1, -trailing),
      LayoutConstraint::make(item, LayoutAttribute::Top, to, LayoutAttribute::Top, 1, top),
      LayoutConstraint::make(item, LayoutAttribute::Height, to, LayoutAttribute::Height, heightMultiplier,
                             heightConstant),
  });
}

bool typesInSystemFont(const QString& placeholder) {
  // Password fields type in the system face (the house face draws no bullets well).
  static const QStringList passwords = {QStringLiteral("请设置密码"), QStringLiteral("请输入旧密码"),
                                        QStringLiteral("请输入新密码"), QStringLiteral("请再次输入新密码")};
  // A null or empty placeholder also types in the system face. Only these four exact strings count
  // as password fields; any other placeholder gets the house face.
  return placeholder.isEmpty() || passwords.contains(placeholder);
}

std::shared_ptr<ui::Button> plainContainerByFrame(ui::ViewController& screen, const QRectF& frame,
                                                  const QString& image) {
  auto container = ui::Button::create(frame);
  // A null image name leaves the container without a background picture.
  if (!image.isNull()) container->setBackgroundImageNamed(image, ui::ControlState::Normal);
  container->setAdjustsImageWhenHighlighted(false);
  screen.view()->addSubview(container);
  return container;
}

}  // namespace

// ---- Session ----

const QStringList& Alert::tabRootClassNames() {
  // The order matters: reLogin pops to these roots in this sequence, and a root already popped off
  // by an earlier pop is then skipped.
  static const QStringList names = {QStringLiteral("MyViewController"), QStringLiteral("FindViewController"),
                                    QStringLiteral("ExchangeViewController"), QStringLiteral("RewardViewController")};
  return names;
}

// Runs the whole sign-out sequence unless the refused request named no session. In that case
// nothing is cleared and the screens stay where they are.
void Alert::reLogin(ui::ViewController& screen) {
  // Only a refused session is a sign-in elsewhere. A request that named no
  // session (one sent while signed out, such as the tab controller's
  // reminder poll) is refused whoever is signed in: it ends nothing, and must
  // not greet a student who merely logged out with the notice.
  if (const net::HttpRequest* refused = net::failingRequest(); refused && !RequestSession::namesSession(*refused)) {
    // The path alone: a query may hold a signature.
    platform::log(QStringLiteral("refused without a session, no re-login: %1 %2")
                      .arg(refused->method, QUrl(refused->url).path()));
    // Nothing is cleared: the store, the record, the cookies and the screens stay as they were.
    return;
  }
  auto& store = platform::UserDefaults::standard();
  UserInfo& user = UserInfo::shareUserInfo();
  // This is read before clearData() empties the record in memory; read afterwards it would be
  // empty.
  const QString mobile = user.mobilenumber().textOr(QString());
  // A missing or empty number leaves any earlier "oldMobile" in place.
  if (!mobile.isEmpty()) store.setObject(mobile, QStringLiteral("oldMobile"));
  store.remove(QStringLiteral("message"));
  store.setObject(QStringLiteral("ABC"), QStringLiteral("ABC"));
  // The store is written to disk before the record is cleared.
  store.synchronize();
  // This removes the session keys from the store and empties the other fields in memory only.
  user.clearData();
  net::CookieStore::shared().deleteAllCookies();

  // The instant-messaging session belongs to the refused account too; a
  // logout also cancels a login still under way.
  services::IMClient::shared().logout([](const QString&) {});

  // Found before any pop takes the calling screen out of its stack.
  auto host = KMTabBarHost::current();
  // The host is used as the tab controller when it is one; otherwise the calling screen's own tab
  // controller is used, which may also be null.
  std::shared_ptr<ui::TabBarController> tabs = std::dynamic_pointer_cast<ui::TabBarController>(host);
  if (!tabs) tabs = screen.tabBarController();

  // The calling screen's stack goes back to its tab root when it is one of
  // the four tab stacks other than the study stack.
  if (auto nav = screen.navigationController()) {
    // The pops change the live list, so the loop runs over a copy. The indexOf check skips
    // controllers an earlier pop already removed: for a stack [MyViewController, A,
    // FindViewController, B], the pop to MyViewController removes FindViewController, and
    // FindViewController is then not popped to.
    const auto snapshot = nav->viewControllers();
    for (const QString& rootClass : tabRootClassNames())
      for (const auto& controller : snapshot)
        if (controller->className() == rootClass && nav->indexOf(controller.get()) >= 0)
          nav->popToViewController(controller, false);
  }

  // A screen of the study stack (the answering screen has no back button)
  // must not stay over a signed-out student: the study stack goes back to its
  // root, which then asks for a new sign-in.
  if (tabs && !tabs->viewControllers().empty())
    if (auto study = std::dynamic_pointer_cast<ui::NavigationController>(tabs->viewControllers().front()))
      if (study->viewControllers().size() > 1) study->popToRootViewControllerAnimated(false);

  // The host's own return is preferred. Without a host, tab 0 is selected; with neither, no tab
  // changes, but the notification below is still posted.
  if (host)
    host->returnToStudyTab();
  else if (tabs)
    tabs->setSelectedIndex(0);

  // The study tab may be on screen already (selecting it again shows nothing
  // new): it asks for the new sign-in on this.
  platform::NotificationCenter::shared().post(QString::fromLatin1(kSessionEndedNotification));
}

// Delegates to ScreenHelpers::getDict.
platform::Value Alert::getDict(const QString& text) { return ScreenHelpers::getDict(text); }

// ---- Hint and loading indicator ----

void Alert::showHintMessageView(ui::ViewController& screen, const platform::Value& text) {
  // A null or absent value shows nothing. Any other value goes through text(), so a numeric
  // message still shows as text.
  if (text.isNothing()) return;
  showHintMessageView(screen, text.text());
}

void Alert::showHintMessageView(ui::ViewController& screen, const QString& text) {
  // Only a null string is skipped; an empty, non-null string still shows an empty hint.
  if (text.isNull()) return;
  auto root = screen.view();
  // viewWithTag can return the root itself when the root carries the tag. Removing the root would
  // then not stop the search, so the loop breaks instead. Every older hint is removed, not just
  // the first one.
  while (auto old = root->viewWithTag(kHintTag)) {
    if (old == root) break;
    old->removeFromSuperview();
  }
  auto hud = ui::HUD::create(root);
  hud->setMode(ui::HUD::Mode::Text);
  hud->setTag(kHintTag);
  hud->setDetailsLabelText(text);
  // The message reads in the main label's font, not the smaller detail font.
  hud->setDetailsLabelFont(ui::Font::boldSystem(16));
  // Together with the delayed hide below, this takes the hint out of the view tree when its fade
  // ends, so stale hints do not pile up.
  hud->setRemoveFromSuperViewOnHide(true);
  // To the end of its fade it lies above what the screen adds or brings
  // forward meanwhile: the loading indicator of the request it announces,
  // a reply's labels.
  hud->setKeepsInFront(true);
  hud->show(true);
  // The hint hides after kHintSeconds (2.0).
  hud->hide(true, kHintSeconds);
}

void Alert::showLoadingView(ui::ViewController& screen, const QString& text) {
  auto root = screen.view();
  // An existing indicator is looked up by its tag, so repeated calls reuse one HUD per root view.
  auto hud = std::dynamic_pointer_cast<ui::HUD>(root->viewWithTag(kLoadingTag));
  if (!hud) {
    hud = ui::HUD::create(root);
    hud->setTag(kLoadingTag);
  } else if (auto parent = hud->superview()) {
    // Reused: above whatever the screen added since (an overlay, a panel).
    parent->bringSubviewToFront(hud);
  }
  // A visible indicator is hidden first, so that the new text comes in with a fresh show.
  if (hud->isShowing()) hud->hide(true);
  hud->setMode(ui::HUD::Mode::Indeterminate);
  // A null text stops here, leaving the indicator hidden and set to the indeterminate mode.
  if (text.isNull()) return;
  hud->setLabelText(text);
  hud->show(true);
}

// A delay of 0 takes the immediate-hide branch of the overload below.
void Alert::hideLoadingView(ui::ViewController& screen, bool animated) { hideLoadingView(screen, animated, 0); }

void Alert::hideLoadingView(ui::ViewController& screen, bool animated, double afterDelay) {
  auto hud = std::dynamic_pointer_cast<ui::HUD>(screen.view()->viewWithTag(kLoadingTag));
  if (!hud) return;
  // A zero or negative delay hides the indicator at once.
  if (afterDelay <= 0)
    hud->hide(animated);
  else
    hud->hide(animated, afterDelay);
}

// A null view is ignored.
void Alert::releaseView(const std::shared_ptr<ui::View>& view) {
  if (view) view->removeFromSuperview();
}

// ---- Form fields ----

std::shared_ptr<ui::Button> Alert::commonButtonWithY(ui::ViewController& screen, qreal y, const QString& image,
                                                     qreal left, qreal right, bool highlighted) {
  auto root = screen.view();
  auto container = ui::Button::create();
  if (!image.isNull()) container->setBackgroundImageNamed(image, ui::ControlState::Normal);
  // The containers do not darken when touched, except where a pressed picture is asked for.
  container->setAdjustsImageWhenHighlighted(false);
  // The pressed picture is set only when there is a non-empty image and `highlighted` is true.
  if (!image.isEmpty() && highlighted)
    container->setBackgroundImageNamed(QStringLiteral("kit_click_1"), ui::ControlState::Highlighted);
  root->addSubview(container);
  // On a 568-high root the container is 52 high (52/568 of the root's height), `left`/`right` in
  // from the sides and `y` down from the top.
  pin(container, root, left, right, y, kFieldHeightFactor, 0);
  return container;
}

std::shared_ptr<ui::TextField> Alert::commonTextFieldWithX(ui::ViewController& screen, qreal x, qreal y,
                                                           const std::shared_ptr<ui::View>& superView,
                                                           int keyboardType, const QString& placeholder) {
  auto field = ui::TextField::create();
  superView->addSubview(field);
  // Here `y` acts as the right inset, not a vertical offset. The field spans the container's full
  // height from its top.
  pin(field, superView, x, y, 0, 1, 0);
  field->setTintColor(ui::rgb(182, 127, 45, 0.8));
  field->setFont(typesInSystemFont(placeholder) ? ui::Font::system(d(36)) : ui::Font::house(d(36)));
  // Without a placeholder, no attributed placeholder is set; the typing font is then the system
  // face (see typesInSystemFont).
  if (!placeholder.isNull()) {
    ui::AttributedString shown(placeholder);
    ui::TextAttributes a;
    a.color = ui::rgb(216, 183, 112, 0.5);
    a.font = ui::Font::house(d(36));
    shown.addAttributes(a);
    field->setAttributedPlaceholder(shown);
  }
  field->setTextColor(ui::rgb(164, 105, 42));
  field->setDelegate(fieldDelegateFor(screen));
  // Any non-zero keyboardType gives the number pad.
  field->setKeyboardType(keyboardType != 0 ? ui::KeyboardType::NumberPad : ui::KeyboardType::Default);

  // A screen that wants the field emptied attaches its own action to this button.
  auto clear = ui::Button::create();
  clear->setImageNamed(QStringLiteral("clear"), ui::ControlState::Normal);
  superView->addSubview(clear);
  // The clear button sits 248 in from the container's left and 10 from its right, starts 15 down,
  // and is 30 shorter than the container. In a 52-high container it runs from 15 to 37.
  pin(clear, superView, 248, 10, 15, 1, -30);
  return field;
}

std::shared_ptr<ui::TextField> Alert::DIYTextfieldWithY(ui::ViewController& screen, qreal y,
                                                        const QString& placeholder, int keyboardType) {
  auto container = commonButtonWithY(screen, y, QStringLiteral("bg01_register"), 20, 20, false);
  // The 40-point right inset keeps the text clear of the clear button.
  return commonTextFieldWithX(screen, 20, 40, container, keyboardType, placeholder);
}

std::shared_ptr<ui::TextField> Alert::DIYTextfieldWithY(ui::ViewController& screen, qreal y,
                                                        const QString& placeholder, int keyboardType, bool andShort) {
  if (andShort) {
    auto container = commonButtonWithY(screen, y, QStringLiteral("bg01_register"), 50, 20, false);
    return commonTextFieldWithX(screen, 20, 40, container, keyboardType, placeholder);
  }
  const qreal h = ui::screenHeight();
  // The frame's top is h − d(90) − 20 and its height is d(90), so the container's bottom lies 20
  // above the screen's bottom. This container is placed by frame, not by constraints.
  auto container =
      plainContainerByFrame(screen, QRectF(d(32), h - d(90) - 20, d(550), d(90)), QStringLiteral("bg01_register"));
  return commonTextFieldWithX(screen, 20, 40, container, keyboardType, placeholder);
}

std::shared_ptr<ui::TextField> Alert::DIYTextfieldWithYWithImageName(ui::ViewController& screen, qreal y,
                                                                     const QString& placeholder, int keyboardType,
                                                                     const QString& imageName) {
  auto container = commonButtonWithY(screen, y, imageName, 20, 20, false);
  // This variant uses a 10-point left inset instead of 20.
  return commonTextFieldWithX(screen, 10, 40, container, keyboardType, placeholder);
}

std::shared_ptr<ui::TextField> Alert::DIYShortTextfieldWithY(ui::ViewController& screen, qreal y,
                                                             const QString& placeholder, int keyboardType, float left,
                                                             float right) {
  auto container = commonButtonWithY(screen, y, QStringLiteral("bg02_register"), left, right, false);
  auto field = commonTextFieldWithX(screen, 14, 10, container, keyboardType, placeholder);
  // The short field centers its text.
  field->setTextAlignment(ui::TextAlignment::Center);
  return field;
}

std::shared_ptr<ui::TextField> Alert::DIYTextfieldWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                        const QString& placeholder, int keyboardType,
                                                        bool highlighted) {
  auto root = screen.view();
  auto container = commonButtonWithY(screen, y, QStringLiteral("bg01_register"), 10, 10, highlighted);
  // The 100-point left inset leaves room for the title label laid over the container's left part.
  auto field = commonTextFieldWithX(screen, 100, 40, container, keyboardType, placeholder);

  auto label = KMLabelb67f2d::create();
  label->setText(title);
  label->setTextColor(Qt::white);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::house(d(36)));
  root->addSubview(label);
  label->setTranslatesAutoresizingMaskIntoConstraints(false);
  // The label's trailing edge is 0.35 × the container's trailing position. For a container from 10
  // to 310, the label runs from 17 to 108.5.
  label->addConstraints({
      LayoutConstraint::make(label, LayoutAttribute::Leading, container, LayoutAttribute::Leading, 1, 7),
      LayoutConstraint::make(label, LayoutAttribute::Trailing, container, LayoutAttribute::Trailing, 0.35, 0),
      LayoutConstraint::make(label, LayoutAttribute::Top, container, LayoutAttribute::Top, 1, 0),
      LayoutConstraint::make(label, LayoutAttribute::Height, container, LayoutAttribute::Height, 1, 0),
  });
  return field;
}

std::shared_ptr<ui::Button> Alert::DIYSubmitButtonWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                        qreal left, qreal right) {
  // Passing `highlighted` as true makes the button switch to "kit_click_1" when touched.
  auto button = commonButtonWithY(screen, y, QStringLiteral("kit_1"), left, right, true);
  button->setTitle(title, ui::ControlState::Normal);
  button->setTitle(title, ui::ControlState::Highlighted);
  button->setTitleFont(ui::Font::house(d(36)));
  // The attributed title is set only when ToolUtils::maobian returns one; otherwise the plain
  // title stays.
  if (auto outlined = ToolUtils::maobian(title, 164, 105, 42)) {
    button->setAttributedTitle(*outlined, ui::ControlState::Normal);
    button->setAttributedTitle(*outlined, ui::ControlState::Highlighted);
  }
  return button;
}

std::shared_ptr<ui::Button> Alert::DIYSubmitButtonWithY(ui::ViewController& screen, qreal y, const QString& title,
                                                        qreal left, qreal right, const QString& imagename) {
  auto button = commonButtonWithY(screen, y, imagename, left, right, true);
  button->setTitle(title, ui::ControlState::Normal);
  // The 18-point size is not passed through d(), unlike the other overload's d(36).
  button->setTitleFont(ui::Font::house(18));
  // Here the title is set for the Normal state only.
  if (auto outlined = ToolUtils::maobian(title)) button->setAttributedTitle(*outlined, ui::ControlState::Normal);
  return button;
}

bool Alert::textFieldShouldReturn(ui::TextField& field) {
  // Returning true lets the Return key be handled.
  field.resignFirstResponder();
  return true;
}

// ---- Labels, buttons, overlays, tables ----

std::shared_ptr<ui::Label> Alert::DIYLabelWithFrame(const QRectF& frame, const QString& title) {
  // The label is not added to any view; the caller places it.
  auto label = ui::Label::create(frame);
  label->setText(title);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setTextColor(Qt::white);
  return label;
}

std::shared_ptr<ui::Label> Alert::alertLeftLabelWithY(ui::ViewController& screen, qreal y, const QString& string,
                                                      int font) {
  auto root = screen.view();
  auto label = ui::Label::create();
  label->setText(string);
  label->setTextColor(Qt::white);
  label->setFont(ui::Font::house(font));
  root->addSubview(label);
  pin(label, root, 30, 30, y, kLeftLabelHeightFactor, 0);
  return label;
}

std::shared_ptr<ui::Label> Alert::zishiyingLabelWithX(qreal x, qreal y, const QString& content, int font) {
  auto label = ui::Label::create();
  label->setFont(ui::Font::system(font));
  // Empty content shows the fixed fallback text instead.
  label->setText(content.isEmpty() ? QStringLiteral("没有名字") : content);
  label->setNumberOfLines(1);
  label->setTextColor(Qt::white);
  label->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  // The label is measured at most 100 wide. Text measuring 140 gets a 100-wide frame and a
  // truncated tail.
  const QSizeF fit = label->sizeThatFits(QSizeF(100, 9999));
  label->setFrame(QRectF(x, y, std::min<qreal>(fit.width(), 100), fit.height()));
  return label;
}

std::shared_ptr<ui::Button> Alert::DIYButtonWithFrame(const QRectF& frame, const QString& name, int font,
                                                      const QString&) {
  // The image name is not used: the callers style the button themselves (red number badges).
  auto button = ui::Button::create(frame);
  button->setTitleFont(ui::Font::helveticaBold(font));
  button->setTitle(name, ui::ControlState::Normal);
  if (auto outlined = ToolUtils::maobian(name)) button->setAttributedTitle(*outlined, ui::ControlState::Normal);
  button->setAdjustsImageWhenHighlighted(false);
  return button;
}

std::shared_ptr<ui::ImageView> Alert::DIYTouxiangImageWithFrame(const QRectF& frame) {
  auto image = ui::ImageView::create(frame);
  // A radius of 23 with clipping turns a 46×46 frame into a circle.
  image->setCornerRadius(23);
  image->setBorderWidth(2);
  image->setBorderColor(ui::rgb(248, 183, 74));
  image->setClipsToBounds(true);
  const UserInfo& user = UserInfo::shareUserInfo();
  const QString gender = user.gender().textOr(QString());
  // Only the texts "0" and "1" choose a gender icon; any other value, or none, gives
  // "dandan_icon".
  if (gender == QLatin1String("0"))
    image->setImageNamed(QStringLiteral("male_icon"));
  else if (gender == QLatin1String("1"))
    image->setImageNamed(QStringLiteral("female_icon"));
  else
    image->setImageNamed(QStringLiteral("dandan_icon"));
  const QString avatar = user.avatar().textOr(QString());
  // The icon set above is set before the avatar URL; the URL is the image server address followed
  // by the avatar path.
  if (!avatar.isEmpty()) image->setImageUrl(ToolUtils::imageServerAddress() + avatar);
  return image;
}

std::shared_ptr<ui::TableView> Alert::DIYSimpleTableView() {
  // The table has an empty frame and autoresizing off, so the caller must add constraints to give
  // it a size.
  auto table = ui::TableView::create(QRectF(), ui::TableView::Style::Plain);
  table->setTranslatesAutoresizingMaskIntoConstraints(false);
  table->setShowsVerticalScrollIndicator(false);
  table->setShowsHorizontalScrollIndicator(false);
  table->setSeparatorStyle(ui::TableView::SeparatorStyle::None);
  table->setBounces(false);
  table->setBackgroundColor(Qt::transparent);
  return table;
}

void Alert::initAlertViewWithNsstring(ui::ViewController& screen, const QString& text) {
  // The label has a fixed frame scaled by d() and is not laid out by constraints.
  auto label = KMlabel::initWithFrame(QRectF(d(50), d(160), d(690), d(60)), Qt::white, d(32), true, false, false, 0,
                                      text);
  label->setColor(QColor(14, 43, 46));
  label->setFontFloat(2);
  screen.view()->addSubview(label);
}

std::shared_ptr<ui::View> Alert::addBlackView(ui::ViewController& screen) {
  // The overlay covers the full screen size from the origin, whatever the root view's size.
  auto black = ui::View::create(QRectF(0, 0, ui::screenWidth(), ui::screenHeight()));
  black->setBackgroundColor(ui::black(0.8));
  screen.view()->addSubview(black);
  return black;
}

// ---- Texts from the session record ----

QString Alert::getGrade() { return ScreenHelpers::getGrade(); }
// Delegates to ScreenHelpers, like the other two session texts.
QString Alert::getKemoraNo() { return ScreenHelpers::getKemoraNo(); }
QString Alert::firstCharactor(const QString& text) { return ScreenHelpers::firstCharactor(text); }

// Delegates to the image's own scaledToSize.
ui::Image Alert::scale(const ui::Image& image, const QSizeF& size) { return image.scaledToSize(size); }
