#pragma once
// An explicit, named animation of one property of a view's layer, as the
// "earthquake" shake uses: from a value to a value over a duration, repeated,
// reversing automatically. While it runs the view shows the animated value;
// when it ends it is removed and the view shows its own (model) value again.
#include <QPointF>
#include <functional>
#include <limits>
#include <optional>

namespace ui {

struct KeyAnimation {
  enum class Property {
    Translation,  // the translation of the view's transform (the rest of the transform kept)
    Position,     // the view's centre, in its superview's coordinates
    Opacity,      // alpha (x of the values)
    Scale         // uniform scale of the transform (x of the values)
  };
  enum class Timing { Linear, EaseInOut, EaseIn, EaseOut };

  Property property = Property::Translation;
  std::optional<QPointF> from;  // absent: the current model value
  QPointF to;
  double duration = 0.25;         // one run (one way when autoreversing)
  double repeatCount = 1;         // runs; repeatForever() repeats for ever
  bool autoreverses = false;      // each repeat goes there and back
  double delay = 0;
  Timing timing = Timing::Linear;
  std::function<void(bool finished)> completion;

  static constexpr double repeatForever() { return std::numeric_limits<double>::infinity(); }
  // Total running time, delay excluded (infinite when repeating for ever).
  double totalDuration() const { return duration * repeatCount * (autoreverses ? 2 : 1); }
};

}  // namespace ui
