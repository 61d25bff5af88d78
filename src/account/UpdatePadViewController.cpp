/*
 * Builds the password-change screen and sends the change to the server. viewDidLoad lays out three
 * secure fields from a table, each with a clear button bound to its own clearTf method, and a
 * confirm button that calls submit. submit checks the entries and stops at the first one that
 * fails, showing a hint. putJsonData then sends both passwords, each passed through
 * ToolUtils::md5HexDigest, as a PUT to the signed-in user's path. submitting_ is raised before the
 * request and lowered in either callback, so taps in between are ignored; on success the stack
 * returns to the settings screen.
 */
#include "account/UpdatePadViewController.h"

#include "account/AccountForm.h"
#include "account/AccountHints.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/RequestSession.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "session/ServiceReply.h"

using platform::Value;

void UpdatePadViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  std::weak_ptr<UpdatePadViewController> weakSelf = weakSelfAs<UpdatePadViewController>();
  titleLab()->setText(QStringLiteral("修改密码"));
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->back();
  });

  // Each row holds its vertical position, its placeholder, the member field it fills and the
  // member function its clear button calls.
  const struct {
    qreal y;
    const char* placeholder;
    std::shared_ptr<ui::TextField>* field;
    void (UpdatePadViewController::*clear)();
  } rows[] = {{70, "请输入旧密码", &oldTf_, &UpdatePadViewController::clearTf1},
              {140, "请输入新密码", &newTf_, &UpdatePadViewController::clearTf2},
              {210, "请再次输入新密码", &new2Tf_, &UpdatePadViewController::clearTf3}};
  for (const auto& row : rows) {
    *row.field = Alert::DIYTextfieldWithY(*this, row.y, QString::fromUtf8(row.placeholder), 0);
    (*row.field)->setSecureTextEntry(true);
    // The member pointer is copied so the lambda captures it by value, since row is a reference
    // into the local table.
    const auto clear = row.clear;
    AccountForm::connectClearButtons(*row.field, 0, [weakSelf, clear](ui::Button&) {
      // Calls the captured member on the locked screen; for example, the second row's clear button
      // runs clearTf2, which empties newTf_.
      if (auto self = weakSelf.lock()) ((*self).*clear)();
    });
  }

  submitBt_ = AccountForm::kitButton(*view(), 660, 280, QStringLiteral("确认"), 32, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

// The null check covers touches that arrive before viewDidLoad has made the fields.
void UpdatePadViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  for (const auto& field : {oldTf_, newTf_, new2Tf_})
    if (field) field->resignFirstResponder();
}

void UpdatePadViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void UpdatePadViewController::clearTf1() { oldTf_->setText(QString()); }
void UpdatePadViewController::clearTf2() { newTf_->setText(QString()); }
void UpdatePadViewController::clearTf3() { new2Tf_->setText(QString()); }

void UpdatePadViewController::submit() {
  // submitting_ is set in putJsonData and cleared by whichever callback answers first.
  if (submitting_) return;  // one change at a time
  const QString oldPassword = oldTf_->text();
  const QString newPassword = newTf_->text();
  const QString again = new2Tf_->text();
  if (oldPassword.isEmpty()) {
    Alert::showHintMessageView(*this, "旧密码不能为空");
    return;
  }
  if (newPassword.isEmpty()) {
    Alert::showHintMessageView(*this, "新密码不能为空");
    return;
  }
  if (again.isEmpty()) {
    Alert::showHintMessageView(*this, "再次输入新密码不能为空");
    return;
  }
  // The entries are compared exactly as typed, so a trailing blank in only one of them makes them
  // differ.
  if (newPassword != again) {
    Alert::showHintMessageView(*this, "两次输入的新密码不一致");
    return;
  }
  putJsonData(oldPassword, newPassword);
}

void UpdatePadViewController::putJsonData(const QString& oldPassword, const QString& newPassword) {
  const QString path = RequestSession::userPath();
  if (path.isNull()) {  // no student signed in: no account to change
    Alert::showHintMessageView(*this, "请先登录");
    return;
  }
  // The flag is raised only after the sign-in check, so a refused submission does not lock the
  // button.
  submitting_ = true;
  // For example, a user path "/u/7" gives apiHost + "/kemoraapi/v1/u/7".
  const QString url = QStringLiteral("%1%2%3").arg(platform::Settings::current().apiHost,
                                                   QStringLiteral("/kemoraapi/v1"), path);
  const Value body = Value::Map{{QStringLiteral("oldpassword"), ToolUtils::md5HexDigest(oldPassword)},
                                {QStringLiteral("password"), ToolUtils::md5HexDigest(newPassword)}};
  std::weak_ptr<UpdatePadViewController> weakSelf = weakSelfAs<UpdatePadViewController>();
  ServerClient::manager()->put(
      url, body,
      [weakSelf](const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        // The flag is cleared before the reply is read, so the student can try again after a
        // refusal.
        self->submitting_ = false;
        const Value reply = AccountHints::parse(response);
        if (ServiceReply::succeeded(reply)) {
          self->returnToSettings();
          return;
        }
        Alert::showHintMessageView(*self, reply["msg"]);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakSelf.lock();
        if (!self) return;
        self->submitting_ = false;
        // A forbidden error leads to signing in again instead of showing a hint.
        if (AccountHints::isForbidden(error)) {
          Alert::reLogin(*self);
          return;
        }
        const Value reply = AccountHints::parse(response);
        // Every other error is logged. Only a transport failure is shown to the student; any other
        // error leaves the screen silent.
        platform::log(QStringLiteral("报错数据:%1 %2 (%3)")
                          .arg(reply["detail"].text(), reply["msg"].text(), error.text));
        if (AccountHints::isTransport(error)) Alert::showHintMessageView(*self, AccountHints::networkFailure());
      },
      lifetime());
}

void UpdatePadViewController::returnToSettings() {
  auto nav = navigationController();
  if (!nav) return;
  // The settings screen is known by its class name: it lives in another area.
  for (const auto& screen : nav->viewControllers()) {
    // The first match from the bottom of the stack wins; if none matches, only this screen is
    // popped.
    if (screen->className() == QLatin1String("SetViewController")) {
      nav->popToViewController(screen, true);
      return;
    }
  }
  nav->popViewControllerAnimated(true);
}
