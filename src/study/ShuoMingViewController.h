#pragma once
// The static page that explains one figure of the study tab's header: a title
// picture over the framed panel and one to three titled sections of fixed
// text. The opener sets type() before the view loads and pushes the page
// without animation; back pops it without animation. A type that is none of
// "1" to "6" shows the empty panel only.
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "shell/BaseViewController.h"
#include "shell/KMlabel.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <memory>

class ShuoMingViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ShuoMingViewController"); }

  // "1" gold coins, "2" level, "3" charm, "4" stamina, "5" activity, "6" accuracy.
  QString type() const { return type_; }
  void setType(const QString& type) { type_ = type; }

  void viewDidLoad() override;
  // Pops the page without animation (the back button's action).
  void back();

  void initBgView();
  void initTitleView();
  void initJinbiView();
  void initDengjiView();
  void initMeiliView();
  void initTiliView();
  void initHuoyueduView();
  void initZhunquelvView();

  // The title picture's image name for a type (empty for an unknown type).
  static QString titleImageName(const QString& type);

  std::shared_ptr<ui::Button> bgButton() const { return bgButton_; }
  std::shared_ptr<ui::Button> titleButton() const { return titleButton_; }
  qreal titleFont() const { return titleFont_; }
  qreal contentFont() const { return contentFont_; }
  QColor titleColor() const { return titleColor_; }
  QColor contentColor() const { return contentColor_; }

 private:
  // One section inside the panel: an optional icon, the outlined title at its
  // right, the text under the title. `top` is in points; the other sizes are
  // on the 750-point design except iconShift (points taken off the icon's x).
  // The text is never cut: its label grows to what the text needs. Returns
  // the bottom of the text, where the next section may start at the earliest.
  qreal addSection(qreal top, const QString& icon, qreal iconShift, qreal iconWidth, qreal iconHeight,
                   qreal textHeight, const QString& title, const QStringList& lines);

  QString type_;
  std::shared_ptr<ui::Button> bgButton_;
  std::shared_ptr<ui::Button> titleButton_;
  qreal titleFont_ = 0;
  qreal contentFont_ = 0;
  QColor titleColor_;
  QColor contentColor_;
};
