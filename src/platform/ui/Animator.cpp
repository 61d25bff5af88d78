/*
 * Runs the view animations of the whole program from one shared Animator. animate() opens a block,
 * the view setters report each changed property through record(), and endBlock() turns the
 * recorded changes into timed property animations grouped under one completion. Key animations are
 * added directly, per view and key. While anything runs, a 60 Hz main-scheduler timer calls
 * tick(), which retires ended or orphaned animations, repaints the moved views and posts
 * completions. Views ask presented(), keyTransform(), keyCenter() and keyAlpha() for the values to
 * draw at the current instant.
 */
#include "platform/ui/Animator.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>

namespace ui {

namespace {

// A finished animation is taken as arrived a microsecond early, so that a test
// that advances the clock by exactly the duration sees it done despite
// rounding in the sums of times.
constexpr double kEndSlack = 1e-6;
// The timer ticks about 60 times a second while anything is running.
constexpr double kTickInterval = 1.0 / 60.0;

// The instant of the frame being painted, while one is (negative otherwise).
double g_frameTime = -1;

// During a paint every query uses the frame's fixed instant, so all views in one frame agree.
// Otherwise the scheduler's clock is used, which a test clock may drive.
double now() { return g_frameTime >= 0 ? g_frameTime : platform::Scheduler::main().now(); }

// Cubic Bezier timing curve through (0,0), (x1,y1), (x2,y2), (1,1).
double bezier(double x1, double y1, double x2, double y2, double x) {
  // Outside 0..1 the curve is clamped to its end points.
  if (x <= 0) return 0;
  if (x >= 1) return 1;
  auto sample = [](double a1, double a2, double t) {
    // These are the polynomial coefficients of one coordinate of the Bezier with end points 0 and
    // 1, evaluated in t by Horner's rule.
    const double c = 3 * a1, b = 3 * (a2 - a1) - c, a = 1 - c - b;
    return ((a * t + b) * t + c) * t;
  };
  // The curve's x rises with t, so bisection finds the t whose x matches the progress; the result
  // is the y at that t.
  double lo = 0, hi = 1, t = x;
  for (int i = 0; i < 60; ++i) {
    const double v = sample(x1, x2, t);
    if (std::abs(v - x) < 1e-12) break;
    if (v < x) lo = t; else hi = t;
    t = (lo + hi) / 2;
  }
  return sample(y1, y2, t);
}

double applyCurve(unsigned curve, double p) {
  switch (curve) {
    // curve holds only bits 16–17 of the options; 0 and any unknown value fall to ease-in-out.
    case AnimationOption::CurveLinear: return p;
    case AnimationOption::CurveEaseIn: return bezier(0.42, 0, 1, 1, p);
    case AnimationOption::CurveEaseOut: return bezier(0, 0, 0.58, 1, p);
    default: return bezier(0.42, 0, 0.58, 1, p);
  }
}

double applyTiming(KeyAnimation::Timing t, double p) {
  switch (t) {
    case KeyAnimation::Timing::Linear: return p;
    // Key animation timings reuse the same four block curves.
    case KeyAnimation::Timing::EaseIn: return applyCurve(AnimationOption::CurveEaseIn, p);
    case KeyAnimation::Timing::EaseOut: return applyCurve(AnimationOption::CurveEaseOut, p);
    case KeyAnimation::Timing::EaseInOut: return applyCurve(AnimationOption::CurveEaseInOut, p);
  }
  return p;
}

struct Decomposed {
  qreal sx = 1, sy = 1, angle = 0, tx = 0, ty = 0;
};

Decomposed decompose(const QTransform& m) {
  Decomposed d;
  // sx and the angle come from the first row; sy is the determinant divided by sx, so shear is not
  // kept.
  d.sx = std::hypot(m.m11(), m.m12());
  d.angle = std::atan2(m.m12(), m.m11());
  // A zero sx would divide by zero, so m22 stands in for sy.
  d.sy = d.sx == 0 ? m.m22() : (m.m11() * m.m22() - m.m12() * m.m21()) / d.sx;
  d.tx = m.dx();
  d.ty = m.dy();
  return d;
}

QTransform compose(const Decomposed& d) {
  QTransform r;
  r.rotateRadians(d.angle);
  QTransform m = QTransform::fromScale(d.sx, d.sy) * r;
  // Rebuilt as scale then rotation, with the saved translation.
  return QTransform(m.m11(), m.m12(), m.m21(), m.m22(), d.tx, d.ty);
}

qreal lerp(qreal a, qreal b, qreal t) { return a + (b - a) * t; }

QVariant interpolate(const QVariant& from, const QVariant& to, double t) {
  switch (to.typeId()) {
    case QMetaType::Double: return lerp(from.toDouble(), to.toDouble(), t);
    case QMetaType::QPointF: {
      const QPointF a = from.toPointF(), b = to.toPointF();
      return QPointF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t));
    }
    case QMetaType::QSizeF: {
      const QSizeF a = from.toSizeF(), b = to.toSizeF();
      return QSizeF(lerp(a.width(), b.width(), t), lerp(a.height(), b.height(), t));
    }
    case QMetaType::QColor: {
      const QColor a = from.value<QColor>(), b = to.value<QColor>();
      return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                              float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
    }
    case QMetaType::QTransform: {
      const Decomposed a = decompose(from.value<QTransform>()), b = decompose(to.value<QTransform>());
      // The angle takes the shorter way round: from 170° to −170° da is −340°, which wraps to
      // +20°.
      double da = b.angle - a.angle;
      while (da > M_PI) da -= 2 * M_PI;
      while (da < -M_PI) da += 2 * M_PI;
      Decomposed r;
      r.sx = lerp(a.sx, b.sx, t);
      r.sy = lerp(a.sy, b.sy, t);
      r.angle = a.angle + da * t;
      r.tx = lerp(a.tx, b.tx, t);
      r.ty = lerp(a.ty, b.ty, t);
      return QVariant::fromValue(compose(r));
    }
    // Values of other types cannot blend, so they jump to the target at the end.
    default: return t < 1 ? from : to;
  }
}

}  // namespace

struct Animator::Impl {
  struct Group {
    // remaining counts the members still running; finished turns false once any member ended
    // early.
    int remaining = 0;
    bool finished = true;
    std::function<void(bool)> completion;
  };
  struct PropAnim {
    // The raw pointer is the identity used for lookups; guard shows whether the view still lives.
    View* view;
    std::weak_ptr<View> guard;
    Property property;
    QVariant from, to;
    double start, duration;
    unsigned curve;
    bool repeat, autoreverse;
    int group;
  };
  struct KeyAnim {
    View* view;
    std::weak_ptr<View> guard;
    QString key;
    KeyAnimation a;
    QPointF from;
    double start;
  };
  struct Block {
    // A block is one level of nested animate() calls; recorded gathers the changes made inside it.
    double duration, delay;
    AnimationOptions options;
    std::vector<PropAnim> recorded;
  };

  std::vector<PropAnim> props;
  std::vector<KeyAnim> keys;
  std::map<int, Group> groups;
  std::vector<Block> blocks;
  // Counts nested performWithoutAnimation calls; recording stops while this is above zero.
  int suppressed = 0;
  int nextGroup = 1;
  QSet<const View*> animated;  // views with anything running, for quick misses
  // Where each animated view (with its subviews) was last shown, in window
  // coordinates: a frame repaints that and where the view shows now, not
  // the whole window.
  QHash<const View*, QRectF> shown;
  std::shared_ptr<platform::Timer> timer;
  // Timers and delayed ticks are tied to this token, and reset() swaps in a fresh one.
  std::shared_ptr<int> alive = std::make_shared<int>(0);

  void rebuildAnimated() {
    animated.clear();
    // Rebuilt after each change to props or keys, so the quick checks match the lists.
    for (const auto& p : props) animated.insert(p.view);
    for (const auto& k : keys) animated.insert(k.view);
  }

  void finishGroup(int id, bool finished) {
    auto it = groups.find(id);
    if (it == groups.end()) return;
    if (!finished) it->second.finished = false;
    // The completion waits for the last member of the group.
    if (--it->second.remaining > 0) return;
    auto completion = std::move(it->second.completion);
    const bool ok = it->second.finished;
    groups.erase(it);
    // Posted, so a completion never runs in the middle of the animator's own loops.
    if (completion) platform::Scheduler::main().post([completion, ok] { completion(ok); });
  }

  void finishKey(KeyAnim& k, bool finished) {
    if (k.a.completion) {
      auto c = k.a.completion;
      platform::Scheduler::main().post([c, finished] { c(finished); });
    }
  }

  void ensureTimer() {
    if (timer && timer->isValid()) return;
    // With nothing to run no timer is made; a valid existing timer is reused.
    if (props.empty() && keys.empty()) return;
    timer = platform::Scheduler::main().scheduleTimer(
        kTickInterval, true, [](platform::Timer&) { Animator::shared().tick(); }, platform::RunLoopMode::Common,
        alive);
  }

  void scheduleEnd(double at) {
    // Adds a tick at the exact end so a completion does not wait for the next 60 Hz tick. Half the
    // slack early still falls inside the end window: for an animation ending at 1.0, scheduled at
    // 0.0, the delay is 0.9999995.
    const double delay = std::max(0.0, at - now() - kEndSlack / 2);
    platform::Scheduler::main().after(delay, [] { Animator::shared().tick(); }, alive);
  }

  // Repaints where an animated view was last shown and where it shows now.
  void repaint(View* v) {
    const QRectF now = v->presentedSubtreeRectInRoot();
    QRectF dirty = now;
    // The old and new rectangles are joined, so the trail the view leaves behind is also cleared.
    if (auto it = shown.constFind(v); it != shown.constEnd()) dirty |= *it;
    if (Window* w = v->window()) w->invalidate(dirty);
    // shown keeps an entry only while the view is animating.
    if (animated.contains(v)) shown.insert(v, now);
    else shown.remove(v);
  }
};

// Frames nest; only the outermost one fixes the instant and later clears it.
Animator::Frame::Frame() : outer_(g_frameTime < 0) {
  if (outer_) g_frameTime = platform::Scheduler::main().now();
}

Animator::Frame::~Frame() {
  if (outer_) g_frameTime = -1;
}

Animator& Animator::shared() {
  static Animator a;
  return a;
}

namespace {
bool g_animatorAlive = false;
}

Animator::Animator() : d(std::make_unique<Impl>()) { g_animatorAlive = true; }
Animator::~Animator() { g_animatorAlive = false; }

void Animator::viewDestroyed(View* view) {
  // A view destroyed after the shared animator itself is gone does nothing here.
  if (!g_animatorAlive) return;
  Animator& a = shared();
  if (!a.d->animated.contains(view)) return;
  std::vector<int> groups;
  // Animations are removed first and completions run afterwards, so finishGroup works on lists
  // that no longer name the dead view.
  std::erase_if(a.d->props, [&](const Impl::PropAnim& p) {
    if (p.view != view) return false;
    groups.push_back(p.group);
    return true;
  });
  std::vector<Impl::KeyAnim> keys;
  for (auto it = a.d->keys.begin(); it != a.d->keys.end();) {
    if (it->view == view) {
      keys.push_back(std::move(*it));
      it = a.d->keys.erase(it);
    } else {
      ++it;
    }
  }
  a.d->rebuildAnimated();
  a.d->shown.remove(view);
  // The view's animations count as cut short, so their groups report false.
  for (int g : groups) a.d->finishGroup(g, false);
  for (auto& k : keys) a.d->finishKey(k, false);
}

// True inside animate() and outside performWithoutAnimation.
bool Animator::isRecording() const { return !d->blocks.empty() && d->suppressed == 0; }

void Animator::beginBlock(double duration, double delay, AnimationOptions options) {
  d->blocks.push_back(Impl::Block{duration, delay, options, {}});
}

void Animator::endBlock(std::function<void(bool)> completion) {
  if (d->blocks.empty()) return;
  Impl::Block block = std::move(d->blocks.back());
  d->blocks.pop_back();
  auto& sched = platform::Scheduler::main();
  // An empty or zero-length block still reports true on the next turn, and its views are repainted
  // to show the new values at once.
  if (block.recorded.empty() || block.duration <= 0) {
    // Nothing to animate: the phone platform still calls back, on the next turn.
    for (auto& r : block.recorded)
      if (r.view) d->repaint(r.view);
    if (completion) sched.post([completion] { completion(true); });
    return;
  }
  // Every animation of the block starts after the delay, measured from now.
  const double t0 = now() + std::max(0.0, block.delay);
  const int gid = d->nextGroup++;
  Impl::Group group;
  group.completion = std::move(completion);
  // Keeps only the curve bits 16 and 17 of the options.
  const unsigned curve = block.options & (3u << 16);
  for (auto& r : block.recorded) {
    // A newer animation of the same property replaces the running one.
    for (auto it = d->props.begin(); it != d->props.end();) {
      // Only one animation per view and property may run; the older one's group ends false.
      if (it->view == r.view && it->property == r.property) {
        const int old = it->group;
        it = d->props.erase(it);
        d->finishGroup(old, false);
      } else {
        ++it;
      }
    }
    r.start = t0;
    r.duration = block.duration;
    r.curve = curve;
    r.repeat = block.options & AnimationOption::Repeat;
    r.autoreverse = block.options & AnimationOption::Autoreverse;
    r.group = gid;
    d->props.push_back(r);
    ++group.remaining;
  }
  d->groups[gid] = std::move(group);
  d->rebuildAnimated();
  for (auto& r : block.recorded) d->repaint(r.view);
  d->ensureTimer();
  // A repeating block has no end tick; it ends only through removal, replacement or a dead view.
  if (!(block.options & AnimationOption::Repeat)) d->scheduleEnd(t0 + block.duration);
}

void Animator::beginSuppressed() { ++d->suppressed; }
void Animator::endSuppressed() { --d->suppressed; }

void Animator::record(View* view, Property property, const QVariant& from, const QVariant& to) {
  // Outside a block, or while suppressed, the setter's change simply takes effect.
  if (!isRecording() || !view) return;
  auto guard = view->weak_from_this();
  if (guard.expired()) return;  // not a shared view (a button's own title label): no animation
  auto& rec = d->blocks.back().recorded;
  // Setting alpha from 1 to 0.5 and then to 0 within one block gives a single animation from 1 to
  // 0.
  for (auto& r : rec) {
    if (r.view == view && r.property == property) {
      r.to = to;  // the first from and the last to
      return;
    }
  }
  rec.push_back(Impl::PropAnim{view, guard, property, from, to, 0, 0, 0, false, false, 0});
}

void Animator::addKeyAnimation(View* view, const QString& key, const KeyAnimation& animation) {
  // A new animation under the same key replaces the old one, whose completion gets false.
  removeKeyAnimation(view, key);
  Impl::KeyAnim k{view, view->weak_from_this(), key, animation, QPointF(), now() + std::max(0.0, animation.delay)};
  // Without an explicit start, the current model value is used: translation starts from the
  // transform's offset, and opacity and scale use x only.
  if (animation.from) {
    k.from = *animation.from;
  } else {
    switch (animation.property) {
      case KeyAnimation::Property::Translation:
        k.from = QPointF(view->transform().dx(), view->transform().dy());
        break;
      case KeyAnimation::Property::Position: k.from = view->center(); break;
      case KeyAnimation::Property::Opacity: k.from = QPointF(view->alpha(), 0); break;
      case KeyAnimation::Property::Scale: k.from = QPointF(view->transform().m11(), 0); break;
    }
  }
  d->keys.push_back(std::move(k));
  d->rebuildAnimated();
  d->ensureTimer();
  const double total = animation.totalDuration();
  // An infinite total (an endless repeat) schedules no end tick.
  if (std::isfinite(total)) d->scheduleEnd(d->keys.back().start + total);
  d->repaint(view);
}

void Animator::removeKeyAnimation(View* view, const QString& key) {
  bool changed = false;
  for (auto it = d->keys.begin(); it != d->keys.end();) {
    if (it->view == view && it->key == key) {
      Impl::KeyAnim k = std::move(*it);
      it = d->keys.erase(it);
      d->finishKey(k, false);
      changed = true;
    } else {
      ++it;
    }
  }
  if (changed) {
    d->rebuildAnimated();
    d->repaint(view);
  }
}

void Animator::removeAll(View* view) {
  // A view with nothing running returns at once, without a repaint.
  if (!d->animated.contains(view)) return;
  std::vector<int> groups;
  for (auto it = d->props.begin(); it != d->props.end();) {
    if (it->view == view) {
      groups.push_back(it->group);
      it = d->props.erase(it);
    } else {
      ++it;
    }
  }
  for (int g : groups) d->finishGroup(g, false);
  for (auto it = d->keys.begin(); it != d->keys.end();) {
    if (it->view == view) {
      Impl::KeyAnim k = std::move(*it);
      it = d->keys.erase(it);
      d->finishKey(k, false);
    } else {
      ++it;
    }
  }
  d->rebuildAnimated();
  d->repaint(view);
}

QStringList Animator::keys(const View* view) const {
  QStringList out;
  for (const auto& k : d->keys)
    if (k.view == view) out << k.key;
  return out;
}

bool Animator::hasAnimations(const View* view) const { return d->animated.contains(view); }

std::optional<QVariant> Animator::presented(const View* view, Property property) const {
  if (!d->animated.contains(view)) return std::nullopt;
  for (const auto& p : d->props) {
    if (p.view != view || p.property != property) continue;
    const double t = now();
    // Before its start (during a delay) the view shows the start value.
    if (t <= p.start) return p.from;
    double progress = (t - p.start) / p.duration;
    // When repeating, progress wraps per cycle. With autoreverse the cycle is 2 and the second
    // half runs backwards, so a progress of 1.25 shows as 0.75.
    if (p.repeat) {
      const double cycle = p.autoreverse ? 2.0 : 1.0;
      progress = std::fmod(progress, cycle);
      if (progress > 1) progress = 2 - progress;
    } else if (t >= p.start + p.duration - kEndSlack) {
      return p.to;
    }
    progress = std::clamp(progress, 0.0, 1.0);
    // The first match is the only one, since endBlock keeps one animation per view and property.
    return interpolate(p.from, p.to, applyCurve(p.curve, progress));
  }
  return std::nullopt;
}

namespace {
// The value of a key animation now, or nullopt when it does not apply.
std::optional<QPointF> keyValue(const KeyAnimation& a, const QPointF& from, double start) {
  const double t = now() - start;
  // Returns nullopt before the start, after the end or with no duration, so the model value shows
  // instead.
  if (t < 0) return std::nullopt;
  const double total = a.totalDuration();
  if (std::isfinite(total) && t >= total - kEndSlack) return std::nullopt;
  if (a.duration <= 0) return std::nullopt;
  const double cycle = a.duration * (a.autoreverses ? 2 : 1);
  const double local = std::fmod(t, cycle);
  // For example, duration 0.5 with autoreverse at t 0.7 gives cycle 1 and local 0.7, so p = 1 −
  // 0.2/0.5 = 0.6.
  double p = local <= a.duration ? local / a.duration : 1 - (local - a.duration) / a.duration;
  p = applyTiming(a.timing, std::clamp(p, 0.0, 1.0));
  return QPointF(lerp(from.x(), a.to.x(), p), lerp(from.y(), a.to.y(), p));
}
}  // namespace

QTransform Animator::keyTransform(const View* view, const QTransform& base) const {
  if (!d->animated.contains(view)) return base;
  QTransform out = base;
  for (const auto& k : d->keys) {
    if (k.view != view) continue;
    auto v = keyValue(k.a, k.from, k.start);
    if (!v) continue;
    if (k.a.property == KeyAnimation::Property::Translation) {
      // Translation replaces only the offset, keeping the base's scale and rotation.
      out = QTransform(out.m11(), out.m12(), out.m21(), out.m22(), v->x(), v->y());
    } else if (k.a.property == KeyAnimation::Property::Scale) {
      // Scale replaces the linear part with a uniform scale taken from x, dropping rotation and
      // keeping the offset. Later keys in the list win.
      out = QTransform(v->x(), 0, 0, v->x(), out.dx(), out.dy());
    }
  }
  return out;
}

QPointF Animator::keyCenter(const View* view, const QPointF& base) const {
  if (!d->animated.contains(view)) return base;
  QPointF out = base;
  for (const auto& k : d->keys) {
    if (k.view != view || k.a.property != KeyAnimation::Property::Position) continue;
    if (auto v = keyValue(k.a, k.from, k.start)) out = *v;
  }
  return out;
}

qreal Animator::keyAlpha(const View* view, qreal base) const {
  if (!d->animated.contains(view)) return base;
  qreal out = base;
  for (const auto& k : d->keys) {
    if (k.view != view || k.a.property != KeyAnimation::Property::Opacity) continue;
    if (auto v = keyValue(k.a, k.from, k.start)) out = v->x();
  }
  return out;
}

int Animator::runningCount() const { return int(d->props.size() + d->keys.size()); }

void Animator::tick() {
  const double t = now();
  std::vector<View*> moving;
  std::vector<int> finishedGroups, droppedGroups;
  std::vector<const View*> droppedViews;  // gone with their animations
  // Each property has three outcomes: its view is gone (its group ends false), it reached its end
  // (its group ends true after one last repaint), or it goes on.
  for (auto it = d->props.begin(); it != d->props.end();) {
    if (it->guard.expired()) {
      droppedGroups.push_back(it->group);
      droppedViews.push_back(it->view);
      it = d->props.erase(it);
    } else if (!it->repeat && t >= it->start + it->duration - kEndSlack) {
      moving.push_back(it->view);
      finishedGroups.push_back(it->group);
      it = d->props.erase(it);
    } else {
      moving.push_back(it->view);
      ++it;
    }
  }
  std::vector<Impl::KeyAnim> doneKeys;
  // Keys of a vanished view are dropped with no completion; ended keys are set aside to report
  // true.
  for (auto it = d->keys.begin(); it != d->keys.end();) {
    const double total = it->a.totalDuration();
    if (it->guard.expired()) {
      droppedViews.push_back(it->view);
      it = d->keys.erase(it);
    } else if (std::isfinite(total) && t >= it->start + total - kEndSlack) {
      moving.push_back(it->view);
      doneKeys.push_back(std::move(*it));
      it = d->keys.erase(it);
    } else {
      moving.push_back(it->view);
      ++it;
    }
  }
  // The sets are rebuilt before repainting, so repaint drops the shown entries of views that
  // stopped.
  d->rebuildAnimated();
  for (const View* v : droppedViews) d->shown.remove(v);
  QSet<View*> repainted;
  // A view with several running animations is repainted once per tick.
  for (View* v : moving)
    if (!repainted.contains(v)) {
      repainted.insert(v);
      d->repaint(v);
    }
  for (int g : droppedGroups) d->finishGroup(g, false);
  for (int g : finishedGroups) d->finishGroup(g, true);
  for (auto& k : doneKeys) d->finishKey(k, true);
  // The timer stops once nothing is left; ensureTimer makes a new one when needed.
  if (d->props.empty() && d->keys.empty() && d->timer) {
    d->timer->invalidate();
    d->timer.reset();
  }
}

// Drops everything, including pending group completions, without calling any of them, and swaps
// the alive token.
void Animator::reset() {
  d->props.clear();
  d->keys.clear();
  d->groups.clear();
  d->blocks.clear();
  d->suppressed = 0;
  d->animated.clear();
  d->shown.clear();
  if (d->timer) d->timer->invalidate();
  d->timer.reset();
  d->alive = std::make_shared<int>(0);
}

// ---- ui::animate ----

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion) {
  animate(duration, 0, AnimationOption::None, changes, std::move(completion));
}

void animate(double duration, double delay, const std::function<void()>& changes,
             std::function<void(bool)> completion) {
  animate(duration, delay, AnimationOption::None, changes, std::move(completion));
}

void animate(double duration, double delay, AnimationOptions options, const std::function<void()>& changes,
             std::function<void(bool)> completion) {
  // Changes made in `changes` are recorded into the block opened here and animated by endBlock.
  auto& a = Animator::shared();
  a.beginBlock(duration, delay, options);
  if (changes) changes();
  a.endBlock(std::move(completion));
}

void performWithoutAnimation(const std::function<void()>& changes) {
  auto& a = Animator::shared();
  // A counter, so nested calls restore recording only when the outermost one ends.
  a.beginSuppressed();
  if (changes) changes();
  a.endSuppressed();
}

int runningAnimationCount() { return Animator::shared().runningCount(); }

}  // namespace ui
