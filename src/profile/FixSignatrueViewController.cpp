/*
 * Edits the signature in a text view with a placeholder label inside it, capped at kMaxLength
 * characters, and sends it through ProfileRequest::putField as "signature".
 * textViewShouldChangeTextInRange checks each edit before it lands: it either allows it, trims the
 * text for a typed character, or inserts the part of a paste that fits and refuses the rest.
 * showPlaceholder runs from viewDidLoad and textViewDidChange, so the placeholder is visible only
 * while the view is empty. On a reply the text goes into UserInfo and the page pops to the one
 * below. sending_ blocks a second submit until the argument-less callback clears it.
 */
#include "profile/FixSignatrueViewController.h"

#include "account/AccountForm.h"
#include "platform/core/Characters.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "profile/ProfileRequest.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"

#include <algorithm>

using ui::d;

namespace {
// Both the first layout and showPlaceholder use this text, so the label's measured height matches
// what it shows again later.
const QString kPlaceholder = QStringLiteral("不超过30字");
}

void FixSignatrueViewController::viewDidLoad() {
  BaseViewController::viewDidLoad();
  AccountForm::showTitleWithBack(*this, QStringLiteral("签名"));
  std::weak_ptr<FixSignatrueViewController> weakSelf = weakSelfAs<FixSignatrueViewController>();
  const qreal w = ui::screenWidth();

  auto background = ui::ImageView::create(QRectF(21, d(210), w - 40, 80));
  background->setImageNamed(QStringLiteral("bg01_register"));
  view()->addSubview(background);

  textView_ = ui::TextView::create(QRectF(26, d(230), w - 56, 70));
  textView_->setBackgroundColor(ui::clearColor());
  textView_->setFont(ui::Font::house(d(36)));
  textView_->setTextColor(ui::rgb(182, 127, 45));
  textView_->setTintColor(ui::rgb(182, 127, 45));
  textView_->setDelegate(std::static_pointer_cast<ui::TextViewDelegate>(sharedSelfAs<FixSignatrueViewController>()));
  view()->addSubview(textView_);

  placeholder_ = ui::Label::create(QRectF(d(10), d(20), textView_->diy_width() - d(20), 0));
  placeholder_->setNumberOfLines(0);
  placeholder_->setBackgroundColor(ui::clearColor());
  placeholder_->setTextColor(ui::rgb(214, 186, 112));
  placeholder_->setFont(ui::Font::house(d(32)));
  placeholder_->setText(kPlaceholder);
  // The label's height is fitted to its wrapped text at the label's width; 9999 acts as an
  // unbounded height.
  placeholder_->setDiy_height(placeholder_->sizeThatFits(QSizeF(placeholder_->diy_width(), 9999)).height());
  textView_->addSubview(placeholder_);

  // The handed-in signature fills the view; an empty one leaves the
  // placeholder to say what may be written.
  if (!signature_.isNull()) textView_->setText(platform::Characters::left(signature_, kMaxLength));
  showPlaceholder(textView_->text().isEmpty());

  confirm_ = AccountForm::kitButton(*view(), 660, d(485), QStringLiteral("确 定"), 36, [weakSelf] {
    if (auto self = weakSelf.lock()) self->submit();
  });
}

void FixSignatrueViewController::showPlaceholder(bool shown) {
  // Emptying the text and zeroing the alpha together hide the label completely.
  placeholder_->setText(shown ? kPlaceholder : QString());
  placeholder_->setAlpha(shown ? 1 : 0);
}

void FixSignatrueViewController::touchesBegan(const ui::TouchSet&, const ui::TouchEvent&) {
  if (textView_) textView_->resignFirstResponder();
}

void FixSignatrueViewController::back() {
  if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

bool FixSignatrueViewController::textViewShouldChangeTextInRange(ui::TextView& textView, int start, int length,
                                                                 const QString& replacement) {
  QString text = textView.text();
  // Both values are clamped into the current text: for 5 characters, start 7 and length 3 become
  // start 5 and length 0, so left and mid stay in range.
  start = std::clamp(start, 0, int(text.size()));
  length = std::clamp(length, 0, int(text.size()) - start);
  // The text the edit would produce is built and counted; an edit that keeps it at 30 or fewer
  // goes through unchanged.
  if (platform::Characters::count(text.left(start) + replacement + text.mid(start + length)) <= kMaxLength) return true;

  Alert::showHintMessageView(*this, QStringLiteral("已超过30字"));
  if (platform::Characters::count(replacement) == 1 && platform::Characters::count(text) >= kMaxLength) {
    // Typing at the limit: the last character makes room for the new one,
    // which then goes in at the end.
    textView.setText(platform::Characters::left(text, kMaxLength - 1));
    return true;
  }
  // A paste that would pass the limit goes in as far as it fits (what of it
  // joins the last character, a family typed in parts, counts with that one).
  const QString fitted =
      platform::Characters::fit(text.left(start), replacement, text.mid(start + length), kMaxLength);
  // The result is cut to kMaxLength again, so the view never holds more than the limit.
  textView.setText(platform::Characters::left(text.left(start) + fitted + text.mid(start + length), kMaxLength));
  // The cursor goes right after the inserted part, but never past the end of the new text.
  textView.setCursorPosition(std::min(int(start + fitted.size()), int(textView.text().size())));
  // Called here so the placeholder follows text that was set directly.
  textViewDidChange(textView);
  // The text is already set, so the view's own edit is refused.
  return false;
}

void FixSignatrueViewController::textViewDidChange(ui::TextView& textView) {
  showPlaceholder(textView.text().isEmpty());
}

void FixSignatrueViewController::submit() {
  if (sending_) return;
  // Empty text only shows a hint; nothing is sent.
  if (textView_->text().isEmpty()) {
    Alert::showHintMessageView(*this, QStringLiteral("不能为空"));
    return;
  }
  postJsonDataOfvcode(textView_->text());
}

// The argument is ignored; the text view is read again and cut to kMaxLength before sending.
void FixSignatrueViewController::postJsonDataOfvcode(const QString&) {
  const QString text = platform::Characters::left(textView_->text(), kMaxLength);
  sending_ = true;
  std::weak_ptr<FixSignatrueViewController> weakSelf = weakSelfAs<FixSignatrueViewController>();
  ProfileRequest::putField(
      *this, QStringLiteral("signature"), platform::Value(text),
      [weakSelf, text](const platform::Value&) {
        auto self = weakSelf.lock();
        if (!self) return;
        UserInfo::shareUserInfo().setSignature(text);
        auto nav = self->navigationController();
        if (auto below = nav ? nav->viewControllerBelow(self.get()) : nullptr) nav->popToViewController(below, true);
      },
      [weakSelf] {
        if (auto self = weakSelf.lock()) self->sending_ = false;
      });
}
