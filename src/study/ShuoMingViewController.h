#pragma once
// The static page that explains one figure of the study tab's header: a title
// picture over the framed panel and one to three titled sections of fixed
// text. The opener sets type() before the view loads and pushes the page
// without animation; back pops it without animation.
#include "shell/BaseViewController.h"

#include <QString>

class ShuoMingViewController : public BaseViewController {
 public:
  QString className() const override { return QStringLiteral("ShuoMingViewController"); }

  // "1" gold coins, "2" level, "3" charm, "4" stamina, "5" activity, "6" accuracy.
  QString type() const { return type_; }
  void setType(const QString& type) { type_ = type; }

 private:
  QString type_;
};
