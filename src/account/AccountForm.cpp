/*
 * Builds the pieces the account screens share: a centred image button on the design scale with a
 * caption label laid over its whole face, the enable toggle that marks a request as out, and the
 * wiring of every button in a text field's row to one tagged action. Screens call these from
 * viewDidLoad and from their request callbacks, and no state is kept between calls.
 */
#include "account/AccountForm.h"

#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "shell/KMLabelb67f2d.h"

using ui::d;

std::shared_ptr<ui::Button> AccountForm::kitButton(ui::View& root, qreal width, qreal top, const QString& caption,
                                                   qreal captionDesignSize, std::function<void()> action) {
  // The width goes through d() here, but top is used as given, so callers pass it already scaled,
  // as in d(420). The x centres the button: for a width of 660 the left edge is (screenWidth -
  // d(660)) / 2. The height is always d(127).
  auto button = ui::Button::create(QRectF((ui::screenWidth() - d(width)) / 2, top, d(width), d(127)));
  button->setImageNamed(QStringLiteral("kit_1"), ui::ControlState::Normal);
  button->setImageNamed(QStringLiteral("kit_click_1"), ui::ControlState::Highlighted);
  button->onTouchUpInside(std::move(action));
  root.addSubview(button);
  // The frame starts at the button's own origin and takes its size, so the centred caption lies
  // over the whole button and moves with it.
  auto label = KMLabelb67f2d::create(QRectF(QPointF(0, 0), button->size()));
  label->setText(caption);
  label->setTextColor(Qt::white);
  label->setTextAlignment(ui::TextAlignment::Center);
  label->setFont(ui::Font::house(d(captionDesignSize)));
  button->addSubview(label);
  return button;
}

void AccountForm::showBusy(const std::shared_ptr<ui::Button>& button, bool busy) {
  // A null button is ignored, so a request can end after the button is gone.
  if (button) button->setEnabled(!busy);
}

void AccountForm::connectClearButtons(const std::shared_ptr<ui::TextField>& field, int tag,
                                      std::function<void(ui::Button&)> action) {
  // With no field, or a field not yet in a row, nothing is wired.
  auto row = field ? field->superview() : nullptr;
  if (!row) return;
  for (const auto& button : row->subviewsOfType<ui::Button>()) {
    button->setTag(tag);
    button->addAction(unsigned(ui::ControlEvent::TouchUpInside),
                      [action](ui::Control& sender) { action(static_cast<ui::Button&>(sender)); });
  }
}
