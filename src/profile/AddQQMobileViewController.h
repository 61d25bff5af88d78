#pragma once
// Binds a phone number (kind 0, "编辑电话号码") or a QQ number (kind 1,
// "QQ") to the profile. The number is typed, confirmed twice in two dimmed
// panels (a binding cannot be undone), then sent with PUT "/users/<uid>"
// ({"mobilenumber": text} or {"qq": text}). On "code" 0 the number goes into
// the session record and the personal centre below is told "绑定成功".
//
// Closing a panel by its dark overlay counts as "取消": the next attempt
// asks twice again.
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "shell/BaseViewController.h"

class AddQQMobileViewController : public BaseViewController {
 public:
  static constexpr int kMobile = 0;
  static constexpr int kQQ = 1;
  static constexpr int kCancelTag = 100;
  static constexpr int kGoOnTag = 101;

  QString className() const override { return QStringLiteral("AddQQMobileViewController"); }

  int type() const { return type_; }
  void setType(int type) { type_ = type; }

  void viewDidLoad() override;
  void touchesBegan(const ui::TouchSet& touches, const ui::TouchEvent& event) override;

  void back();
  void submit();
  void initbgButton();
  void initbgButton2Ci();
  void clickAlertView(ui::Button& sender);
  // Removes the panel and its overlay.
  void clearView();
  void postJsonDataOfvcode(const QString& text);
  void clearTf();

  std::shared_ptr<ui::TextField> numberField() const { return field_; }
  std::shared_ptr<ui::Button> confirmButton() const { return confirm_; }
  std::shared_ptr<ui::View> overlay() const { return overlay_; }
  std::shared_ptr<ui::Button> panel() const { return panel_; }
  // "确认" once the second panel has been shown, null before.
  QString queren() const { return queren_; }

 private:
  void showPanel(const QString& title, const QString& message, const QString& right);
  std::shared_ptr<ui::Label> messageLabel(const QRectF& frame, const QString& message) const;

  int type_ = kQQ;
  std::shared_ptr<ui::TextField> field_;
  std::shared_ptr<ui::Button> confirm_;
  std::shared_ptr<ui::View> overlay_;
  std::shared_ptr<ui::Button> panel_;
  QString queren_;
  bool sending_ = false;
};
