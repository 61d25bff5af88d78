#include "platform/ui/Window.h"

#include "platform/core/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QWheelEvent>
#include <QPainter>
#include <cmath>
#include <set>
#include <vector>

namespace ui {

namespace {
Window* g_keyWindow = nullptr;
}

Window::Window(QWidget* parent) : QWidget(parent) {
  const QSizeF s = mainScreenSize();
  setFixedSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  view_ = View::create(QRectF(QPointF(0, 0), s));
  view_->setBackgroundColor(Qt::black);
  view_->setHostWindow(this);
  dispatcher_.setRoot(view_);
}

Window::~Window() {
  if (g_keyWindow == this) g_keyWindow = nullptr;
  dispatcher_.cancel();
  view_->setHostWindow(nullptr);
  // Native widgets belong to their views; give them back before Qt deletes our children.
  for (auto& w : natives_)
    if (w) w->setParent(nullptr);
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
// One view as painted, in paint order: where it shows and whether it covers
// what lies under it.
struct Painted {
  View* view;
  QRectF shown;        // on screen, after clipping by ancestors
  QRectF clip;         // the clip in force for this view
  bool visible;
  bool drawsContent;   // paints pixels of its own (a background, text, a picture)
  size_t subtreeEnd;   // index one past the last of its descendants
};

bool drawsContent(View* v) {
  if (v->backgroundColor().isValid() && v->backgroundColor().alphaF() >= 0.01) return true;
  // A button with nothing to draw (a tap area laid over a web page) covers nothing.
  if (auto* b = dynamic_cast<Button*>(v))
    return !b->currentImage().isNull() || !b->currentBackgroundImage().isNull() || !b->currentTitle().isEmpty() ||
           b->currentAttributedTitle().has_value();
  return dynamic_cast<ImageView*>(v) || dynamic_cast<Label*>(v);
}

void flatten(View* v, QRectF clip, bool visible, std::vector<Painted>& out) {
  visible = visible && !v->isHidden() && v->presentedAlpha() >= 0.01;
  const QRectF r = v->presentedRectInRoot();
  const size_t index = out.size();
  out.push_back({v, clip.intersected(r), clip, visible, drawsContent(v), 0});
  if (v->clipsToBounds()) clip = clip.intersected(r);
  for (const auto& s : v->subviews()) flatten(s.get(), clip, visible, out);
  out[index].subtreeEnd = out.size();
}
}  // namespace

// Native widgets (text fields, web pages) are real child widgets and so sit
// above everything the window paints. Each one is masked to the part of its
// view that clipping ancestors leave visible, minus whatever painted views
// come after it in paint order (a dialog, a hint, a presented screen), so
// that those are not hidden under it.
void Window::syncNativeWidgets() {
  std::vector<Painted> painted;
  flatten(view_.get(), QRectF(rect()), true, painted);
  std::set<QWidget*> seen;
  for (size_t i = 0; i < painted.size(); ++i) {
    const Painted& p = painted[i];
    QWidget* w = p.view->nativeWidget();
    if (!w) continue;
    seen.insert(w);
    if (w->parentWidget() != this) w->setParent(this);
    const QRect g = p.view->presentedRectInRoot().toAlignedRect();
    if (w->geometry() != g) w->setGeometry(g);
    QRegion region(p.shown.toAlignedRect());
    if (p.visible && !region.isEmpty()) {
      for (size_t j = p.subtreeEnd; j < painted.size(); ++j) {
        const Painted& q = painted[j];
        if (q.visible && q.drawsContent && !q.view->nativeWidget() && q.shown.intersects(p.shown))
          region -= QRegion(q.shown.toAlignedRect());
      }
    }
    if (!p.visible || region.isEmpty()) {
      w->hide();
      continue;
    }
    if (region == QRegion(g)) w->clearMask();
    else w->setMask(region.translated(-g.topLeft()));
    w->setVisible(true);
  }
  std::vector<QPointer<QWidget>> keep;
  for (auto& w : natives_) {
    if (!w) continue;
    if (!seen.count(w.data())) {
      w->hide();  // its view left the window
      w->setParent(nullptr);
    }
  }
  for (QWidget* w : seen) keep.emplace_back(w);
  natives_ = std::move(keep);
}

void Window::paintEvent(QPaintEvent* event) {
  pendingRepaint_ = false;
  ++paintCount_;
  view_->layoutIfNeeded();
  QPainter p(this);
  p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
  p.setClipRegion(event->region());
  p.fillRect(event->rect(), Qt::black);
  view_->render(p);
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
