/*
 * Builds image buttons with an optional outlined caption and keeps that caption, so its outline
 * colour can be changed later. initWithFrame sets only the images whose names are non-null and the
 * caption only for non-null text.
 */
#include "shell/ComButtom.h"

std::shared_ptr<ComButtom> ComButtom::initWithFrame(const QRectF& frame, const QString& normalImageName,
                                                    const QString& clickedImageName,
                                                    const QString& normalBgImageName,
                                                    const QString& clickedBgImageName, const QString& text,
                                                    qreal fontSize, bool isYanling, bool isBold,
                                                    const QColor& textColor, const QColor& miaobianColor) {
  auto button = std::make_shared<ComButtom>(frame);
  if (!normalImageName.isNull()) button->setImageNamed(normalImageName, ui::ControlState::Normal);
  if (!clickedImageName.isNull()) button->setImageNamed(clickedImageName, ui::ControlState::Highlighted);
  if (!normalBgImageName.isNull()) button->setBackgroundImageNamed(normalBgImageName, ui::ControlState::Normal);
  if (!clickedBgImageName.isNull())
    button->setBackgroundImageNamed(clickedBgImageName, ui::ControlState::Highlighted);
  // An empty but non-null text still makes a caption; the label stops 2 points short of the
  // bottom, so a 40-point button gets a 38-point caption.
  if (!text.isNull()) {
    auto caption = KMlabel::initWithFrame(QRectF(0, 0, frame.width(), frame.height() - 2), textColor, fontSize,
                                          isYanling, false, isBold, 1, text);
    caption->setFontFloat(2);
    if (miaobianColor.isValid()) caption->setColor(miaobianColor);
    button->addSubview(caption);
    // Kept so that changeMiaobianColor and kmlabel() can reach the caption after the button is
    // created.
    button->kmlabel_ = caption;
  }
  return button;
}

void ComButtom::changeMiaobianColor(const QColor& color) {
  if (kmlabel_) kmlabel_->changeMiaobianColor(color);
}
