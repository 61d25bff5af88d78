/*
 * Stores per-state title, colour, attributed title, image and background in a map keyed by the
 * control state's bits, and resolves values for the current state by trying the exact state, then
 * plain Disabled when the disabled bit is set, then Normal. Every setter stores its value and asks
 * for a repaint, and state changes repaint too. layoutContent measures the current image and title
 * and places them. draw, drawingRect, imageRect and titleRect all go through it, so each follows
 * the current state. At paint time, images with no entry of their own are darkened while
 * highlighted or faded while disabled, and the title is laid out into two cached PreparedText
 * objects, one for measuring and one for drawing.
 */
#include "platform/ui/Button.h"

#include "platform/ui/Font.h"
#include "platform/ui/TextLayout.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
// The last fallback of every lookup; the explicit per-state getters fall back to this alone,
// skipping the Disabled step.
constexpr unsigned kNormal = unsigned(ControlState::Normal);
// Tested as a bit: any state with this bit set counts as disabled, whatever else is set.
constexpr unsigned kDisabled = unsigned(ControlState::Disabled);

// Darkens (highlighted) or fades (disabled) an image where it has paint.
Image adjusted(const Image& img, bool darken) {
  // A null image passes through untouched, so callers may hand in an unset image.
  if (img.isNull()) return img;
  QImage px = img.pixels().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  // With a ratio of 1 the painter works in pixels, so px.rect() below covers the whole bitmap.
  px.setDevicePixelRatio(1);
  QPainter p(&px);
  if (darken) {
    // SourceAtop paints only where the image already has alpha, so transparent areas stay clear;
    // black at alpha 85 of 255 darkens painted pixels by about a third.
    p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    p.fillRect(px.rect(), QColor(0, 0, 0, 85));
  } else {
    // DestinationIn keeps the colours and multiplies the alpha by the source's 128 of 255, roughly
    // halving the opacity.
    p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    p.fillRect(px.rect(), QColor(0, 0, 0, 128));
  }
  p.end();
  // Rebuilt with the original scale, name, cap insets and resizing mode, so a stretchable
  // background still stretches after adjustment.
  return Image::fromQImage(px, img.scale(), img.name()).resizableImage(img.capInsets(), img.resizingMode());
}
}  // namespace

Button::Button(const QRectF& frame) : Control(frame) {
  titleLabel_.setDisplayHost(this);  // changes made through titleLabel() repaint the button
  titleLabel_.setFont(Font::system(15));
  titleLabel_.setTextColor(Qt::white);
  titleLabel_.setTextAlignment(TextAlignment::Center);
  titleLabel_.setLineBreakMode(LineBreakMode::TruncateMiddle);
}

std::shared_ptr<Button> Button::create(const QRectF& frame) { return std::make_shared<Button>(frame); }

// Example: Highlighted|Disabled with no title of its own tries that entry, then the Disabled
// entry, then Normal; with none engaged an empty optional comes back.
template <class F>
auto Button::lookup(unsigned state, F field) const
    -> std::remove_reference_t<decltype(field(std::declval<const StateValues&>()))> {
  // The exact state, then the disabled state for a disabled combination, then normal.
  for (unsigned s : {state, (state & kDisabled) ? kDisabled : state, kNormal}) {
    auto it = states_.find(s);
    if (it != states_.end() && field(it->second)) return field(it->second);
  }
  return {};
}

void Button::setTitle(const QString& title, ControlState state) {
  // operator[] creates the state's entry on first use; the entry's other fields stay unset and
  // keep falling back.
  states_[unsigned(state)].title = title;
  setNeedsDisplay();
}
QString Button::title(ControlState state) const {
  auto it = states_.find(unsigned(state));
  if (it != states_.end() && it->second.title) return *it->second.title;
  // Falls back to Normal only, never to Disabled; the recursion stops because Normal answers
  // directly.
  return unsigned(state) == kNormal ? QString() : title(ControlState::Normal);
}
void Button::setTitleColor(const QColor& color, ControlState state) {
  states_[unsigned(state)].titleColor = color;
  setNeedsDisplay();
}
QColor Button::titleColor(ControlState state) const {
  auto it = states_.find(unsigned(state));
  if (it != states_.end() && it->second.titleColor) return *it->second.titleColor;
  if (unsigned(state) != kNormal) return titleColor(ControlState::Normal);
  return Qt::white;  // a custom button's default
}
void Button::setAttributedTitle(const AttributedString& title, ControlState state) {
  states_[unsigned(state)].attributedTitle = title;
  setNeedsDisplay();
}
std::optional<AttributedString> Button::attributedTitle(ControlState state) const {
  auto it = states_.find(unsigned(state));
  if (it != states_.end() && it->second.attributedTitle) return it->second.attributedTitle;
  if (unsigned(state) != kNormal) return attributedTitle(ControlState::Normal);
  return std::nullopt;
}
void Button::setImage(const Image& image, ControlState state) {
  states_[unsigned(state)].image = image;
  setNeedsDisplay();
}
Image Button::image(ControlState state) const {
  auto it = states_.find(unsigned(state));
  // A stored but null image counts as unset, so it falls back instead of hiding the normal image.
  if (it != states_.end() && it->second.image && !it->second.image->isNull()) return *it->second.image;
  return unsigned(state) == kNormal ? Image() : image(ControlState::Normal);
}
void Button::setBackgroundImage(const Image& image, ControlState state) {
  states_[unsigned(state)].background = image;
  setNeedsDisplay();
}
Image Button::backgroundImage(ControlState state) const {
  auto it = states_.find(unsigned(state));
  if (it != states_.end() && it->second.background && !it->second.background->isNull()) return *it->second.background;
  return unsigned(state) == kNormal ? Image() : backgroundImage(ControlState::Normal);
}
void Button::setImageNamed(const QString& name, ControlState state) { setImage(Image::named(name), state); }
void Button::setBackgroundImageNamed(const QString& name, ControlState state) {
  setBackgroundImage(Image::named(name), state);
}

QString Button::currentTitle() const {
  return lookup(state(), [](const StateValues& v) { return v.title; }).value_or(QString());
}
QColor Button::currentTitleColor() const {
  return lookup(state(), [](const StateValues& v) { return v.titleColor; }).value_or(QColor(Qt::white));
}
std::optional<AttributedString> Button::currentAttributedTitle() const {
  return lookup(state(), [](const StateValues& v) { return v.attributedTitle; });
}
Image Button::currentImage() const {
  return lookup(state(), [](const StateValues& v) {
           // Null images are filtered here too, so lookup moves on to the next state rather than
           // returning a blank image.
           return v.image && !v.image->isNull() ? v.image : std::optional<Image>();
         })
      .value_or(Image());
}
Image Button::currentBackgroundImage() const {
  return lookup(state(), [](const StateValues& v) {
           return v.background && !v.background->isNull() ? v.background : std::optional<Image>();
         })
      .value_or(Image());
}

void Button::setTitleFont(const QFont& font) {
  titleLabel_.setFont(font);
  setNeedsDisplay();
}
void Button::setAdjustsImageWhenHighlighted(bool on) {
  adjustsWhenHighlighted_ = on;
  setNeedsDisplay();
}
void Button::setAdjustsImageWhenDisabled(bool on) {
  adjustsWhenDisabled_ = on;
  setNeedsDisplay();
}
void Button::setContentEdgeInsets(const EdgeInsets& insets) {
  contentInsets_ = insets;
  setNeedsDisplay();
}
void Button::setTitleEdgeInsets(const EdgeInsets& insets) {
  titleInsets_ = insets;
  setNeedsDisplay();
}
void Button::setImageEdgeInsets(const EdgeInsets& insets) {
  imageInsets_ = insets;
  setNeedsDisplay();
}

QSizeF Button::titleSize() const {
  const auto attributed = currentAttributedTitle();
  const QString plain = currentTitle();
  // With neither title the size is zero and the cached layout is left as it was.
  if (!attributed && plain.isEmpty()) return QSizeF(0, 0);
  TextDefaults d = titleLabel_.textDefaults();
  d.numberOfLines = titleLabel_.numberOfLines();
  // As TextLayout::measure with no bound, kept for the paints that follow.
  measuredTitle_.prepare(attributed ? *attributed : AttributedString(plain), d, QSizeF(1e7, 1e7));
  const QSizeF s = measuredTitle_.size();
  // Rounds up to whole points, but subtracts 0.01 first so layout noise adds nothing: 40.004 gives
  // 40, 40.5 gives 41.
  return QSizeF(std::ceil(s.width() - 0.01), std::ceil(s.height() - 0.01));
}

const PreparedText& Button::preparedTitle(const QSizeF& room) const {
  const auto attributed = currentAttributedTitle();
  TextDefaults d = titleLabel_.textDefaults();
  // The state's title colour becomes the default colour, so a plain title changes colour with the
  // state.
  d.color = currentTitleColor();
  // Kept apart from measuredTitle_, so measuring with no bound and drawing in the title rectangle
  // do not overwrite each other's layout.
  drawnTitle_.prepare(attributed ? *attributed : AttributedString(currentTitle()), d, room);
  return drawnTitle_;
}

// The platform's content layout: image and title side by side, centred as a
// group in the content area; each then moves by half the difference of its
// opposite insets (a left inset of -33 moves the title 16.5 to the left; a
// right inset of -s moves the image s / 2 to the right).
void Button::layoutContent(QRectF* imageRect, QRectF* titleRect) const {
  const QRectF content = contentInsets_.inset(bounds());
  QSizeF is = currentImage().size();
  if (is.width() > content.width() || is.height() > content.height()) {
    // An image larger than the content area is shrunk to fit, keeping its shape.
    if (is.width() > 0 && is.height() > 0) {
      // Example: a 60x60 image in a 40x30 area gives k = min(0.667, 0.5) = 0.5, drawn 30x30; a k
      // of zero from an empty area leaves the size alone.
      const qreal k = std::min(content.width() / is.width(), content.height() / is.height());
      if (k > 0) is = QSizeF(is.width() * k, is.height() * k);
    }
  }
  QSizeF ts = titleSize();
  // The title gets only the width the image leaves, never negative, so a long title is cut rather
  // than pushing the image out.
  ts.setWidth(std::min(ts.width(), std::max<qreal>(0, content.width() - is.width())));
  ts.setHeight(std::min(ts.height(), std::max<qreal>(0, content.height())));
  const qreal group = is.width() + ts.width();
  // Example: content 100 wide from x = 0, image 20 and title 40 wide: group 60, x0 = 20, image at
  // 20..40, title at 40..80.
  const qreal x0 = content.center().x() - group / 2;
  const qreal cy = content.center().y();
  // Each is centred vertically on its own, so an image and a title of different heights share one
  // centre line.
  QRectF ir(x0, cy - is.height() / 2, is.width(), is.height());
  QRectF tr(x0 + is.width(), cy - ts.height() / 2, ts.width(), ts.height());
  ir.translate((imageInsets_.left - imageInsets_.right) / 2, (imageInsets_.top - imageInsets_.bottom) / 2);
  tr.translate((titleInsets_.left - titleInsets_.right) / 2, (titleInsets_.top - titleInsets_.bottom) / 2);
  if (imageRect) *imageRect = ir;
  if (titleRect) *titleRect = tr;
}

QRectF Button::imageRect() const {
  QRectF r;
  layoutContent(&r, nullptr);
  return r;
}

QRectF Button::titleRect() const {
  QRectF r;
  layoutContent(nullptr, &r);
  return r;
}

void Button::setEnlargeEdge(qreal top, qreal right, qreal bottom, qreal left) {
  // The arguments come top, right, bottom, left, while EdgeInsets takes top, left, bottom, right,
  // hence the reordering.
  enlarge_ = EdgeInsets(top, left, bottom, right);
}

QRectF Button::enlargedRect() const {
  const QRectF b = bounds();
  if (!enlarge_) return b;
  // Example: bounds 0,0,44,44 with 10 on every side gives -10,-10,64,64; negative margins would
  // shrink the area instead.
  return QRectF(b.x() - enlarge_->left, b.y() - enlarge_->top, b.width() + enlarge_->left + enlarge_->right,
                b.height() + enlarge_->top + enlarge_->bottom);
}

std::shared_ptr<View> Button::hitTest(const QPointF& point) {
  const QRectF r = enlargedRect();
  // With no margins, or all zero, the rect equals the bounds and the control's ordinary test
  // decides, subviews included.
  if (r == bounds()) return Control::hitTest(point);
  // A hidden, transparent or untouchable button takes no touches, margins or not.
  if (isHidden() || !isUserInteractionEnabled() || alpha() < 0.01) return nullptr;
  // Half-open on the right and bottom; the button itself is returned, never one of its subviews.
  if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom())
    return shared_from_this();
  return nullptr;
}

// The proposed size is ignored. Example: image 20x20 and title 40x18 give 60x20, an 80x30
// background raises that to 80x30, and content insets of 5 all round give 90x40; title and image
// edge insets are not counted.
QSizeF Button::sizeThatFits(const QSizeF&) const {
  const QSizeF is = currentImage().size();
  const QSizeF ts = titleSize();
  QSizeF s(is.width() + ts.width(), std::max(is.height(), ts.height()));
  const QSizeF bg = currentBackgroundImage().size();
  s = s.expandedTo(bg);
  return QSizeF(s.width() + contentInsets_.left + contentInsets_.right,
                s.height() + contentInsets_.top + contentInsets_.bottom);
}

// Every current value depends on the state, so any change repaints.
void Button::stateDidChange() { setNeedsDisplay(); }

void Button::draw(QPainter& painter, const QRectF& rect) {
  const unsigned s = state();
  const bool highlighted = s & unsigned(ControlState::Highlighted);
  const bool disabled = s & kDisabled;
  // True only for a non-null image stored in that state's own entry; values reached by fallback do
  // not count.
  auto hasOwn = [this](unsigned st, bool background) {
    auto it = states_.find(st);
    if (it == states_.end()) return false;
    const auto& img = background ? it->second.background : it->second.image;
    return img && !img->isNull();
  };
  auto prepare = [&](Image img, bool background) {
    if (img.isNull()) return img;
    // Highlight is tested first, so a highlighted, disabled button without its own image for that
    // exact state is darkened, not faded.
    if (highlighted && adjustsWhenHighlighted_ && !hasOwn(s, background)) return adjusted(img, true);
    // An image set for the exact state or for plain Disabled is already the disabled look, so it
    // is not faded.
    if (disabled && adjustsWhenDisabled_ && !hasOwn(s, background) && !hasOwn(kDisabled, background))
      return adjusted(img, false);
    return img;
  };
  const Image bg = prepare(currentBackgroundImage(), true);
  // The background fills the whole rect handed to draw; the image and the title go into
  // layoutContent's rectangles.
  if (!bg.isNull()) bg.draw(painter, rect);
  QRectF ir, tr;
  layoutContent(&ir, &tr);
  const Image img = prepare(currentImage(), false);
  if (!img.isNull()) img.draw(painter, ir);
  // A title squeezed to zero width by the image is not drawn at all.
  if (tr.width() > 0 && (currentAttributedTitle() || !currentTitle().isEmpty())) {
    TextDrawStyle style;
    if (titleLabel_.shadowColor().isValid()) {
      style.shadowColor = titleLabel_.shadowColor();
      style.shadowOffset = titleLabel_.shadowOffset();
    }
    preparedTitle(tr.size()).draw(painter, tr, style);
  }
}

QRectF Button::drawingRect() const {
  QRectF ir, tr;
  layoutContent(&ir, &tr);
  // The image rectangle can lie outside the bounds after its insets shift it, so it is added to
  // the bounds.
  QRectF out = presentedBounds() | ir;
  if (tr.width() > 0 && (currentAttributedTitle() || !currentTitle().isEmpty())) {
    // The title's ink can reach past tr, and a valid shadow adds a copy shifted by its offset.
    QRectF ink = preparedTitle(tr.size()).inkRect(tr);
    if (titleLabel_.shadowColor().isValid()) ink |= ink.translated(titleLabel_.shadowOffset());
    out |= ink;
  }
  return out;
}

}  // namespace ui
