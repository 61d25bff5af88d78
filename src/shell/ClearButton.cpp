/*
 * Builds a ClearButton with optional normal and highlighted images, an optional half-point red
 * border, and an image inset that shifts the image right.
 */
#include "shell/ClearButton.h"

std::shared_ptr<ClearButton> ClearButton::initWithFrame(const QRectF& frame, const QString& nomalImageName,
                                                        const QString& clickedImageName, qreal pianyiliang,
                                                        bool isBiankuang) {
  auto button = std::make_shared<ClearButton>(frame);
  if (!nomalImageName.isNull()) button->setImageNamed(nomalImageName, ui::ControlState::Normal);
  if (!clickedImageName.isNull()) button->setImageNamed(clickedImageName, ui::ControlState::Highlighted);
  if (isBiankuang) {
    button->setBorderColor(Qt::red);
    button->setBorderWidth(0.5);
  }
  // A negative right inset of 20 widens the image area 20 points past the right edge, so the
  // centred image moves 10 points right.
  button->setImageEdgeInsets(ui::EdgeInsets(0, 0, 0, -pianyiliang));
  return button;
}
