#pragma once
// A finger on a cell of a table or collection view: the cell lights up while
// the finger stays on it, and counts as tapped when the finger lifts there.
// Moving off it dims it for good, as on the phone.
#include "platform/ui/Touch.h"

#include <QPointF>
#include <functional>
#include <optional>

namespace ui {

class View;

template <class Path>
class CellPress {
 public:
  using Find = std::function<std::optional<Path>(const QPointF&)>;  // the path at a point of the view
  using Highlight = std::function<void(const Path&, bool)>;         // lights or dims the cell, if shown

  CellPress(const View& view, Find find, Highlight highlight)
      : view_(view), find_(std::move(find)), highlight_(std::move(highlight)) {}

  void began(const TouchSet& touches, bool allowed = true) {
    clear();
    if (touches.empty() || !allowed) return;
    const auto path = at(touches);
    if (!path) return;
    pressed_ = path;
    highlight_(*path, true);
  }

  void moved(const TouchSet& touches) {
    if (!pressed_ || touches.empty()) return;
    const auto path = at(touches);
    if (!path || *path != *pressed_) clear();
  }

  // The path to tap, when the finger lifts on the cell it came down on.
  std::optional<Path> ended(const TouchSet& touches) {
    if (!pressed_ || touches.empty()) return std::nullopt;
    const Path was = *pressed_;
    const auto path = at(touches);
    clear();
    if (path && *path == was) return was;
    return std::nullopt;
  }

  // Dims the pressed cell and lets it go.
  void clear() {
    if (pressed_) highlight_(*pressed_, false);
    pressed_.reset();
  }
  // Lets it go without dimming (a reload drops the cells anyway).
  void forget() { pressed_.reset(); }

 private:
  std::optional<Path> at(const TouchSet& touches) const { return find_(touches.front()->locationInView(&view_)); }

  const View& view_;
  Find find_;
  Highlight highlight_;
  std::optional<Path> pressed_;
};

}  // namespace ui
