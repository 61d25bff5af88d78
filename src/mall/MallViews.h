#pragma once
// Small builders the mall's screens share: stretched pictures, the framed
// panel, the wide submit button, the dialog buttons with outlined captions,
// and outlined labels.
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/KMLabelb67f2d.h"

#include <QString>
#include <functional>
#include <memory>

class MallViews {
 public:
  // The named picture stretched with caps (top, left, bottom, right) in points.
  static ui::Image stretched(const QString& name, qreal top, qreal left, qreal bottom, qreal right);
  // "kuang" with its caps (25 top and bottom, 10 left and right).
  static ui::Image kuang();

  // A button used as a framed panel: "kuang", no highlight dimming.
  static std::shared_ptr<ui::Button> panelButton(const QRectF& frame);

  // An outlined (#b67f2d) label: white, centred, in the house face of `font` points.
  static std::shared_ptr<KMLabelb67f2d> caption(const QRectF& frame, const QString& text, qreal font);

  // The wide submit button ("sumbit_bg" / "sumbit_bg_click", 532 × 82 design
  // units, centred across the screen at design y) with an outlined caption.
  static std::shared_ptr<ui::Button> submitButton(qreal designY, const QString& title, std::function<void()> action);

  // A dialog button (220 × 111 design units): left "select_grade_leftbt",
  // right "select_grade_rightbt", each with its pressed picture and an
  // outlined caption in the house face of 32 design units.
  static std::shared_ptr<ui::Button> dialogButton(const QRectF& frame, bool right, const QString& title);

  // A text of the service ("msg", "prompt") as it goes into a dialog's HTML
  // page: shown as written, markup included, never read as markup (no tag or
  // script of it acts); its line breaks stay line breaks.
  static QString htmlText(const QString& text);

  // A full-screen black overlay at 0.8 whose tap runs `onTap` (none: no taps
  // are taken, but the overlay still covers what is under it).
  static std::shared_ptr<ui::View> overlay(std::function<void()> onTap);
};
