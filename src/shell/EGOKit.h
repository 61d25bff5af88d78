#pragma once
// The per-state button factory and the hit-area extension that every button
// of the application has. The extension itself lives on ui::Button
// (setEnlargeEdge / enlargedRect / hitTest); these are the names the screens
// call it by.
#include "platform/ui/Button.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <memory>

class EGOKit {
 public:
  // A plain button with the frame and a system-font title of the size; each
  // title, title colour (invalid: none) and background image name (null:
  // none) that is given is set for its state: normal, selected, highlighted.
  static std::shared_ptr<ui::Button> initWithFrame(const QRectF& frame, qreal fontSize, const QString& normalTitle,
                                                   const QColor& normalTitleColor, const QString& selectedTitle,
                                                   const QColor& selectedTitleColor, const QString& highlightTitle,
                                                   const QColor& highlightTitleColor, const QString& normalImageName,
                                                   const QString& selectedImageName,
                                                   const QString& highlightImageName);
  // Rounds the corners (clipping) and sets the border.
  static void buttonWithCornerRadius(ui::Button& button, qreal cornerRadius, qreal borderWidth,
                                     const QColor& borderColor);
  // Extends the touch area by the four margins.
  static void setEnlargeEdgeWithTop(ui::Button& button, float top, float right, float bottom, float left);
  static QRectF enlargedRect(const ui::Button& button) { return button.enlargedRect(); }
};
