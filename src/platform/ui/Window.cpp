#include "platform/ui/Window.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QMetaObject>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <deque>
#include <set>
#include <vector>

namespace ui {

namespace {
Window* g_keyWindow = nullptr;

// The blocks that wait for the first frame (see Window::afterFirstFrame).
struct FirstFrameGate {
  int awaiting = 0;  // windows shown and not yet painted
  std::deque<std::function<void()>> blocks;
  bool draining = false;  // a turn that runs the next block is posted
  bool overdue = false;   // the blocks have waited their time limit: they run whatever awaits
  int generation = 0;     // bumped whenever the blocks run out: an earlier time limit does nothing
  int armedGeneration = -1;  // the generation whose time limit is running
};

FirstFrameGate& firstFrameGate() {
  static FirstFrameGate gate;
  return gate;
}

void runFirstFrameBlock();
void postFirstFrameTurn();

// The blocks are held back by a window that awaits its first frame: from now
// on they wait kFirstFrameWait at most, however they came to be held (queued
// while a window awaited, or queued before one was shown and held at their
// turn). Armed once for each batch of blocks.
void armFirstFrameTimeLimit() {
  FirstFrameGate& g = firstFrameGate();
  if (g.armedGeneration == g.generation) return;
  g.armedGeneration = g.generation;
  const int generation = g.generation;
  platform::Scheduler::main().after(Window::kFirstFrameWait, [generation] {
    FirstFrameGate& gate = firstFrameGate();
    if (gate.generation != generation) return;
    gate.overdue = true;
    postFirstFrameTurn();
  });
}

// Each turn is a timer of its own, due a millisecond after the last turn
// ended, so that the loop runs whatever else is due (input, timers, paints)
// between two turns. (Posted events would not do: Qt may deliver one posted
// by another before any timer, and a zero-delay single shot is one.)
void postFirstFrameTurn() {
  FirstFrameGate& g = firstFrameGate();
  QCoreApplication* app = QCoreApplication::instance();
  if (g.draining || g.blocks.empty() || !app) return;
  g.draining = true;
  QTimer::singleShot(1, Qt::PreciseTimer, app, [] { runFirstFrameBlock(); });
}

// One block per turn, so that each piece of the work holds the loop once;
// a window that begins to await its first frame meanwhile holds the rest,
// unless their time limit has passed.
void runFirstFrameBlock() {
  FirstFrameGate& g = firstFrameGate();
  g.draining = false;
  if (g.blocks.empty()) return;
  if (g.awaiting > 0 && !g.overdue) {
    armFirstFrameTimeLimit();
    return;
  }
  auto block = std::move(g.blocks.front());
  g.blocks.pop_front();
  if (g.blocks.empty()) {
    ++g.generation;
    g.overdue = false;
  }
  postFirstFrameTurn();
  block();
}
}  // namespace

bool Window::isAwaitingFirstFrame() { return firstFrameGate().awaiting > 0; }

void Window::afterFirstFrame(std::function<void()> block) {
  FirstFrameGate& g = firstFrameGate();
  g.blocks.push_back(std::move(block));
  if (g.awaiting == 0) {
    postFirstFrameTurn();
  } else {
    armFirstFrameTimeLimit();
  }
}

void Window::stopAwaitingFirstFrame() {
  if (!awaitingFirstFrame_) return;
  awaitingFirstFrame_ = false;
  FirstFrameGate& g = firstFrameGate();
  if (--g.awaiting > 0) return;
  // Posted from within the paint, so that it comes after whatever the paint
  // posted itself: the frame has been flushed to the screen (and the first
  // frame reported) before the first turn is armed.
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { postFirstFrameTurn(); }, Qt::QueuedConnection);
}

Window::Window(QWidget* parent) : QWidget(parent) {
  const QSizeF s = mainScreenSize();
  setFixedSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  // A tap on a button does not take the keyboard from the field being edited
  // (on the phone editing ends only when a screen ends it); keys still reach
  // the window while no field has the keyboard.
  setFocusPolicy(Qt::NoFocus);
  view_ = View::create(QRectF(QPointF(0, 0), s));
  view_->setBackgroundColor(Qt::black);
  view_->setHostWindow(this);
  dispatcher_.setRoot(view_);
}

namespace {
// Where a native widget (or a child of it) takes the focus on a click, the
// window gives it instead, once a press has been found to be the widget's
// own: Qt gives the focus to the widget under a press before any filter sees
// the press, and a field under a dialog's button would begin editing (and
// its screen slide up under the finger) on a tap meant for the button.
const char* const kTapFocusPolicy = "kemoraTapFocusPolicy";

void takeClickFocus(QWidget* w) {
  if (!(w->focusPolicy() & Qt::ClickFocus) || w->property(kTapFocusPolicy).isValid()) return;
  w->setProperty(kTapFocusPolicy, int(w->focusPolicy()));
  w->setFocusPolicy(Qt::NoFocus);
}

void giveClickFocusBack(QWidget* w) {
  const QVariant policy = w->property(kTapFocusPolicy);
  if (!policy.isValid()) return;
  w->setProperty(kTapFocusPolicy, QVariant());
  w->setFocusPolicy(Qt::FocusPolicy(policy.toInt()));
}

// Gives a native widget back to its view: the window stops watching its
// presses and no longer parents it.
void handNativeWidgetBack(QWidget* widget, QObject* window) {
  widget->removeEventFilter(window);
  giveClickFocusBack(widget);
  for (QWidget* c : widget->findChildren<QWidget*>()) {
    c->removeEventFilter(window);
    giveClickFocusBack(c);
  }
  widget->setParent(nullptr);
}

// A press that is the native widget's own focuses it as a click would have:
// the nearest of the pressed widget and its ancestors (up to the native
// widget) that takes the focus on a click, unless one on the way has it.
void focusOnOwnPress(QWidget* pressed, QWidget* native) {
  for (QWidget* w = pressed; w; w = w->parentWidget()) {
    if (w->property(kTapFocusPolicy).isValid()) {
      if (w->isEnabled() && !w->hasFocus()) w->setFocus(Qt::MouseFocusReason);
      return;
    }
    if (w->hasFocus() || w == native) return;
  }
}
}  // namespace

Window::~Window() {
  if (g_keyWindow == this) g_keyWindow = nullptr;
  stopAwaitingFirstFrame();
  dispatcher_.cancel();
  view_->setHostWindow(nullptr);
  // Native widgets belong to their views; give them back before Qt deletes
  // our children (the covers are ours).
  for (auto& n : natives_)
    if (n.widget) handNativeWidgetBack(n.widget, this);
}

QRectF Window::screenBounds() { return mainScreenBounds(); }
QSizeF Window::mainScreenSize() { return ui::mainScreenSize(); }
Window* Window::keyWindow() { return g_keyWindow; }

void Window::makeKey() { g_keyWindow = this; }

void Window::makeKeyAndVisible() {
  makeKey();
  layoutAndSync();
  show();
}

void Window::setRootView(const std::shared_ptr<View>& root) {
  auto old = root_.lock();
  if (old == root) return;
  if (old && old->superview() == view_) old->removeFromSuperview();
  root_ = root;
  if (!root) return;
  if (root->frame().isEmpty()) root->setFrame(view_->bounds());
  view_->insertSubview(root, 0);
  scheduleSync();
}

void Window::addOverlay(const std::shared_ptr<View>& overlay) {
  if (overlay) view_->addSubview(overlay);
}

void Window::invalidate(const QRectF& rect) {
  if (rect.isEmpty()) return;
  pendingRepaint_ = true;
  // One point of margin covers antialiased edges.
  update(rect.toAlignedRect().adjusted(-1, -1, 1, 1));
  // Whatever changed may now cover (or uncover) a native widget.
  if (!natives_.empty()) scheduleSync();
}

void Window::invalidateAll() {
  pendingRepaint_ = true;
  update();
  if (!natives_.empty()) scheduleSync();
}

void Window::scheduleSync() {
  if (syncPosted_) return;
  syncPosted_ = true;
  platform::Scheduler::main().post(
      [this] {
        if (!syncPosted_) return;  // done before a paint meanwhile
        syncPosted_ = false;
        layoutAndSync();
      },
      alive_);
}

void Window::layoutAndSync() {
  view_->layoutIfNeeded();
  syncNativeWidgets();
}

namespace {
// One view as painted, in paint order: where it shows and whether it paints
// anything of its own there.
struct Painted {
  View* view;
  QRectF shown;        // on screen, after clipping by ancestors
  bool visible;
  bool mayDraw;        // may paint pixels of its own (a background, a border, text, a picture)
  QRect opaque;        // whole pixels it covers with an opaque colour (empty: none)
  size_t subtreeEnd;   // index one past the last of its descendants
};

bool mayDraw(View* v) {
  if (v->presentedBackgroundColor().alpha() > 0 || (v->borderWidth() > 0 && v->borderColor().alpha() > 0)) return true;
  // A button with nothing to draw (a tap area laid over a web page) draws nothing.
  if (auto* b = dynamic_cast<Button*>(v))
    return !b->currentImage().isNull() || !b->currentBackgroundImage().isNull() || !b->currentTitle().isEmpty() ||
           b->currentAttributedTitle().has_value();
  // Plain views draw nothing but their layer; any other class may draw.
  return v->className() != QLatin1String("View");
}

// The whole pixels inside a rectangle.
QRect innerPixels(const QRectF& r) {
  const int l = int(std::ceil(r.left())), t = int(std::ceil(r.top()));
  const int rr = int(std::floor(r.right())), b = int(std::floor(r.bottom()));
  return rr > l && b > t ? QRect(l, t, rr - l, b - t) : QRect();
}

void flatten(View* v, const QTransform& parentToRoot, QRectF clip, bool visible, qreal alpha,
             std::vector<Painted>& out) {
  const qreal a = v->presentedAlpha();
  visible = visible && !v->isHidden() && a >= 0.01;
  alpha *= a;
  const QTransform toRoot = v->presentedTransformToSuperview() * parentToRoot;
  const QRectF r = toRoot.mapRect(v->presentedBounds());
  const size_t index = out.size();
  const QRectF shown = clip.intersected(r);
  QRect opaque;
  if (visible && alpha >= 0.999 && v->presentedBackgroundColor().alpha() == 255 && v->cornerRadius() <= 0 &&
      std::abs(toRoot.m12()) < 1e-9 && std::abs(toRoot.m21()) < 1e-9)
    opaque = innerPixels(shown);
  out.push_back({v, shown, visible, visible && mayDraw(v), opaque, 0});
  if (v->clipsToBounds()) clip = clip.intersected(r);
  for (const auto& s : v->subviews()) flatten(s.get(), toRoot, clip, visible, alpha, out);
  out[index].subtreeEnd = out.size();
}

// Paints, over a native widget, the views that the tree paints above it.
class NativeCover : public QWidget {
 public:
  NativeCover(Window* window, std::weak_ptr<View> node) : QWidget(window), node_(std::move(node)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setFocusPolicy(Qt::NoFocus);
  }
  void setRegion(const QRegion& region) {
    if (region == region_) return;
    region_ = region;
    const QRect g = region.boundingRect();
    if (geometry() != g) setGeometry(g);
    update();
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    auto node = node_.lock();
    auto* window = static_cast<Window*>(parentWidget());
    if (!node || !window) return;
    window->view()->layoutIfNeeded();
    QPainter p(this);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    p.translate(-pos());
    p.setClipRegion(region_ & event->region().translated(pos()));
    window->view()->renderRange(p, *node, View::PaintRange::After);
  }

 private:
  std::weak_ptr<View> node_;
  QRegion region_;
};
}  // namespace

// Each native widget is masked to the part of its view that clipping
// ancestors leave visible. The views painted after it that may draw over it
// make its cover's region; an opaque one that hides all of it hides it.
// Covers of two overlapping native widgets do not overlap: the later one
// takes the shared pixels (where a view lies between the two, it then shows
// under the first widget: no screen lays fields over each other).
void Window::syncNativeWidgets() {
  std::vector<Painted> painted;
  flatten(view_.get(), QTransform(), QRectF(rect()), true, 1.0, painted);
  std::vector<Native> next;
  std::set<QWidget*> seen;
  for (size_t i = 0; i < painted.size(); ++i) {
    const Painted& p = painted[i];
    QWidget* w = p.view->nativeWidget();
    if (!w || seen.count(w)) continue;
    seen.insert(w);
    Native n;
    n.widget = w;
    n.node = p.view->weak_from_this();
    for (const Native& old : natives_)
      if (old.widget == w) n.cover = old.cover;
    if (w->parentWidget() != this) {
      w->setParent(this);
      // Polished now, not on its first showing: polishing asks for a paint
      // of its own after the frame that shows it.
      w->ensurePolished();
      // Presses on the widget where a view above it takes the touch go to
      // the window. Web pages route their own (WebEngineQt).
      if (!w->inherits("QWebEngineView")) {
        w->installEventFilter(this);
        takeClickFocus(w);
        for (QWidget* c : w->findChildren<QWidget*>()) {
          c->installEventFilter(this);
          takeClickFocus(c);
        }
      }
    }
    const QRect g = p.view->presentedRectInRoot().toAlignedRect();
    if (w->geometry() != g) w->setGeometry(g);
    const QRegion shown = p.visible ? QRegion(p.shown.toAlignedRect()) : QRegion();
    QRegion over, opaque;
    if (!shown.isEmpty()) {
      for (size_t j = p.subtreeEnd; j < painted.size(); ++j) {
        const Painted& q = painted[j];
        if (!q.visible || !q.shown.intersects(p.shown)) continue;
        if (q.mayDraw) over += q.shown.toAlignedRect();
        if (!q.opaque.isEmpty()) opaque += q.opaque;
      }
      // Ancestors' borders lie above their subviews.
      for (size_t k = 0; k < i; ++k) {
        const Painted& a = painted[k];
        if (a.subtreeEnd > i && a.visible && a.view->borderWidth() > 0) over += a.shown.toAlignedRect();
      }
    }
    if (shown.isEmpty() || (shown - opaque).isEmpty()) {
      w->hide();
    } else {
      if (shown == QRegion(g)) w->clearMask();
      else w->setMask(shown.translated(-g.topLeft()));
      w->setVisible(true);
      n.coverRegion = over & shown;
    }
    next.push_back(n);
  }
  // The later cover takes the pixels two covers share.
  for (size_t i = 0; i < next.size(); ++i)
    for (size_t j = i + 1; j < next.size(); ++j) next[i].coverRegion -= next[j].coverRegion;
  // Widgets that left the window are handed back to their views; covers go.
  for (Native& old : natives_) {
    bool kept = false;
    for (const Native& n : next) kept = kept || (old.widget && n.widget == old.widget);
    if (old.widget && !kept) {
      old.widget->hide();
      handNativeWidgetBack(old.widget, this);
    }
    if (!kept && old.cover) {
      update(old.coverRegion);
      delete old.cover.data();
    }
  }
  for (size_t i = 0; i < next.size(); ++i) {
    Native& n = next[i];
    QRegion before;
    for (const Native& old : natives_)
      if (old.widget == n.widget) before = old.coverRegion;
    if (n.coverRegion.isEmpty()) {
      if (n.cover) n.cover->hide();
    } else {
      if (!n.cover) {
        n.cover = new NativeCover(this, n.node);
        n.cover->ensurePolished();
      }
      static_cast<NativeCover*>(n.cover.data())->setRegion(n.coverRegion);
      n.cover->show();
    }
    // Below a cover the window paints only what lies under the widget.
    if (before != n.coverRegion) update(before ^ n.coverRegion);
  }
  natives_ = std::move(next);
  restackNatives();
}

// Native widgets in paint order, each with its cover just above it.
void Window::restackNatives() {
  std::vector<QWidget*> want;
  for (const Native& n : natives_) {
    if (n.widget) want.push_back(n.widget);
    if (n.cover) want.push_back(n.cover);
  }
  std::vector<QWidget*> have;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && std::find(want.begin(), want.end(), w) != want.end()) have.push_back(w);
  }
  if (have == want) return;
  for (QWidget* w : want) w->raise();
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
      type != QEvent::MouseButtonRelease)
    return QWidget::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget) return false;
  auto* e = static_cast<QMouseEvent*>(event);
  const QPointF at = widget->mapTo(this, e->position());
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
    if (e->button() != Qt::LeftButton) return false;
    std::shared_ptr<View> node;
    QWidget* native = nullptr;
    for (const Native& n : natives_)
      if (n.widget && (n.widget == widget || n.widget->isAncestorOf(widget))) {
        node = n.node.lock();
        native = n.widget;
      }
    auto hit = dispatcher_.hitTest(at);
    forwardingFrom_ = (node && hit && hit->isDescendantOfView(node.get())) ? nullptr : widget;
    if (!forwardingFrom_) focusOnOwnPress(widget, native);
  }
  if (!forwardingFrom_ || forwardingFrom_ != widget) return false;
  const QEvent::Type sent = type == QEvent::MouseButtonDblClick ? QEvent::MouseButtonPress : type;
  QMouseEvent copy(sent, at, e->globalPosition(), e->button(), e->buttons(), e->modifiers());
  if (sent == QEvent::MouseButtonRelease) forwardingFrom_ = nullptr;
  QCoreApplication::sendEvent(this, &copy);
  return true;
}

bool Window::event(QEvent* event) {
  if (event->type() == QEvent::Show && paintCount_ == 0 && !awaitingFirstFrame_) {
    awaitingFirstFrame_ = true;
    ++firstFrameGate().awaiting;
  } else if (event->type() == QEvent::Hide) {
    stopAwaitingFirstFrame();  // nothing is painted while hidden
  }
  if (event->type() != QEvent::UpdateRequest) return QWidget::event(event);
  // Qt is about to paint what is dirty. Native widgets that the frame moves
  // (or covers, or uncovers) go to their places first, at the frame's one
  // instant, so that their areas are painted in this same paint rather than
  // in a second one after it; a sync already asked for has nothing left to do.
  Animator::Frame frame;
  if (syncPosted_ || !natives_.empty()) {
    syncPosted_ = false;
    layoutAndSync();
  }
  return QWidget::event(event);
}

void Window::paintEvent(QPaintEvent* event) {
  pendingRepaint_ = false;
  ++paintCount_;
  stopAwaitingFirstFrame();
  view_->layoutIfNeeded();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  QRegion plain = event->region();
  for (const Native& n : natives_)
    if (n.cover && n.cover->isVisible()) plain -= n.coverRegion;
  if (!plain.isEmpty()) {
    p.setClipRegion(plain);
    p.fillRect(event->rect(), Qt::black);
    view_->render(p);
  }
  // Under each cover, only what lies below its widget (the cover paints the rest).
  for (const Native& n : natives_) {
    if (!n.cover || !n.cover->isVisible()) continue;
    const QRegion under = n.coverRegion & event->region();
    auto node = n.node.lock();
    if (under.isEmpty() || !node) continue;
    p.setClipRegion(under);
    p.fillRect(under.boundingRect(), Qt::black);
    view_->renderRange(p, *node, View::PaintRange::UpTo);
  }
}

QImage Window::grab(qreal scale) {
  layoutAndSync();
  QImage img(QSize(int(std::ceil(width() * scale)), int(std::ceil(height() * scale))), QImage::Format_RGB32);
  img.fill(Qt::black);
  img.setDevicePixelRatio(scale);
  QPainter p(&img);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  view_->render(p);
  return img;
}

void Window::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dispatcher_.press(event->position());
}

void Window::mouseMoveEvent(QMouseEvent* event) {
  if (!(event->buttons() & Qt::LeftButton)) return;
  dispatcher_.move(event->position());
}

void Window::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return;
  dispatcher_.release(event->position());
}

void Window::wheelEvent(QWheelEvent* event) {
  // Touchpads report pixels; a mouse wheel reports notches of 120.
  const QPointF delta = event->pixelDelta().isNull()
                            ? QPointF(event->angleDelta()) / 120.0 * ScrollView::kWheelNotch
                            : QPointF(event->pixelDelta());
  if (ScrollView::deliverWheel(*view_, event->position(), delta)) event->accept();
  else event->ignore();
}

}  // namespace ui
