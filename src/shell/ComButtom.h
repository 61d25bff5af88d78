#pragma once
// An image button with an outlined caption (a KMlabel filling the button but
// its bottom 2 points). Screens change the caption later through kmlabel().
#include "platform/ui/Button.h"
#include "shell/KMlabel.h"

#include <memory>

class ComButtom : public ui::Button {
 public:
  explicit ComButtom(const QRectF& frame = QRectF()) : ui::Button(frame) {}
  // Image names that are null are skipped; a null text makes no caption
  // (kmlabel() is then null). An invalid outline colour leaves the outline
  // black.
  static std::shared_ptr<ComButtom> initWithFrame(const QRectF& frame, const QString& normalImageName,
                                                  const QString& clickedImageName, const QString& normalBgImageName,
                                                  const QString& clickedBgImageName, const QString& text,
                                                  qreal fontSize, bool isYanling, bool isBold,
                                                  const QColor& textColor, const QColor& miaobianColor);
  QString className() const override { return QStringLiteral("ComButtom"); }

  std::shared_ptr<KMlabel> kmlabel() const { return kmlabel_; }
  void setKmlabel(const std::shared_ptr<KMlabel>& label) { kmlabel_ = label; }
  // Sets the caption's outline colour (nothing without a caption).
  void changeMiaobianColor(const QColor& color);

 private:
  std::shared_ptr<KMlabel> kmlabel_;
};
