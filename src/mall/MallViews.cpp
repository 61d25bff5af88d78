/*
 * Builds the mall's recurring controls from named pictures and the `d` design-unit scale. Frames
 * come from the stretched-picture helper, and captions are outlined white labels laid over
 * buttons. The submit and dialog buttons each carry one caption sized to the whole button. No
 * state is kept between calls: each builder returns a new view for the caller to add.
 */
#include "mall/MallViews.h"

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

using ui::d;

ui::Image MallViews::stretched(const QString& name, qreal top, qreal left, qreal bottom, qreal right) {
  // Stretch mode with these caps keeps the edges at their drawn size and stretches only the
  // middle, so one picture can serve frames of any size.
  return ui::Image::named(name).resizableImage(ui::EdgeInsets(top, left, bottom, right),
                                               ui::Image::ResizingMode::Stretch);
}

ui::Image MallViews::kuang() { return stretched(QStringLiteral("kuang"), 25, 10, 25, 10); }

std::shared_ptr<ui::Button> MallViews::panelButton(const QRectF& frame) {
  auto panel = ui::Button::create(frame);
  panel->setBackgroundImage(kuang(), ui::ControlState::Normal);
  panel->setAdjustsImageWhenHighlighted(false);
  return panel;
}

std::shared_ptr<KMLabelb67f2d> MallViews::caption(const QRectF& frame, const QString& text, qreal font) {
  auto label = KMLabelb67f2d::create(frame);
  label->setTextColor(Qt::white);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::house(font));
  label->setText(text);
  return label;
}

std::shared_ptr<ui::Button> MallViews::submitButton(qreal designY, const QString& title,
                                                    std::function<void()> action) {
  // The x position is half of what the screen width leaves after the scaled button width, so the
  // gaps on both sides are equal.
  auto button = ui::Button::create(QRectF((ui::screenWidth() - d(532)) / 2, d(designY), d(532), d(82)));
  button->setBackgroundImageNamed(QStringLiteral("sumbit_bg"), ui::ControlState::Normal);
  button->setBackgroundImageNamed(QStringLiteral("sumbit_bg_click"), ui::ControlState::Highlighted);
  button->addSubview(caption(QRectF(0, 0, d(532), d(82)), title, d(36)));
  // With a null action the button is still drawn, but tapping it runs nothing.
  if (action) button->onTouchUpInside(std::move(action));
  return button;
}

std::shared_ptr<ui::Button> MallViews::dialogButton(const QRectF& frame, bool right, const QString& title) {
  auto button = ui::Button::create(frame);
  const QString base = right ? QStringLiteral("select_grade_rightbt") : QStringLiteral("select_grade_leftbt");
  button->setBackgroundImageNamed(base, ui::ControlState::Normal);
  button->setBackgroundImageNamed(base + "_c", ui::ControlState::Highlighted);
  button->addSubview(caption(QRectF(0, 0, frame.width(), frame.height()), title, d(32)));
  return button;
}

std::shared_ptr<ui::View> MallViews::overlay(std::function<void()> onTap) {
  auto black = ui::View::create(QRectF(0, 0, ui::screenWidth(), ui::screenHeight()));
  black->setBackgroundColor(ui::black(0.8));
  if (onTap) black->addGestureRecognizer(ui::TapGestureRecognizer::create(std::move(onTap)));
  return black;
}

QString MallViews::htmlText(const QString& text) {
  // Escaping comes first and turns every <, >, & and quote into an entity, so the <br/> tags added
  // next are the only markup in the result.
  QString html = text.toHtmlEscaped();
  // The \r\n pair is replaced before the lone \n; in the other order each break would keep a stray
  // \r in front of it.
  html.replace(QStringLiteral("\r\n"), QStringLiteral("<br/>"));
  html.replace(QLatin1Char('\n'), QStringLiteral("<br/>"));
  return html;
}
