/*
 * Builds the friend request form and sends the request. The top line chains three labels: "正在添加",
 * the card's nickname and "为好友". Below it are a "我是" label, a name field, a clear button and a
 * send button. Typing is cut to kMaxName characters as it happens. sendInviteAction checks the
 * name with nameFits and sends one IMClient request. Its answer is handed to a
 * DetialInfoViewController directly below this page, and the stack pops to that page. Every
 * callback holds the controller weakly, so an answer arriving after the page is gone does nothing.
 */
#include "social/FriendsInviteViewController.h"

#include "platform/core/Characters.h"
#include "platform/core/Log.h"
#include "platform/services/IMClient.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMlabel.h"
#include "social/DetialInfoViewController.h"
#include "social/SocialViews.h"

#include <algorithm>

using ui::d;

namespace {

// Every label of the form's top lines shares this styling: size d(32), setColor with one fixed
// dark colour, and font float 2. Only the colour given to initWithFrame and the text differ.
std::shared_ptr<KMlabel> lineLabel(const QRectF& frame, const QColor& colour, const QString& text) {
  auto label = KMlabel::initWithFrame(frame, colour, d(32), false, false, false, 0, text);
  label->setColor(ui::rgb(25, 65, 68));
  label->setFontFloat(2);
  return label;
}

// Fits a label's width to its text, no wider than `limit`; the height stays.
void fitWidth(ui::Label& label, qreal limit) {
  // Measures at the label's current height, then keeps the smaller width. For example, a nickname
  // measuring 260 wide with a limit of 200 gets width 200.
  const QSizeF fit = label.sizeThatFits(QSizeF(limit, label.diy_height()));
  label.setDiy_width(std::min(limit, fit.width()));
}

}  // namespace

// Counts with platform::Characters::count, not QString length. The raw name must be 2 to 16 and
// the trimmed name at least 2. So " ab" passes (3 and 2), " a " fails (trimmed 1), and any raw
// count above 16 fails even if trimming would shorten it.
bool FriendsInviteViewController::nameFits(const QString& name) {
  const int n = platform::Characters::count(name);
  return n >= kMinName && n <= kMaxName && platform::Characters::count(name.trimmed()) >= kMinName;
}

void FriendsInviteViewController::viewDidLoad() {
  setTitleString(QStringLiteral("好友请求"));
  BaseViewController::viewDidLoad();
  const QString faccid = SocialViews::textOf(dictInfo_["faccid"]);
  // The callback only logs how many users came back; the id string it receives is ignored.
  services::IMClient::shared().fetchUsers({faccid}, [](const QString&, const QList<services::IMUser>& users) {
    if (!users.isEmpty()) platform::log(QStringLiteral("更新用户信息 %1").arg(users.size()));
  });

  std::weak_ptr<FriendsInviteViewController> weakSelf = weakSelfAs<FriendsInviteViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  const qreal top = d(156) + 20;
  // Each label starts at the previous label's right() + d(5), so fitWidth must run before the next
  // label is placed. Otherwise the line keeps the d(160) placeholder widths.
  auto adding = lineLabel(QRectF(d(32), top, d(160), d(34)), Qt::white, QStringLiteral("正在添加"));
  fitWidth(*adding, ui::screenWidth());
  view()->addSubview(adding);
  auto nickname = lineLabel(QRectF(adding->right() + d(5), top, d(160), d(34)), ui::rgb(147, 252, 255),
                            SocialViews::textOf(dictInfo_["nickname"]));
  fitWidth(*nickname, 200);
  view()->addSubview(nickname);
  auto asFriend = lineLabel(QRectF(nickname->right() + d(5), top, d(160), d(34)), Qt::white, QStringLiteral("为好友"));
  fitWidth(*asFriend, 200);
  view()->addSubview(asFriend);

  auto iAm = lineLabel(QRectF(d(32), adding->bottom() + d(100), d(100), adding->diy_height()), Qt::white,
                       QStringLiteral("我是"));
  fitWidth(*iAm, 200);
  view()->addSubview(iAm);

  // The field is placed relative to the "我是" label's top, so the label must be laid out first.
  nameTf_ = Alert::DIYTextfieldWithY(*this, iAm->top() - d(35), QString(), 0, true);
  // The shared field brings a clear button of its own, without an action, at
  // nearly the place of this page's clear button: it goes, so the student
  // sees one clear button, the one that empties the field.
  if (auto container = nameTf_->superview())
    for (const auto& button : container->subviewsOfType<ui::Button>())
      if (button->currentImageName() == QLatin1String("clear")) button->removeFromSuperview();
  const QString own = UserInfo::shareUserInfo().realname().text();
  // The field is left empty only when the real-name text is exactly "没有名字". Any other name is
  // prefilled, cut to kMaxName characters so it starts within the cap.
  if (own != QStringLiteral("没有名字")) nameTf_->setText(platform::Characters::left(own, kMaxName));
  nameTf_->onTextChanged([weakSelf] {
    if (auto self = weakSelf.lock()) self->textFiledEditChanged();
  });

  auto clear = ui::Button::create(QRectF(d(610), iAm->top() + d(6), d(44), d(44)));
  clear->setImageNamed(QStringLiteral("clear"), ui::ControlState::Normal);
  clear->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->clearTf();
  });
  view()->addSubview(clear);

  sendBt_ = ComButtom::initWithFrame(QRectF((ui::screenWidth() - d(685)) / 2, d(700), d(685), d(127)), QString(),
                                     QString(), QStringLiteral("kit_1"), QStringLiteral("kit_click_1"),
                                     QStringLiteral("发 送"), d(32), true, false, Qt::white, ui::palette::brown());
  sendBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->sendInviteAction();
  });
  view()->addSubview(sendBt_);
}

void FriendsInviteViewController::textFiledEditChanged() {
  // While a zh-Hans input method still has marked (uncommitted) text, the field is left alone. The
  // cap applies once the text is committed, so a composition in progress is not broken.
  if (nameTf_->inputLanguage() == QLatin1String("zh-Hans") && nameTf_->hasMarkedText()) return;
  if (platform::Characters::count(nameTf_->text()) > kMaxName) nameTf_->setText(platform::Characters::left(nameTf_->text(), kMaxName));
}

void FriendsInviteViewController::clearTf() { nameTf_->setText(QString()); }

void FriendsInviteViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FriendsInviteViewController::sendInviteAction() {
  if (sending_) return;  // one request at a time
  // The untrimmed text is validated, but the message carries the trimmed name.
  const QString name = nameTf_->text();
  if (!nameFits(name)) {
    Alert::showHintMessageView(*this, QStringLiteral("只能填写2-16个字"));
    return;
  }
  const QString faccid = SocialViews::textOf(dictInfo_["faccid"]);
  sending_ = true;
  std::weak_ptr<FriendsInviteViewController> weakSelf = weakSelfAs<FriendsInviteViewController>();
  services::IMClient::shared().requestFriend(
      faccid, QStringLiteral("我是%1").arg(name.trimmed()), [weakSelf](const QString& error) {
        auto self = weakSelf.lock();
        if (!self) return;
        // An error is only logged; the result is still reported to the page below as a failure
        // text.
        if (!error.isEmpty()) platform::log(QStringLiteral("friend request: %1").arg(error));
        auto nav = self->navigationController();
        const auto stack = nav ? nav->viewControllers() : std::vector<std::shared_ptr<ui::ViewController>>();
        // Finds this page by shared_ptr equality. At begin() there is no page below to return to.
        const auto mine = std::find(stack.begin(), stack.end(), self);
        if (mine == stack.end() || mine == stack.begin()) {
          self->sending_ = false;  // left the stack meanwhile: nothing to report to
          return;
        }
        // The page is leaving: sending_ stays set, so nothing goes out twice.
        auto below = *(mine - 1);
        // Only a DetialInfoViewController below receives the result text. Any other page below is
        // still popped to, without a message.
        if (auto detail = std::dynamic_pointer_cast<DetialInfoViewController>(below))
          detail->setString(error.isEmpty() ? QStringLiteral("好友申请发送成功") : QStringLiteral("好友申请请求失败"));
        nav->popToViewController(below, true);
      });
}
