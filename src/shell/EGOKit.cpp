/*
 * Gives screens short names for setting up buttons: a factory that sets title, title colour and
 * background image for each control state, corner rounding with a border, and touch-area margins
 * forwarded to ui::Button.
 */
#include "shell/EGOKit.h"

#include "platform/ui/Font.h"

std::shared_ptr<ui::Button> EGOKit::initWithFrame(const QRectF& frame, qreal fontSize, const QString& normalTitle,
                                                  const QColor& normalTitleColor, const QString& selectedTitle,
                                                  const QColor& selectedTitleColor, const QString& highlightTitle,
                                                  const QColor& highlightTitleColor,
                                                  const QString& normalImageName,
                                                  const QString& selectedImageName,
                                                  const QString& highlightImageName) {
  auto button = ui::Button::create(frame);
  button->setTitleFont(ui::Font::system(fontSize));
  // The table holds references to the arguments, which live for the whole call, so one row per
  // state drives all three passes below.
  const struct {
    ui::ControlState state;
    const QString& title;
    const QColor& color;
    const QString& image;
  } states[] = {{ui::ControlState::Normal, normalTitle, normalTitleColor, normalImageName},
                {ui::ControlState::Selected, selectedTitle, selectedTitleColor, selectedImageName},
                {ui::ControlState::Highlighted, highlightTitle, highlightTitleColor, highlightImageName}};
  // A null title is skipped but an empty one is set, so passing empty text clears that state's
  // title.
  for (const auto& s : states)
    if (!s.title.isNull()) button->setTitle(s.title, s.state);
  for (const auto& s : states)
    if (s.color.isValid()) button->setTitleColor(s.color, s.state);
  for (const auto& s : states)
    if (!s.image.isNull()) button->setBackgroundImageNamed(s.image, s.state);
  return button;
}

void EGOKit::buttonWithCornerRadius(ui::Button& button, qreal cornerRadius, qreal borderWidth,
                                    const QColor& borderColor) {
  button.setCornerRadius(cornerRadius);
  // Clipping makes the button's contents follow the rounded corners as well as its background.
  button.setClipsToBounds(true);
  button.setBorderWidth(borderWidth);
  button.setBorderColor(borderColor);
}

void EGOKit::setEnlargeEdgeWithTop(ui::Button& button, float top, float right, float bottom, float left) {
  // The margins are forwarded in the same top, right, bottom, left order.
  button.setEnlargeEdge(top, right, bottom, left);
}
