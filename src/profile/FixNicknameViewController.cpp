/*
 * Edits the nickname in one text field capped at kMaxLength characters and sends it through
 * ProfileRequest::putField as "realname". viewDidLoad wires the field's clear button and edit
 * events to clearTf and textFiledEditChanged, and the confirm button to submit. submit rejects
 * empty text and hands over to postJsonDataOfvcode, which sends the text and, on the reply, writes
 * it into UserInfo and pops to the page below. sending_ stops a second submit until the request's
 * argument-less callback clears it.
 */
#include "profile/FixNicknameViewController.h"

#include "account/AccountForm.h"
#include "platform/core/Characters.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/ProfileRequest.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

using ui::d;

void FixNicknameViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  AccountForm::showTitleWithBack(*this, QStringLiteral("昵称"));
  std::weak_ptr<FixNicknameViewController> weakSelf = weakSelfAs<FixNicknameViewController>();

  field_ = Alert::DIYTextfieldWithY(*this, d(170), QStringLiteral("不超过10字"), 0);
  if (!nickname_.isNull()) field_->setText(nickname_);
  AccountForm::connectClearButtons(field_, 0, [weakSelf](ui::Button&) {
    if (auto self = weakSelf.lock()) self->clearTf();
  });
  field_->addAction(unsigned(ui::ControlEvent::EditingChanged), [weakSelf](ui::Control&) {
    if (auto self = weakSelf.lock()) self->textFiledEditChanged();
  });

  confirm_ = AccountForm::kitButton(*view(), 660, d(375), QStringLiteral("确 定"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

void FixNicknameViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (field_) field_->resignFirstResponder();
}

void FixNicknameViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void FixNicknameViewController::clearTf() {
  if (field_) field_->setText(QString());
}

void FixNicknameViewController::textFiledEditChanged() {
  // Pinyin still being composed may run past the limit; the chosen
  // characters are measured once the composition ends.
  if (field_->hasMarkedText() && field_->inputLanguage() == QLatin1String("zh-Hans")) return;
  const QString text = field_->text();
  // Length is counted with platform::Characters, not QString size, and extra input is cut to the
  // first kMaxLength counted characters: 12 typed characters become the first 10.
  if (platform::Characters::count(text) > kMaxLength) field_->setText(platform::Characters::left(text, kMaxLength));
}

void FixNicknameViewController::submit() {
  // A tap while a send is running does nothing.
  if (sending_) return;
  const QString text = field_->text();
  if (text.isEmpty()) {
    Alert::showHintMessageView(*this, QStringLiteral("昵称不能为空"));
    return;
  }
  postJsonDataOfvcode(text);
}

// The argument is ignored; the field is read again so the text sent is the one shown now.
void FixNicknameViewController::postJsonDataOfvcode(const QString&) {
  // What is sent is what the field shows now, within the limit.
  const QString text = platform::Characters::left(field_->text(), kMaxLength);
  sending_ = true;
  std::weak_ptr<FixNicknameViewController> weakSelf = weakSelfAs<FixNicknameViewController>();
  ProfileRequest::putField(
      *this, QStringLiteral("realname"), platform::Value(text),
      [weakSelf, text](const platform::Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        UserInfo::shareUserInfo().setRealname(text);
        auto nav = self->navigationController();
        // Pops to the page directly below this one; with no navigation controller or nothing
        // below, the page stays.
        if (auto below = nav ? nav->viewControllerBelow(self.get()) : nullptr) nav->popToViewController(below, true);
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->sending_ = false;
      });
}
