/*
 * Builds a picture view with a short outlined caption and sizes the view around that caption. The
 * caption is fitted into d(60) of width, its tail cut off when longer, and the view's frame is
 * then derived from the caption's frame.
 */
#include "shell/UpDownView.h"

#include "platform/ui/Screen.h"

using ui::d;

std::shared_ptr<UpDownView> UpDownView::initWithFrame(const QRectF& frame, const QString& text,
                                                      const QString& imageName, const QColor& textColor,
                                                      const QColor& miaobianColor, qreal font, qreal mFont,
                                                      bool isYanling, bool isBiankuang) {
  auto view = std::make_shared<UpDownView>(frame);
  // The caption is placed from the view's own origin (as the widget always did),
  // 3d further in each direction.
  auto caption = KMlabel::initWithFrame(QRectF(frame.x() + d(3), frame.y() + d(3), 0, 0), textColor, font, isYanling,
                                        isBiankuang, false, 1, text);
  caption->setColor(miaobianColor);
  caption->setFontFloat(float(mFont));
  caption->setLineBreakMode(ui::LineBreakMode::TruncateTail);
  // The 9999 height leaves height unbounded, so only the width limits the fit.
  const QSizeF fit = caption->sizeThatFits(QSizeF(d(60), 9999));
  caption->setFrame(QRectF(caption->frame().topLeft(), QSizeF(std::min(fit.width(), d(60)), fit.height())));
  const QRectF c = caption->frame();
  // Twice the caption's offset plus its size, so the view is as big as the caption plus equal
  // margins; a caption at (x, y) of 50 × 20 gives 2x + 50 by 2y + 20.
  view->setFrame(QRectF(frame.x(), frame.y(), 2 * c.x() + c.width(), 2 * c.y() + c.height()));
  view->setImageNamed(imageName);
  view->addSubview(caption);
  return view;
}
