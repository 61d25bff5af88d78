/*
 * Signs the student in. initView lays out the user and password fields, the login button and a
 * tappable label that pushes the recovery flow. login() checks that both fields are filled, then
 * posts the user name and the MD5 of the password. loggingIn_ and the disabled button keep one
 * request out. The parsed reply goes to SignInReply::accept; only on acceptance is the grade list
 * asked for and the screen popped. getGrades holds the screen strongly, so its reply still lands
 * after the pop.
 */
#include "account/LoginViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "account/ForgetPsdViewController.h"
#include "account/SignInReply.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

using platform::Value;
using ui::d;

void LoginViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  initView();
}

void LoginViewController::viewWillDisappear(bool animated) {
  BaseViewController::viewWillDisappear(animated);
  // This runs on every disappearance, both the pop after a sign-in and a push into the recovery
  // flow.
  sendReturnText();
}

void LoginViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (mobileTf_) mobileTf_->resignFirstResponder();
  if (passwordTf_) passwordTf_->resignFirstResponder();
}

void LoginViewController::initView() {
  std::weak_ptr<LoginViewController> weakSelf = weakSelfAs<LoginViewController>();
  AccountForm::showTitleWithBack(*this, QStringLiteral("登录"));

  mobileTf_ = Alert::DIYTextfieldWithY(*this, d(206), QStringLiteral("用户名"), QStringLiteral("手机号/邮箱"), 0, false);
  // The field starts with the string stored under "oldMobile" in the standard user defaults.
  mobileTf_->setText(platform::UserDefaults::standard().string(QStringLiteral("oldMobile")));
  auto clear = [weakSelf](ui::Button& button) {
    if (auto self = weakSelf.lock()) self->clearTf(button);
  };
  // Both rows share one closure. The tag each row's buttons receive is what clearTf reads to pick
  // the field.
  AccountForm::connectClearButtons(mobileTf_, kUserRowTag, clear);

  passwordTf_ = Alert::DIYTextfieldWithY(*this, d(360), QStringLiteral("密  码"), QString(""), 0, false);
  passwordTf_->setSecureTextEntry(true);
  AccountForm::connectClearButtons(passwordTf_, kPasswordRowTag, clear);

  loginBt_ = AccountForm::kitButton(*view(), 685, d(540), QStringLiteral("登 录"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->login();
  });

  forgetPsdLab_ = KMlabel::initWithFrame(QRectF(d(535), d(700), d(160), d(40)), Qt::white, d(36), true, false, false,
                                         0, QStringLiteral("忘记密码"));
  forgetPsdLab_->setColor(QColor(14, 43, 46));
  forgetPsdLab_->setFontFloat(2);
  // Interaction is switched on so the tap recognizer added below can fire on the label.
  forgetPsdLab_->setUserInteractionEnabled(true);
  forgetPsdLab_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf] {
    if (auto self = weakSelf.lock()) self->forgetPassword();
  }));
  view()->addSubview(forgetPsdLab_);
}

void LoginViewController::clearTf(ui::Button& button) {
  // A tag other than the two row constants clears nothing.
  if (button.tag() == kUserRowTag)
    mobileTf_->setText(QString());
  else if (button.tag() == kPasswordRowTag)
    passwordTf_->setText(QString());
}

void LoginViewController::back() {
  // This pop is not animated, unlike the back buttons of the recovery screens.
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

void LoginViewController::forgetPassword() {
  if (auto nav = navigationController()) nav->pushViewController(std::make_shared<ForgetPsdViewController>(), true);
}

// Keeps one button of a group as the chosen one: the new button is disabled and the one chosen
// before is re-enabled. Passing the chosen one again only disables it once more, and a null button
// changes nothing.
void LoginViewController::change(const std::shared_ptr<KmButton>& button) {
  if (!button) return;
  button->setEnabled(false);
  if (previousBtn_ && previousBtn_ != button) previousBtn_->setEnabled(true);
  previousBtn_ = button;
}

void LoginViewController::login() {
  // This also holds while the request is out, because the flag is only cleared in the reply
  // handlers.
  if (loggingIn_) return;  // one request at a time
  const QString username = mobileTf_->text();
  const QString password = passwordTf_->text();
  if (username.isEmpty()) {
    Alert::showHintMessageView(*this, "请输入的手机号码或邮箱");
    return;
  }
  if (password.isEmpty()) {
    Alert::showHintMessageView(*this, "密码不能为空");
    return;
  }
  mobileTf_->resignFirstResponder();
  passwordTf_->resignFirstResponder();
  postJsonDataWithUsername(username, password);
}

// The flag and the button's enabled state always change together. Both handlers clear them first,
// before any early return.
void LoginViewController::setLoggingIn(bool on) {
  loggingIn_ = on;
  AccountForm::showBusy(loginBt_, on);
}

void LoginViewController::postJsonDataWithUsername(const QString& username, const QString& password) {
  setLoggingIn(true);
  // The user name goes as typed; the password as the MD5 of the text as typed.
  Value params = Value::Map{{QStringLiteral("username"), username},
                            {QStringLiteral("password"), ToolUtils::md5HexDigest(password)}};
  // What is posted is the Value that ServerClient::parametersWith builds from params and "l", not
  // params itself.
  const Value body = ServerClient::parametersWith(params, QStringLiteral("l"));
  auto manager = ServerClient::manager();
  // The timeout is set on the manager before the post, so kLoginTimeout applies to this request.
  manager->setTimeout(kLoginTimeout);
  const QString url = platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1") + QStringLiteral("/auth");
  std::weak_ptr<LoginViewController> weakSelf = weakSelfAs<LoginViewController>();
  manager->post(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->setLoggingIn(false);
        self->handleReply(AccountHints::parse(response));
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->setLoggingIn(false);
        platform::log(QStringLiteral("登录失败: %1").arg(error.text));
        // With no HTTP reply there is no body, so the fixed network message is shown. Unlike
        // showCommonFailure, a refused session gets no re-login here; it shows the body's msg like
        // any other error.
        if (AccountHints::isTransport(error)) {
          Alert::showHintMessageView(*self, AccountHints::networkFailure());
          return;
        }
        // The service's own words, when it sent any.
        Alert::showHintMessageView(*self, AccountHints::parse(response)["msg"]);
      },
      lifetime());
}

void LoginViewController::handleReply(const Value& reply) {
  // Not a sign-in: nothing is stored, the screen stays for another try. A
  // sign-in is stored whole before the screen closes, so that the study tab's
  // gate, which runs once the pager's stack is gone, finds the whole session.
  if (!SignInReply::accept(*this, reply, QStringLiteral("登录失败，请稍后重试"), QStringLiteral("1"))) return;
  // The grade request is started after acceptance and before the pop; the pop does not wait for
  // it.
  getGrades();
  if (auto nav = navigationController()) nav->popViewControllerAnimated(false);
}

void LoginViewController::getGrades() {
  const QString url = platform::Settings::current().apiHost + QStringLiteral("/kemoraapi/v1/grades");
  // The screen closes at once; the request keeps it until the list is in.
  auto self = sharedSelfAs<LoginViewController>();
  ServerClient::manager()->get(
      url,
      [self](const net::HttpResponse& response) {
        const Value grades = Alert::getDict(response.bodyText())["grades"];
        // The stored grades are replaced only when "grades" is a list; any other body leaves them
        // as they were.
        if (grades.isList()) UserInfo::shareUserInfo().setGrades(grades);
      },
      [self](const net::HttpError& error, const net::HttpResponse& response) {
        // A refused session also runs the re-login. In every case the log gets the parsed body as
        // JSON, or the error text when the body was empty or not JSON.
        if (AccountHints::isForbidden(error)) Alert::reLogin(*self);
        const Value body = AccountHints::parse(response);
        platform::log(QStringLiteral("报错数据:%1").arg(body.isNothing() ? error.text : QString::fromUtf8(body.toJson())));
      });
}
