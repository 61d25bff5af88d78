#pragma once
// The engine behind ui::animate and View::addAnimation: keeps the running
// property animations, computes presented values from the scheduler's time,
// and ticks at 60 Hz (a common-mode timer) only while something animates,
// asking the windows to repaint the moving views.
#include "platform/ui/Animation.h"
#include "platform/ui/KeyAnimation.h"
#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {

class View;

class Animator {
 public:
  static Animator& shared();

  enum class Property { Center, Size, BoundsOrigin, Alpha, Transform, BackgroundColor };

  // Recording of an animation block (ui::animate).
  bool isRecording() const;
  void beginBlock(double duration, double delay, AnimationOptions options);
  void endBlock(std::function<void(bool)> completion);
  void beginSuppressed();
  void endSuppressed();
  // A view property is about to change from `from` (the presented value).
  void record(View* view, Property property, const QVariant& from, const QVariant& to);

  // Explicit animations.
  void addKeyAnimation(View* view, const QString& key, const KeyAnimation& animation);
  void removeKeyAnimation(View* view, const QString& key);
  void removeAll(View* view);  // everything of the view, completions with false
  QStringList keys(const View* view) const;
  bool hasAnimations(const View* view) const;

  // Presented values; nullopt when the property is not animating.
  std::optional<QVariant> presented(const View* view, Property property) const;
  // The key animations' effect on the transform / centre / alpha.
  QTransform keyTransform(const View* view, const QTransform& base) const;
  QPointF keyCenter(const View* view, const QPointF& base) const;
  qreal keyAlpha(const View* view, qreal base) const;

  // While a window puts its native widgets in place and paints a frame,
  // presented values are taken at the instant the frame began, so that the
  // widgets and the painting agree (and nothing has moved when the frame is
  // done). Nested frames keep the outer one's instant.
  class Frame {
   public:
    Frame();
    ~Frame();
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

   private:
    bool outer_;
  };

  int runningCount() const;
  // A view is going away: its animations end (completions with false).
  // Safe during program exit.
  static void viewDestroyed(View* view);
  void tick();      // advance: finish what is due, repaint what moves
  void reset();     // tests: drop everything without completions

 private:
  Animator();
  ~Animator();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace ui
