#pragma once
// A plain button of the application's own type, so that screens can tell
// their buttons apart (the tab-bar buttons, the answer options, the choices
// of the first-run pages).
#include "platform/ui/Button.h"

#include <memory>

class KmButton : public ui::Button {
 public:
  explicit KmButton(const QRectF& frame = QRectF()) : ui::Button(frame) {}
  static std::shared_ptr<KmButton> create(const QRectF& frame = QRectF()) {
    return std::make_shared<KmButton>(frame);
  }
  QString className() const override { return QStringLiteral("KmButton"); }
};
