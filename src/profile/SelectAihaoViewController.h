/*
 * Declares the friend-preference chooser: three choices, each sent under the key "tendency" with
 * its number through the base class's sendCode().
 */
#pragma once
// The friend-preference chooser ("交友偏好"): which students the student
// would like to meet, "帅锅" (tendency 0), "妹纸" (1) or "我都要" (2).
#include "profile/ChooserViewController.h"

class SelectAihaoViewController : public ChooserViewController {
 public:
  QString className() const override { return QStringLiteral("SelectAihaoViewController"); }

  QString sexString() const { return sexString_; }
  void setSexString(const QString& text) { sexString_ = text; }
  // QString::toInt yields 0 for text that is not a number, so such text sends tendency 0.
  void putJsonDataOfFriendWithGTendency(const QString& tendency) { sendCode(tendency.toInt()); }

 protected:
  QString titleText() const override { return QStringLiteral("交友偏好"); }
  QString promptText() const override { return QStringLiteral("你希望在知岛课堂认识"); }
  std::vector<Choice> choices() const override {
    return {{QStringLiteral("帅锅"), 0}, {QStringLiteral("妹纸"), 1}, {QStringLiteral("我都要"), 2}};
  }
  QString key() const override { return QStringLiteral("tendency"); }
  qreal panelHeight() const override { return 350; }
  // Gives the row index into choices() for the handed-in text. Any text other than the first two
  // names, empty text included, maps to row 2, "我都要".
  int rowForHandedText() const override {
    if (sexString_ == QStringLiteral("帅锅")) return 0;
    if (sexString_ == QStringLiteral("妹纸")) return 1;
    return 2;
  }

 private:
  QString sexString_;
};
