#pragma once
// Pieces the account forms share: the title with the back button, the wide
// "kit_1" button with its outlined caption, and the wiring of a form field's
// clear button.
#include "platform/ui/Button.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include <QString>
#include <functional>
#include <memory>

class AccountForm {
 public:
  // The screen's title, and its back button shown and calling the screen's
  // back() for as long as the screen lives.
  template <class Screen>
  static void showTitleWithBack(Screen& screen, const QString& title) {
    std::weak_ptr<Screen> weakSelf = screen.template weakSelfAs<Screen>();
    screen.titleLab()->setText(title);
    screen.leftButton()->setHidden(false);
    screen.leftButton()->onTouchUpInside([weakSelf] {
      if (auto self = weakSelf.lock()) self->back();
    });
  }
  // A button of `width` × 127 on the 750-point design, centred, `top` from
  // the top of `root`, on the image "kit_1" ("kit_click_1" pressed), with a
  // white caption outlined in the house gold over the whole button.
  static std::shared_ptr<ui::Button> kitButton(ui::View& root, qreal width, qreal top, const QString& caption,
                                               qreal captionDesignSize, std::function<void()> action);
  // A button whose request is out looks it: disabled (its picture faded,
  // taking no taps) until the request has its answer or failed, so that a
  // student on a slow network sees the tap was taken.
  static void showBusy(const std::shared_ptr<ui::Button>& button, bool busy);
  // Every button in the field's row (the builder's clear button) gets the tag
  // and the action.
  static void connectClearButtons(const std::shared_ptr<ui::TextField>& field, int tag,
                                  std::function<void(ui::Button&)> action);
};
