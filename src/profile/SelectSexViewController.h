/*
 * Declares the sex chooser: two choices sent under the key "gender" through sendCode().
 */
#pragma once
// The sex chooser ("性别"): "帅锅" (gender 0) and "妹纸" (gender 1).
#include "profile/ChooserViewController.h"

class SelectSexViewController : public ChooserViewController {
 public:
  QString className() const override { return QStringLiteral("SelectSexViewController"); }

  QString sexString() const { return sexString_; }
  void setSexString(const QString& text) { sexString_ = text; }
  // Text that is not a number converts to 0, so it sends gender 0.
  void putJsonDataOfSexWithGender(const QString& gender) { sendCode(gender.toInt()); }

 protected:
  QString titleText() const override { return QStringLiteral("性别"); }
  QString promptText() const override { return QStringLiteral("请选择性别"); }
  std::vector<Choice> choices() const override {
    return {{QStringLiteral("帅锅"), 0}, {QStringLiteral("妹纸"), 1}};
  }
  QString key() const override { return QStringLiteral("gender"); }
  qreal panelHeight() const override { return 250; }
  // Every text except "帅锅", empty text included, maps to row 1.
  int rowForHandedText() const override { return sexString_ == QStringLiteral("帅锅") ? 0 : 1; }

 private:
  QString sexString_;
};
