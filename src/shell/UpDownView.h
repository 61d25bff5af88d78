#pragma once
// An image with an outlined caption over it, sized to enclose the caption.
// Nothing in the application creates one; it is kept as part of the house
// widget set. Its kmlabel field is declared but never set.
#include "platform/ui/ImageView.h"
#include "shell/KMlabel.h"

#include <memory>

class UpDownView : public ui::ImageView {
 public:
  explicit UpDownView(const QRectF& frame = QRectF()) : ui::ImageView(frame) {}
  static std::shared_ptr<UpDownView> initWithFrame(const QRectF& frame, const QString& text,
                                                   const QString& imageName, const QColor& textColor,
                                                   const QColor& miaobianColor, qreal font, qreal mFont,
                                                   bool isYanling, bool isBiankuang);
  QString className() const override { return QStringLiteral("UpDownView"); }

  std::shared_ptr<KMlabel> kmlabel() const { return kmlabel_; }
  void setKmlabel(const std::shared_ptr<KMlabel>& label) { kmlabel_ = label; }

 private:
  std::shared_ptr<KMlabel> kmlabel_;
};
