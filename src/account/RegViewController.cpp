/*
 * Runs the registration screen: it builds the mobile, code and password rows, the code button with
 * its countdown, the registration button and the agreement check box, and then drives two
 * requests. The code button checks the mobile number and sends an SMS code request through
 * SmsCodeRequest. A successful reply starts countdown_, which owns the button's caption until its
 * deadline. The registration button checks all three fields and posts them, and SignInReply
 * decides whether the reply signs in and stores the session. codeInFlight_ and regInFlight_ keep
 * each request single, and every callback reaches the screen only through a weak pointer, so a
 * closed screen drops late replies.
 */
#include "account/RegViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "account/SignInReply.h"
#include "account/SmsCodeRequest.h"
#include "platform/core/Characters.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#if __has_include("profile/XieyiViewController.h")
#include "profile/XieyiViewController.h"
#include "session/ServiceReply.h"
// Defined only when the agreement screen's header is present; without it toXieyi compiles to
// nothing and the link tap does nothing.
#define KEMORA_HAS_XIEYI 1
#endif

using platform::Value;
using ui::d;

namespace {

// Both the registration and its failure path share this prefix; the host is read from the current
// settings at each call.
QString apiBase() { return platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1"); }

// The service's refusal codes, the same for the code request and the
// registration.
QString refusalForCode(const QString& code) {
  if (code == QLatin1String("2")) return QStringLiteral("用户已存在，请直接登录");
  if (code == QLatin1String("3")) return QStringLiteral("手机号已存在");
  if (code == QLatin1String("4")) return QStringLiteral("验证码错误");
  if (code == QLatin1String("5")) return QStringLiteral("一台手机每天只能登录一个账号~");
  if (code == QLatin1String("6")) return QStringLiteral("请更新版本");
  // Any other code gives a null text, which showFailure takes as the cue to show the reply's own
  // "msg" instead.
  return QString();
}

}  // namespace

void RegViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  SmsCountdown::observeBecomeActive(*this);
  AccountForm::showTitleWithBack(*this, QStringLiteral("注册"));
  // initView adds subviews to the base view, so it runs after BaseViewController::viewDidLoad.
  initView();
}

void RegViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // iTimer is the seconds the caption shows, or the configured validity when no countdown runs.
  platform::log(QStringLiteral("iTimer = %1").arg(countdown_.iTimer()));
  // Runs on every disappearance, whatever its cause, so the callback gets the current token (null
  // when signed out) whether or not the registration succeeded.
  sendReturnText();
}

void RegViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  // The null check covers a touch that arrives before initView has built the fields.
  for (const auto& field : {mobileTf_, codeTf_, passwordTf_})
    if (field) field->resignFirstResponder();
}

void RegViewController::initView() {
  // The actions capture only a weak pointer, so no button action keeps the screen alive.
  std::weak_ptr<RegViewController> weakSelf = weakSelfAs<RegViewController>();
  auto clear = [weakSelf](ui::Button& button) {
    if (auto self = weakSelf.lock()) self->clearTf(button);
  };

  mobileTf_ =
      Alert::DIYTextfieldWithY(*this, d(210), QStringLiteral("手机号码"), QStringLiteral("请输入手机号"), 0, false);
  // kMobileRowTag is the tag clearTf matches to empty this field.
  AccountForm::connectClearButtons(mobileTf_, kMobileRowTag, clear);

  // The code row's own clear button is left without an action.
  codeTf_ = Alert::DIYShortTextfieldWithY(*this, d(370), QStringLiteral("4位验证码"), 1, 12, 170);
  // The code button shares the code row's top, starting 10 points right of the screen's middle.
  initGetCodeView(d(370));

  passwordTf_ =
      Alert::DIYTextfieldWithY(*this, d(540), QStringLiteral("密  码"), QStringLiteral("请设置密码"), 0, false);
  passwordTf_->setSecureTextEntry(true);
  AccountForm::connectClearButtons(passwordTf_, kPasswordRowTag, clear);

  // Taps go to reg(), which itself refuses while the agreement is unchecked or a registration is
  // out.
  regBt_ = AccountForm::kitButton(*view(), 685, d(700), QString(), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->reg();
  });
  // The two captions replace the one the builder made.
  for (const auto& label : regBt_->subviewsOfType<ui::Label>()) label->removeFromSuperview();
  // Both captions fill the whole button; select() shows one and hides the other by alpha, so
  // toggling never rebuilds them.
  const QRectF fill(QPointF(0, 0), regBt_->size());
  regLab_ = KMLabelb67f2d::create(fill);
  regLab_->setText(QStringLiteral("注 册"));
  regLab_->setTextColor(Qt::white);
  regLab_->setTextAlignment(ui::TextAlignment::Center);
  regLab_->setFont(ui::Font::house(d(36)));
  // agreed_ starts true, so the white caption starts visible and the gray one (alpha 0 below)
  // hidden.
  regLab_->setAlpha(1);
  regBt_->addSubview(regLab_);
  grayLab_ = KMlabel::initWithFrame(fill, Qt::white, d(36), true, false, false, 1, QStringLiteral("注 册"));
  grayLab_->setColor(QColor(91, 91, 91));
  grayLab_->setFontFloat(2);
  grayLab_->setAlpha(0);
  regBt_->addSubview(grayLab_);

  // Built last: select() touches regBt_, regLab_ and grayLab_, which must exist before the check
  // box can be tapped.
  initXieYiView();
}

void RegViewController::initGetCodeView(qreal top) {
  // countdown_ creates and keeps the button; the screen keeps the returned pointer to show the
  // busy state during a request.
  getCodeButton_ =
      countdown_.addButton(*this, QRectF(ui::screenWidth() / 2 + 10, top, 132, 56), QStringLiteral("yanzhengma"));
}

void RegViewController::initXieYiView() {
  std::weak_ptr<RegViewController> weakSelf = weakSelfAs<RegViewController>();
  // Starts with the checked image, matching agreed_'s initial true.
  agreeButton_ = ui::Button::create(QRectF(d(125), d(740) + 50, 24, 24));
  agreeButton_->setImageNamed(QStringLiteral("icon_agree"), ui::ControlState::Normal);
  agreeButton_->addAction(unsigned(ui::ControlEvent::TouchUpInside), [weakSelf](ui::Control& sender) {
    if (auto self = weakSelf.lock()) self->select(static_cast<ui::Button&>(sender));
  });
  view()->addSubview(agreeButton_);

  // The caption and the link are placed from the check box's frame, so moving the check box moves
  // the whole line.
  auto read = ui::Label::create(
      QRectF(agreeButton_->right() - 5, agreeButton_->top(), 95, agreeButton_->diy_height()));
  read->setText(QStringLiteral("我已阅读并同意"));
  read->setFont(ui::Font::system(12));
  read->setTextColor(Qt::white);
  read->setTextAlignment(ui::TextAlignment::Right);
  read->setNumberOfLines(1);
  view()->addSubview(read);

  auto link = ui::Label::create(QRectF(read->right() + 4, read->top(), 100, read->diy_height()));
  ui::AttributedString text(QStringLiteral("知岛课堂用户协议"));
  ui::TextAttributes underline;
  underline.underline = true;
  underline.font = ui::Font::system(12);
  underline.color = ui::rgb(254, 197, 54);
  text.addAttributes(underline);
  link->setAttributedText(text);
  link->setFont(ui::Font::system(12));
  link->setTextColor(ui::rgb(254, 197, 54));
  link->setTextAlignment(ui::TextAlignment::Left);
  // Needed before the tap gesture can reach the label.
  link->setUserInteractionEnabled(true);
  link->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->toXieyi();
  }));
  view()->addSubview(link);
}

void RegViewController::select(ui::Button& button) {
  // Each tap flips agreed_, and the image, the button's touchability and the two captions all
  // follow it. Example: from the initial true, one tap gives icon_disagree, kit_gray_1, an
  // untouchable button and the gray caption; a second tap restores all four.
  agreed_ = !agreed_;
  button.setImageNamed(agreed_ ? QStringLiteral("icon_agree") : QStringLiteral("icon_disagree"),
                       ui::ControlState::Normal);
  regBt_->setUserInteractionEnabled(agreed_);
  regBt_->setImageNamed(agreed_ ? QStringLiteral("kit_1") : QStringLiteral("kit_gray_1"), ui::ControlState::Normal);
  regLab_->setAlpha(agreed_ ? 1 : 0);
  grayLab_->setAlpha(agreed_ ? 0 : 1);
}

void RegViewController::toXieyi() {
#ifdef KEMORA_HAS_XIEYI
  // Without a navigation controller nothing is pushed.
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<XieyiViewController>(), true);
#endif
}

void RegViewController::clearTf(ui::Button& button) {
  // A button with any other tag clears nothing.
  if (button.tag() == kMobileRowTag)
    mobileTf_->setText(QString());
  else if (button.tag() == kPasswordRowTag)
    passwordTf_->setText(QString());
}

void RegViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

// ---- The SMS code ----

void RegViewController::click() {
  // One request at a time, and none while a countdown runs.
  if (codeInFlight_ || countdown_.isRunning()) return;
  const QString mobile = mobileTf_->text();
  // An empty field and a malformed one get different hints; both stop before any request is sent.
  if (mobile.isEmpty()) {
    Alert::showHintMessageView(*this, "请输入你的手机号码");
    return;
  }
  if (!ToolUtils::checkPhone(mobile)) {
    Alert::showHintMessageView(*this, "输入的手机号码有误");
    return;
  }
  postJsonDataOfvcode(mobile);
  // All three fields lose focus once the request is out.
  for (const auto& field : {mobileTf_, codeTf_, passwordTf_}) field->resignFirstResponder();
}

void RegViewController::postJsonDataOfvcode(const QString& mobile) {
  // Set before the send and cleared in both callbacks, so click() ignores taps until the service
  // answers or fails.
  codeInFlight_ = true;
  AccountForm::showBusy(getCodeButton_, true);
  SmsCodeRequest::send(
      *this, mobile, SmsCodeRequest::registration(),
      [](RegViewController& self, const Value& reply) {
        self.codeInFlight_ = false;
        AccountForm::showBusy(self.getCodeButton_, false);
        const QString code = AccountHints::codeText(reply);
        // On success valid_seconds is stored as text and read back as an integer. Example: for
        // "60" the caption reads 60秒 at the first tick and 1秒 at the sixtieth, and the sixty-first
        // tick gives the button back.
        if (ServiceReply::succeeded(reply)) {
          Alert::showHintMessageView(self, "验证码已经发到你手机上，请注意查收");
          self.countdown_.setValidSeconds(reply["valid_seconds"].textOr(QString("")));
          self.countdown_.start(self.countdown_.validSecondsValue());
        } else if (code == QLatin1String("1")) {
          Alert::showHintMessageView(self, "该手机已被使用");
        } else if (code == QLatin1String("2")) {
          Alert::showHintMessageView(self, "获取验证码失败");
        } else if (code == QLatin1String("3")) {
          Alert::showHintMessageView(self, "非法手机号码");
        } else if (code == QLatin1String("4")) {
          Alert::showHintMessageView(self, "非法请求");
        } else {
          Alert::showHintMessageView(self, "请更新版本");
        }
      },
      [](RegViewController& self, const net::HttpError& error, const net::HttpResponse& response) {
        self.codeInFlight_ = false;
        AccountForm::showBusy(self.getCodeButton_, false);
        // forCode is true, so a failure with an empty body shows nothing.
        self.showFailure(error, response, true);
      });
}

// Forwards to countdown_.tick(), which redraws the caption or ends the countdown.
void RegViewController::daojishi() { countdown_.tick(); }

void RegViewController::applicationDidBecomeActive(const Value&) {
  // The deadline already counts the time spent away; only the caption may be
  // behind. Time outside a countdown changes nothing.
  countdown_.refresh();
}

void RegViewController::showFailure(const net::HttpError& error, const net::HttpResponse& response, bool forCode) {
  platform::log(QStringLiteral("报错数据:%1").arg(error.text));
  // A transport failure has no usable body, so it gets the generic network hint.
  if (AccountHints::isTransport(error)) {
    Alert::showHintMessageView(*this, AccountHints::networkFailure());
    return;
  }
  // With an empty body the registration asks for an update, while the code request stays silent.
  if (response.body.isEmpty()) {
    if (!forCode) Alert::showHintMessageView(*this, "请更新版本");
    return;
  }
  const Value body = AccountHints::parse(response);
  // Example: a body with code "4" shows the fixed wrong-code text; code "9" has no entry, so the
  // body's "msg" is shown.
  const QString fixed = refusalForCode(AccountHints::codeText(body));
  if (!fixed.isNull())
    Alert::showHintMessageView(*this, fixed);
  else
    Alert::showHintMessageView(*this, body["msg"]);
}

// ---- The registration ----

void RegViewController::reg() {
  // Returns silently while a registration is out or the agreement is unchecked.
  if (regInFlight_ || !agreed_) return;
  const QString mobile = mobileTf_->text();
  const QString code = codeTf_->text();
  const QString password = passwordTf_->text();
  if (mobile.isEmpty()) {
    Alert::showHintMessageView(*this, "手机号码不能为空");
    return;
  }
  if (!ToolUtils::checkPhone(mobile)) {
    Alert::showHintMessageView(*this, "输入的手机号码有误");
    return;
  }
  if (code.isEmpty()) {
    Alert::showHintMessageView(*this, "验证码不能为空");
    return;
  }
  if (password.isEmpty()) {
    Alert::showHintMessageView(*this, "密码不能为空");
    return;
  }
  // The length is counted by platform::Characters::count. Example: 1 and 17 characters are
  // refused, while 2 and 16 pass.
  const int length = platform::Characters::count(password);
  if (length < 2 || length > 16) {
    Alert::showHintMessageView(*this, "密码的长度应设在2-16之间");
    return;
  }
  postJsonDataOfRegWithMobile(mobile, code, password);
}

void RegViewController::postJsonDataOfRegWithMobile(const QString& mobile, const QString& code,
                                                    const QString& password) {
  // Cleared first in both callbacks, so a failed request never leaves the button locked or busy.
  regInFlight_ = true;
  AccountForm::showBusy(regBt_, true);
  // The password is hashed as typed, as the login, the reset and the change
  // hash it, so that any password that registers can sign in.
  Value params = Value::Map{{QStringLiteral("username"), ToolUtils::encodingUTF8(mobile)},
                            {QStringLiteral("password"), ToolUtils::md5HexDigest(password)},
                            {QStringLiteral("verifycode"), ToolUtils::encodingUTF8(code)}};
  const Value body = ServerClient::parametersWith(params, QStringLiteral("r"));
  std::weak_ptr<RegViewController> weakSelf = weakSelfAs<RegViewController>();
  // lifetime() ties the request to the screen, and the weak pointer drops any reply that arrives
  // after the screen is gone.
  ServerClient::manager()->post(
      apiBase() + QStringLiteral("/users"), body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->regInFlight_ = false;
        AccountForm::showBusy(self->regBt_, false);
        // The parsed body goes to handleRegReply, which tells a sign-in from a refusal.
        self->handleRegReply(AccountHints::parse(response));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->regInFlight_ = false;
        AccountForm::showBusy(self->regBt_, false);
        self->showFailure(error, response, false);
      },
      lifetime());
}

void RegViewController::handleRegReply(const Value& reply) {
  // Everything is stored before the screen closes (see the login).
  if (!SignInReply::accept(*this, reply, QStringLiteral("注册失败，请稍后重试"), QStringLiteral("2"))) return;
  auto& store = platform::UserDefaults::standard();
  // Written only after a successful registration, never after a refusal.
  store.setObject(QStringLiteral("fk"), QStringLiteral("fk"));
  store.synchronize();
  // Pops only after the defaults are synchronized, so viewWillDisappear hands over the new token.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}
