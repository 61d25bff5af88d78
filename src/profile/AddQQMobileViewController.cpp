/*
 * Binds one number, phone or QQ, to the profile. viewDidLoad builds the field and confirm button,
 * plus an explanation label for the phone kind. submit checks the text and opens the first
 * confirmation panel, and clickAlertView moves on to a second panel. Only "go on" in the second
 * panel sends the number through postJsonDataOfvcode. queren_ tells the two panels apart: it is
 * null for the first, "确认" once the second is shown, and cancel or an overlay tap clears it.
 * sending_ and panel_ block repeat submissions.
 */
#include "profile/AddQQMobileViewController.h"

#include "account/AccountForm.h"
#include "platform/core/Characters.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "profile/ProfileRequest.h"
#include "profile/UserViewController.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/MakerInfo.h"

#include <algorithm>
#include <cmath>

using ui::d;

namespace {

// The texts for each kind; kKinds[0] is the phone kind and kKinds[1] the QQ kind, and key is the
// member name sent in the PUT body.
struct Kind {
  const char* title;
  const char* placeholder;
  const char* empty;
  const char* key;
  // The two panels' messages; the part after the line break shows in red.
  const char* first;
  const char* second;
};
const Kind kKinds[2] = {
    {"编辑电话号码", "请输入电话号码", "电话号码不能为空", "mobilenumber",
     "你确定绑定手机号 %1 吗？\n手机号一旦绑定将无法修改！", "手机号绑定后真的不能改了哦~\n请再确认一次号码哦~"},
    {"QQ", "QQ号码", "QQ号码不能为空", "qq", "你确定绑定QQ %1 吗？\nQQ一旦绑定将无法修改！",
     "QQ绑定后真的不能改了哦~\n以后只能给这个号充Q币了哦~"},
};

// Every type other than kMobile maps to the QQ entry, so an unexpected value such as 5 behaves
// like kQQ and never indexes past the two entries.
const Kind& kindOf(int type) { return kKinds[type == AddQQMobileViewController::kMobile ? 0 : 1]; }

}  // namespace

void AddQQMobileViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  const Kind& kind = kindOf(type_);
  AccountForm::showTitleWithBack(*this, QString::fromUtf8(kind.title));
  std::weak_ptr<AddQQMobileViewController> weakSelf = weakSelfAs<AddQQMobileViewController>();

  // The field's height is a share of the screen's (the shared form field's).
  const qreal fieldHeight = ui::screenHeight() * Alert::kFieldHeightFactor;
  // The QQ kind keeps these defaults; the phone branch below can only move them further down.
  qreal fieldTop = d(230);
  qreal confirmTop = d(400);
  if (type_ == kMobile) {
    // Placed in points at 130, the field would lie over the explanation
    // (at 230 units) and under the confirm button (at 400 units) at every
    // width: the explanation keeps its place, the field comes under it and
    // the button under the field, never above their own places.
    auto explanation = ui::Label::create(QRectF(30, d(230), ui::screenWidth() - 60, 30));
    explanation->setTextColor(ui::white());
    explanation->setFont(ui::Font::house(18));
    explanation->setText(QStringLiteral("请输入你的电话号码"));
    view()->addSubview(explanation);
    // With d(230) = 115, the explanation's bottom is 145 and the field starts at 155, because 155
    // is more than 130. The button then goes at least d(40) under the field.
    fieldTop = std::max<qreal>(130, explanation->bottom() + 10);
    confirmTop = std::max(d(400), fieldTop + fieldHeight + d(40));
  }
  // The field is kept because clearTf, touchesBegan, submit and the send all read it, so
  // viewDidLoad must run before any of them.
  field_ = Alert::DIYTextfieldWithY(*this, fieldTop, QString::fromUtf8(kind.placeholder), 1);
  AccountForm::connectClearButtons(field_, 0, [weakSelf](ui::Button&) {
    if (auto self = weakSelf.lock()) self->clearTf();
  });

  confirm_ = AccountForm::kitButton(*view(), 660, confirmTop, QStringLiteral("确 定"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

// A touch anywhere on the view hides the keyboard.
void AddQQMobileViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (field_) field_->resignFirstResponder();
}

void AddQQMobileViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void AddQQMobileViewController::clearTf() {
  if (field_) field_->setText(QString());
}

void AddQQMobileViewController::submit() {
  // Returns while a request is out or a panel is up, so repeated taps can neither stack panels nor
  // send twice.
  if (sending_ || panel_) return;
  const QString text = field_->text();
  if (text.isEmpty()) {
    Alert::showHintMessageView(*this, QString::fromUtf8(kindOf(type_).empty));
    return;
  }
  if (type_ == kQQ) {
    // Lengths of 4 or less, or 11 or more, are malformed. Lengths 5 to 7 get the service QQ hint,
    // so only 8, 9 or 10 characters go on. For example, "12345678" passes and "1234567" gets the
    // hint. The phone kind is only checked for emptiness.
    const int length = platform::Characters::count(text);
    if (length <= 4 || length >= 11) {
      Alert::showHintMessageView(*this, QStringLiteral("QQ号码格式不正确"));
      return;
    }
    if (length <= 7) {
      Alert::showHintMessageView(*this, QStringLiteral("QQ号码异常，请联系知岛客服QQ：") + MakerInfo::serviceQQ());
      return;
    }
  }
  field_->resignFirstResponder();
  initbgButton();
}

void AddQQMobileViewController::initbgButton() {
  // %1 in the first message is replaced by the typed number.
  showPanel(QStringLiteral("绑定确认"), QString::fromUtf8(kindOf(type_).first).arg(field_->text()),
            QStringLiteral("继续"));
}

void AddQQMobileViewController::initbgButton2Ci() {
  showPanel(QStringLiteral("绑定二次确认"), QString::fromUtf8(kindOf(type_).second), QStringLiteral("确认"));
  // Marks the second panel as shown, so the next "go on" in clickAlertView sends instead of asking
  // again.
  queren_ = QStringLiteral("确认");
}

// Paints red everything after the first line break. For "ab\ncd", brk = 2 and the range starts at
// 3 with length 5 − 2 − 1 = 2, covering "cd". A message without a break keeps the base colour
// throughout.
std::shared_ptr<ui::Label> AddQQMobileViewController::messageLabel(const QRectF& frame, const QString& message) const {
  auto label = ui::Label::create(frame);
  label->setFont(ui::Font::system(d(32)));
  label->setTextColor(ui::rgb(182, 127, 45));
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setNumberOfLines(0);
  ui::AttributedString text(message);
  const int brk = int(message.indexOf(QLatin1Char('\n')));
  if (brk >= 0) {
    ui::TextAttributes red;
    red.color = ui::rgb(255, 0, 0);
    text.addAttributes(red, brk + 1, int(message.size()) - brk - 1);
  }
  label->setAttributedText(text);
  return label;
}

void AddQQMobileViewController::showPanel(const QString& title, const QString& message, const QString& right) {
  // Any panel already showing is removed first, so panels are replaced rather than stacked.
  clearView();
  std::weak_ptr<AddQQMobileViewController> weakSelf = weakSelfAs<AddQQMobileViewController>();
  const qreal w = ui::screenWidth(), h = ui::screenHeight();

  overlay_ = ui::View::create(ui::mainScreenBounds());
  overlay_->setBackgroundColor(ui::black(0.8));
  overlay_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    auto self = weakSelf.lock();
    if (!self) return;
    // Closing without an answer is a "取消": a binding that cannot be undone
    // is always confirmed twice.
    self->queren_.clear();
    self->clearView();
  }));
  view()->addSubview(overlay_);

  panel_ = ui::Button::create(QRectF((w - d(600)) / 2, (h - d(430)) / 2, d(600), d(430)));
  panel_->setAdjustsImageWhenHighlighted(false);
  panel_->setBackgroundImage(ui::Image::named(QStringLiteral("kuang")).resizableImage(ui::EdgeInsets(25, 10, 25, 10)));
  view()->addSubview(panel_);

  auto titleLabel = KMLabelb67f2d::create(QRectF(0, 14, panel_->diy_width(), 30));
  titleLabel->setTextColor(ui::white());
  titleLabel->setTextAlignment(ui::TextAlignment::Center);
  titleLabel->setFont(ui::Font::system(d(36)));
  titleLabel->setText(title);
  panel_->addSubview(titleLabel);

  auto text = messageLabel(QRectF(d(60), d(120), panel_->diy_width() - d(120), d(130)), message);
  // The message ends with the red warning that the binding cannot be undone.
  // A long number wraps its first line, and three lines are more than 130
  // units hold: the label then gets its text's height instead, and the panel
  // grows by as much (centred still), so that the warning is never cut.
  const qreal needed = std::ceil(text->sizeThatFits(QSizeF(text->diy_width(), 9999)).height());
  if (needed > text->diy_height()) {
    const qreal extra = needed - text->diy_height();
    text->setDiy_height(needed);
    // If the box is 65 high and the text needs 80, extra = 15. The panel grows by 15 and its top
    // rises by 7.5, so its centre stays put.
    panel_->setFrame(QRectF(panel_->left(), (h - panel_->diy_height() - extra) / 2, panel_->diy_width(),
                            panel_->diy_height() + extra));
  }
  panel_->addSubview(text);

  const qreal bw = d(220), bh = d(111), gap = d(40);
  // Centres both buttons and the gap between them: with panel width 300, bw = 110 and gap = 20,
  // left = 30, so the buttons start at 30 and 160.
  const qreal left = (panel_->diy_width() - 2 * bw - gap) / 2;
  const struct {
    int tag;
    QString caption;
    const char* image;
    const char* pressed;
  } buttons[] = {{kCancelTag, QStringLiteral("取消"), "select_grade_leftbt", "select_grade_leftbt_c"},
                 {kGoOnTag, right, "select_grade_rightbt", "select_grade_rightbt_c"}};
  for (int i = 0; i < 2; ++i) {
    // The buttons sit d(35) under the message label's bottom, so they follow the label when it
    // grows.
    auto button = ui::Button::create(QRectF(left + i * (bw + gap), text->bottom() + d(35), bw, bh));
    // clickAlertView tells the buttons apart only by this tag; the right button's caption changes
    // per panel, but its tag is always kGoOnTag.
    button->setTag(buttons[i].tag);
    button->setImageNamed(QString::fromUtf8(buttons[i].image), ui::ControlState::Normal);
    button->setImageNamed(QString::fromUtf8(buttons[i].pressed), ui::ControlState::Highlighted);
    button->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
      if (auto self = weakSelf.lock()) self->clickAlertView(static_cast<ui::Button&>(sender));
    });
    auto caption = KMLabelb67f2d::create(QRectF(QPointF(0, 0), button->size()));
    caption->setTextColor(ui::white());
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setFont(ui::Font::house(d(32)));
    caption->setText(buttons[i].caption);
    button->addSubview(caption);
    panel_->addSubview(button);
  }
}

// With nothing shown, both checks fail and the resets change nothing. Resetting panel_ is what
// lets submit accept the next tap.
void AddQQMobileViewController::clearView() {
  if (overlay_) overlay_->removeFromSuperview();
  if (panel_) panel_->removeFromSuperview();
  overlay_.reset();
  panel_.reset();
}

void AddQQMobileViewController::clickAlertView(ui::Button& sender) {
  const int tag = sender.tag();
  // The panel goes first, so each branch below starts with no panel on screen.
  clearView();
  if (tag == kCancelTag) {
    queren_.clear();
    return;
  }
  // Any tag other than the two known ones only closes the panel.
  if (tag != kGoOnTag) return;
  // A null queren_ means the first panel has just been answered.
  if (queren_.isNull()) {
    initbgButton2Ci();
    return;
  }
  // Cleared before sending, so after a failed request the next attempt asks twice again.
  queren_.clear();
  postJsonDataOfvcode(field_->text());
}

void AddQQMobileViewController::postJsonDataOfvcode(const QString&) {
  if (sending_) return;
  // The number is read from the field when the request is built, and the success handler stores
  // that captured copy.
  const QString number = field_->text();
  const QString key = QString::fromUtf8(kindOf(type_).key);
  // Set before the request and cleared by the failure handler, so submit and this method refuse a
  // second send meanwhile.
  sending_ = true;
  std::weak_ptr<AddQQMobileViewController> weakSelf = weakSelfAs<AddQQMobileViewController>();
  ProfileRequest::putField(
      *this, key, platform::Value(number),
      [weakSelf, number](const platform::Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        UserInfo& user = UserInfo::shareUserInfo();
        if (self->type_ == kMobile)
          user.setMobilenumber(number);
        else
          user.setQq(number);
        auto nav = self->navigationController();
        // Only the controller directly below this one is considered. The personal centre there is
        // told "绑定成功", and any controller below is then popped to.
        auto below = nav ? nav->viewControllerBelow(self.get()) : nullptr;
        if (auto centre = std::dynamic_pointer_cast<UserViewController>(below))
          centre->setBindingInfo(QStringLiteral("绑定成功"));
        if (below) nav->popToViewController(below, true);
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->sending_ = false;
      });
}
