#pragma once
// The signature editor ("签名"): a text view pre-filled with the signature
// the personal centre shows, at most 30 characters (typing at the limit
// drops the last character so the typed one ends the text, with the hint
// "已超过30字"), and "确 定", which sends PUT "/users/<uid>" {"signature":
// text}. An accepted change goes into the session record and the page
// returns to the one below it.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextView.h"
#include "shell/BaseViewController.h"

class FixSignatrueViewController : public BaseViewController, public ui::TextViewDelegate {
 public:
  static constexpr int kMaxLength = 30;

  QString className() const override { return QStringLiteral("FixSignatrueViewController"); }

  QString signature() const { return signature_; }
  void setSignature(const QString& signature) { signature_ = signature; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void back();
  void submit();
  void postJsonDataOfvcode(const QString& text);

  bool textViewShouldChangeTextInRange(ui::TextView& textView, int start, int length,
                                       const QString& replacement) override;
  void textViewDidChange(ui::TextView& textView) override;

  std::shared_ptr<ui::TextView> signatureView() const { return textView_; }
  std::shared_ptr<ui::Label> placeholderLabel() const { return placeholder_; }
  std::shared_ptr<ui::Button> confirmButton() const { return confirm_; }

 private:
  void showPlaceholder(bool shown);
  QString signature_;
  std::shared_ptr<ui::TextView> textView_;
  std::shared_ptr<ui::Label> placeholder_;
  std::shared_ptr<ui::Button> confirm_;
  bool sending_ = false;
};
