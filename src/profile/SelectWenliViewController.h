#pragma once
// The track chooser ("文理"): "文科" (astype 1), "理科" (2) or "不确定" (0).
// After the reload it forgets the just-registered mark "fk", so the personal
// centre shows an undecided track as "不确定" from then on.
#include "profile/ChooserViewController.h"

class SelectWenliViewController : public ChooserViewController {
 public:
  QString className() const override { return QStringLiteral("SelectWenliViewController"); }

  QString wenliString() const { return wenliString_; }
  void setWenliString(const QString& text) { wenliString_ = text; }
  void putJsonDataOfWenliWithAstype(const QString& astype) { sendCode(astype.toInt()); }

 protected:
  QString titleText() const override { return QStringLiteral("文理"); }
  QString promptText() const override { return QStringLiteral("请选择文理科"); }
  std::vector<Choice> choices() const override {
    return {{QStringLiteral("文科"), 1}, {QStringLiteral("理科"), 2}, {QStringLiteral("不确定"), 0}};
  }
  QString key() const override { return QStringLiteral("astype"); }
  qreal panelHeight() const override { return 350; }
  int rowForHandedText() const override {
    if (wenliString_ == QStringLiteral("文科")) return 0;
    if (wenliString_ == QStringLiteral("理科")) return 1;
    if (wenliString_ == QStringLiteral("不确定")) return 2;
    return -1;
  }
  void afterReload() override;

 private:
  QString wenliString_;
};
