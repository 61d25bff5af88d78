/*
 * Shows another student's card and the actions that fit the relation to them. Each time the page
 * appears, getInfoData sends a signed request, and initViewWithDict rebuilds the card from the
 * answer. Only the latest request's answer counts, because each request carries a generation
 * number. Action buttons go into the panel itself, outside card_, so they are removed separately
 * on each rebuild and when the page disappears. Taps are handled by sendMessageAction and more,
 * which push pages only while this page is on top.
 */
#include "social/DetialInfoViewController.h"

#include "platform/core/Log.h"
#include "platform/services/IMClient.h"
#include "platform/ui/AttributedString.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"
#include "shell/KMLabel894000_2.h"
#include "social/ChatViewController.h"
#include "social/FriendsInviteViewController.h"
#include "social/JoinBlackListViewController.h"
#include "social/SocialViews.h"

#include <QRegularExpression>
#include <algorithm>

using platform::Value;
using ui::d;

namespace {

const QColor kBrown(137, 64, 0);

QString orElse(const QString& text, const QString& fallback) { return text.isEmpty() ? fallback : text; }

}  // namespace

// Accepts 1 to 19 decimal digits, or anything SocialViews::isImAccount accepts; for example
// "12345" passes and "12a45" passes only if isImAccount takes it. An empty string fails the
// pattern.
bool DetialInfoViewController::isCardId(const QString& iddd) {
  static const QRegularExpression plain(QStringLiteral("^[0-9]{1,19}$"));
  return plain.match(iddd).hasMatch() || SocialViews::isImAccount(iddd);
}

void DetialInfoViewController::viewDidLoad() {
  setTitleString(QStringLiteral("详细信息"));
  BaseBgViewViewController::viewDidLoad();
  // Every callback holds the page weakly, so a pending tap or answer does nothing once the page is
  // gone.
  std::weak_ptr<DetialInfoViewController> weakSelf = weakSelfAs<DetialInfoViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });
  // The "更多" button is created hidden. initViewWithDict shows it only for a friend's card.
  explainBt_ = ComButtom::initWithFrame(QRectF(d(620), d(80), d(101), d(52)), QString(), QString(),
                                        QStringLiteral("common_small_bg_bt"), QStringLiteral("common_small_bg_bt_c"),
                                        QStringLiteral("更多"), d(30), true, false, Qt::white, kBrown);
  explainBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->more();
  });
  explainBt_->setHidden(true);
  view()->addSubview(explainBt_);
}

void DetialInfoViewController::viewWillAppear(bool animated) {
  BaseBgViewViewController::viewWillAppear(animated);
  // setString leaves a result text here while another page is on top; it is shown once and
  // cleared, so coming back again does not repeat it.
  if (!string_.isEmpty()) {
    Alert::showHintMessageView(*this, string_);
    string_.clear();
  }
  // The friend list is read before the fetch so that initViewWithDict can tell whether faccid_ is
  // a friend.
  friendsArray_ = services::IMClient::shared().friends();
  getInfoData();
}

void DetialInfoViewController::viewDidDisappear(bool animated) {
  BaseBgViewViewController::viewDidDisappear(animated);
  // The next card builds them again, for the relation it finds.
  if (faMessageBt_) faMessageBt_->removeFromSuperview();
  if (addBlackList_) addBlackList_->removeFromSuperview();
  faMessageBt_.reset();
  addBlackList_.reset();
}

void DetialInfoViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool DetialInfoViewController::isTop() const {
  auto nav = navigationController();
  return nav && nav->topViewController().get() == this;
}

// An empty uid never counts as a match, so an empty iddd_ or faccid_ cannot pass as one's own
// card. With uid "42", the ids "42" and "kmim42" and a faccid_ of "kmim42" all match.
bool DetialInfoViewController::isOwnCard() const {
  const QString uid = UserInfo::shareUserInfo().uid().text();
  if (uid.isEmpty()) return false;
  const QString own = QStringLiteral("kmim") + uid;
  return iddd_ == uid || iddd_ == own || faccid_ == own;
}

// ---- The card request ----

void DetialInfoViewController::getInfoData() {
  // Checking the id first keeps anything but digits or an account id out of the request path.
  if (!isCardId(iddd_)) {
    // Nobody to ask for (an opener without an id, or an id of no known form).
    platform::log(QStringLiteral("card: no student id to ask for"));
    Alert::showHintMessageView(*this, QStringLiteral("没有找到这位同学的信息"));
    return;
  }
  // Only these two fields are signed. The masterid sent in the query is not part of the signature.
  Value params{{"faccid", iddd_}, {"friend", "0"}};
  const QString signature = ServerClient::signWith(params, QStringLiteral("im"));
  // The masterid goes through Value::integerValue, so the query always carries a number. The id is
  // URL-encoded before it goes into the path.
  const QString url = QStringLiteral("%1/users/im/friends/%2?m=%3&friend=0&signature=%4")
                          .arg(ServiceRequest::api(QString()), ToolUtils::encodingUTF8(iddd_),
                               QString::number(Value(masterid_).integerValue()), signature);
  // The log line shows the path without the query or signature.
  platform::log(QStringLiteral("URL:%1").arg(ServiceRequest::api(QStringLiteral("/users/im/friends/")) + iddd_));
  loading_ = true;
  // Each call bumps the generation, and the callbacks compare against it. An answer from an older
  // request, for example one still in flight when the page reappears, is dropped.
  const quint64 generation = ++generation_;
  std::weak_ptr<DetialInfoViewController> weakSelf = weakSelfAs<DetialInfoViewController>();
  ServerClient::manager()->get(
      url,
      [weakSelf, generation](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self || generation != self->generation_) return;  // a newer request took over
        self->loading_ = false;
        const Value card = Alert::getDict(response.bodyText());
        platform::log(QStringLiteral("好友详情信息：%1").arg(QString::fromUtf8(card.toJson())));
        // An answer that is not a map counts as a failure. In that case dict_, faccid_ and the
        // current card are left as they were.
        if (!card.isMap()) {
          Alert::showHintMessageView(*self, QStringLiteral("获取同学信息失败，请稍后再试"));
          return;
        }
        self->dict_ = card;
        // faccid_ comes from the answer, not from iddd_. The relation checks, the chat and the
        // options page all use it.
        self->faccid_ = SocialViews::textOf(card["faccid"]);
        self->initViewWithDict(card);
      },
      [weakSelf, generation](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self || generation != self->generation_) return;
        self->loading_ = false;
        self->cardFailed(error, response);
      },
      lifetime());
}

void DetialInfoViewController::cardFailed(const net::HttpError& error, const net::HttpResponse& response) {
  ServiceRequest::logFailure(QStringLiteral("card"), error, response);
  // A forbidden answer sends the user to log in again, and no hint is shown.
  if (ServiceRequest::isForbidden(error)) {
    Alert::reLogin(*this);
    return;
  }
  const Value body = Alert::getDict(response.bodyText());
  const QString msg = SocialViews::textOf(body["msg"]);
  const QString detail = SocialViews::textOf(body["detail"]);
  // The server's "msg" is preferred, then "detail", then a generic text.
  Alert::showHintMessageView(*this, !msg.isEmpty()      ? msg
                                    : !detail.isEmpty() ? detail
                                                        : QStringLiteral("获取同学信息失败，请稍后再试"));
}

// ---- Laying the card out ----

void DetialInfoViewController::initViewWithDict(const Value& card) {
  // Everything is laid out relative to the panel width pw.
  auto panel = bgButton();
  const qreal pw = panel->diy_width();
  // A new answer replaces the whole card.
  if (card_) card_->removeFromSuperview();
  card_ = ui::View::create(QRectF(0, 0, pw, panel->diy_height()));
  panel->addSubview(card_);
  if (faMessageBt_) faMessageBt_->removeFromSuperview();
  if (addBlackList_) addBlackList_->removeFromSuperview();
  if (alertLab_) alertLab_->removeFromSuperview();
  faMessageBt_.reset();
  addBlackList_.reset();
  alertLab_.reset();

  // Avatar and level.
  const QString gender = SocialViews::textOf(card["gender"]);
  // Gender "0" and "1" pick a gendered placeholder; any other value, including a missing one, gets
  // the generic one. The placeholder also serves while a remote avatar loads.
  const QString fallback = gender == QLatin1String("0")   ? QStringLiteral("male_icon")
                           : gender == QLatin1String("1") ? QStringLiteral("female_icon")
                                                          : QStringLiteral("dandan_icon");
  auto avatar = ui::ImageView::create(QRectF((pw - d(280)) / 2, d(28), d(280), d(280)));
  avatar->setBackgroundColor(Qt::transparent);
  avatar->setBorderWidth(3);
  avatar->setBorderColor(ui::palette::gold());
  // A corner radius of half the 280-unit side makes the clipped avatar a circle.
  avatar->setCornerRadius(d(280) / 2);
  avatar->setClipsToBounds(true);
  const QString avatarPath = SocialViews::textOf(card["avatar"]);
  if (!avatarPath.isEmpty())
    avatar->setImageUrl(ToolUtils::imageServerAddress() + avatarPath, ui::Image::named(fallback));
  else
    avatar->setImageNamed(fallback);
  card_->addSubview(avatar);

  // The 40×28 level badge sits inside the avatar's bottom-right corner, 40 in from the right edge
  // and 25 up from the bottom.
  auto level = ComButtom::initWithFrame(QRectF(avatar->right() - 40, avatar->bottom() - 25, 40, 28), QString(),
                                        QString(), QStringLiteral("lv_bg"), QStringLiteral("lv_bg"),
                                        QStringLiteral("lv.%1").arg(SocialViews::textOf(card["level"])), d(32), true,
                                        false, Qt::white, kBrown);
  level->setUserInteractionEnabled(false);
  card_->addSubview(level);

  // Nickname with the sex icon.
  auto nickname = KMLabel894000_2::create(QRectF(0, avatar->bottom() + 20, pw, 0));
  nickname->setTextColor(Qt::white);
  nickname->setFont(ui::Font::system(d(36)));
  nickname->setNumberOfLines(1);
  nickname->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  nickname->setText(orElse(SocialViews::textOf(card["nickname"]), QStringLiteral("没有名字")));
  // The name is measured with its width capped at pw − d(120) and then centred. A long name is cut
  // at that width and truncated at the tail.
  const QSizeF fit = nickname->sizeThatFits(QSizeF(pw - d(120), 1000));
  const qreal nameW = std::min(fit.width(), pw - d(120));
  nickname->setFrame(QRectF((pw - nameW) / 2, avatar->bottom() + 20, nameW, fit.height()));
  card_->addSubview(nickname);
  // The sex icon is a square as tall as the name, placed just left of the name. It stays empty
  // unless the gender is "0" or "1".
  auto sex = ui::ImageView::create(
      QRectF(nickname->left() - nickname->diy_height(), nickname->top(), nickname->diy_height(), nickname->diy_height()));
  sex->setBackgroundColor(Qt::transparent);
  if (gender == QLatin1String("0")) sex->setImageNamed(QStringLiteral("male"));
  if (gender == QLatin1String("1")) sex->setImageNamed(QStringLiteral("female"));
  card_->addSubview(sex);

  auto divider = ui::ImageView::create(QRectF((pw - d(500)) / 2, nickname->bottom() + 20, d(500), d(4)));
  divider->setImageNamed(QStringLiteral("line"));
  card_->addSubview(divider);

  // Region and school.
  const QString province = SocialViews::textOf(card["province"]);
  const QString city = SocialViews::textOf(card["city"]);
  // A region is shown only when both province and city are present; otherwise it reads "未知", as
  // does a missing school.
  const QString values[] = {
      !province.isEmpty() && !city.isEmpty() ? QStringLiteral("%1 %2").arg(province, city) : QStringLiteral("未知"),
      orElse(SocialViews::textOf(card["school"]), QStringLiteral("未知"))};
  const QString titles[] = {QStringLiteral("所在地"), QStringLiteral("学   校")};
  for (int i = 0; i < 2; ++i) {
    // The two rows start 20 below the divider and are 32 apart.
    const qreal y = divider->bottom() + 20 + 32 * i;
    auto title = ui::Button::create(QRectF(divider->left(), y, d(135), d(50)));
    title->setBackgroundImageNamed(QStringLiteral("didi"), ui::ControlState::Normal);
    title->setTitle(titles[i], ui::ControlState::Normal);
    title->setTitleColor(ui::rgb(137, 67, 0), ui::ControlState::Normal);
    title->setTitleFont(ui::Font::system(d(36)));
    title->setUserInteractionEnabled(false);
    card_->addSubview(title);
    auto value = KMLabel894000_2::create(QRectF(title->right() + 10, y, 160, d(50)));
    value->setTextColor(Qt::white);
    value->setFont(ui::Font::system(d(36)));
    value->setText(values[i]);
    card_->addSubview(value);
  }

  // Signature.
  auto box = ui::ImageView::create(QRectF(divider->left(), d(650), divider->diy_width(), 60));
  box->setImageNamed(QStringLiteral("ku"));
  card_->addSubview(box);
  auto sign = ui::Label::create(QRectF(8, 8, box->diy_width() - 16, 0));
  sign->setNumberOfLines(0);
  sign->setFont(ui::Font::system(d(30)));
  sign->setTextColor(kBrown);
  sign->setText(orElse(SocialViews::textOf(card["psign"]), QStringLiteral("这个家伙很懒，什么都没留下")));
  // With zero lines allowed, the label takes the height its text needs at the box's inner width.
  sign->setDiy_height(sign->sizeThatFits(QSizeF(sign->diy_width(), 10000)).height());
  box->addSubview(sign);

  // Own card, or a card without an account to act on: no actions.
  tagId_ = 0;
  isInBlackList_ = false;
  if (isOwnCard() || !SocialViews::isImAccount(faccid_)) {
    explainBt_->setHidden(true);
    return;
  }
  // tagId_ is 1 for a friend and 0 otherwise. It travels as the button's tag to sendMessageAction
  // and to the options page.
  const bool isFriend = friendsArray_.contains(faccid_);
  tagId_ = isFriend ? 1 : 0;
  explainBt_->setHidden(!isFriend);

  std::weak_ptr<DetialInfoViewController> weakSelf = weakSelfAs<DetialInfoViewController>();
  faMessageBt_ = ComButtom::initWithFrame(QRectF((pw - d(513.75)) / 2, box->bottom() + d(32), d(513.75), d(95.25)),
                                          QString(), QString(), QStringLiteral("kit_1"), QStringLiteral("kit_click_1"),
                                          isFriend ? QStringLiteral("发消息") : QStringLiteral("加好友"), d(32), true,
                                          false, Qt::white, kBrown);
  faMessageBt_->setTag(tagId_);
  faMessageBt_->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    // The tag is read at tap time, through the button that is current then.
    if (self && self->faMessageBt_) self->sendMessageAction(self->faMessageBt_->tag());
  });
  panel->addSubview(faMessageBt_);

  // The blacklist state is read only for cards that have actions. The hint text stays empty unless
  // the student is blacklisted.
  isInBlackList_ = services::IMClient::shared().isInBlacklist(faccid_);
  alertLab_ = ui::Label::create(QRectF(0, faMessageBt_->bottom() + 6, pw, 20));
  alertLab_->setTextAlignment(ui::TextAlignment::Center);
  alertLab_->setTextColor(ui::rgb(134, 134, 134));
  alertLab_->setFont(ui::Font::system(d(28)));
  alertLab_->setText(isInBlackList_ ? QStringLiteral("已添加至黑名单，小主将不会受到对方消息") : QString());
  panel->addSubview(alertLab_);

  // The underlined link shows "移除黑名单" or "加入黑名单" by the blacklist state. It is hidden for friends,
  // whose blacklist options are reached through "更多".
  addBlackList_ = ui::Label::create(QRectF(0, faMessageBt_->bottom() + d(102), pw, 30));
  const QString linkText = isInBlackList_ ? QStringLiteral("移除黑名单") : QStringLiteral("加入黑名单");
  ui::AttributedString link(linkText);
  ui::TextAttributes underline;
  underline.underline = true;
  underline.font = ui::Font::system(d(32));
  underline.color = kBrown;
  link.addAttributes(underline);
  addBlackList_->setAttributedText(link);
  addBlackList_->setFont(ui::Font::system(d(32)));
  addBlackList_->setTextColor(kBrown);
  addBlackList_->setTextAlignment(ui::TextAlignment::Center);
  addBlackList_->setUserInteractionEnabled(true);
  addBlackList_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->addHeiMingDanAction();
  }));
  addBlackList_->setHidden(isFriend);
  panel->addSubview(addBlackList_);
}

// ---- Actions ----

void DetialInfoViewController::sendMessageAction(int tag) {
  // Checking that this page is on top stops a second tap from pushing a second page while the
  // first one slides in.
  if (!isTop()) return;
  auto nav = navigationController();
  // Tag 1 opens the chat with faccid_. Any other tag opens the friend request form, which gets the
  // whole card answer.
  if (tag == 1) {
    platform::log(QStringLiteral("发送消息"));
    auto chat = std::make_shared<ChatViewController>();
    chat->setFaccid(faccid_);
    nav->pushViewController(chat, true);
    return;
  }
  platform::log(QStringLiteral("加好友"));
  auto form = std::make_shared<FriendsInviteViewController>();
  form->setDictInfo(dict_);
  nav->pushViewController(form, true);
}

void DetialInfoViewController::more() {
  // A second tap while the options page slides in opens nothing more.
  if (!isTop() || !SocialViews::isImAccount(faccid_)) return;
  auto options = std::make_shared<JoinBlackListViewController>();
  options->setIddd(faccid_);
  options->setTagId(tagId_);
  navigationController()->pushViewController(options, true);
}

// The blacklist link opens the same options page as "更多".
void DetialInfoViewController::addHeiMingDanAction() { more(); }
