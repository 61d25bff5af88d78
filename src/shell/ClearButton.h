#pragma once
// An image button whose image area reaches `pianyiliang` points beyond its
// right edge, so the centred image sits half that distance right of the
// button's centre (the me tab's arrow rows).
#include "platform/ui/Button.h"

#include <memory>

class ClearButton : public ui::Button {
 public:
  explicit ClearButton(const QRectF& frame = QRectF()) : ui::Button(frame) {}
  static std::shared_ptr<ClearButton> initWithFrame(const QRectF& frame, const QString& nomalImageName,
                                                    const QString& clickedImageName, qreal pianyiliang,
                                                    bool isBiankuang);
  QString className() const override { return QStringLiteral("ClearButton"); }
};
