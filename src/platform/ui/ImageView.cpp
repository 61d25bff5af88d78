/*
 * Shows a still, highlighted or animated image, or a remote one fetched through the shared image
 * loader, and places it by the content mode. displayedImage() is the one choice point: an
 * animation frame while the timer runs, then the highlighted image, then the still one; draw() and
 * drawingRect() both go through it and imageTarget(). The frame index is computed from the
 * scheduler's clock since startAnimating() rather than counted per tick, so ticks only request a
 * redraw and end a finite run. setImageUrl() records the url it asked for, and
 * deliverRemoteImage() drops answers for any other url.
 */
#include "platform/ui/ImageView.h"

#include "platform/core/Scheduler.h"
#include "platform/net/ImageLoader.h"

#include <algorithm>
#include <cmath>

namespace ui {

ImageView::ImageView(const QRectF& frame) : View(frame) { setUserInteractionEnabled(false); }

// Stops the repeating timer so it cannot tick on for a view that is gone.
ImageView::~ImageView() {
  if (timer_) timer_->invalidate();
}

std::shared_ptr<ImageView> ImageView::create(const QRectF& frame) { return std::make_shared<ImageView>(frame); }

std::shared_ptr<ImageView> ImageView::create(const Image& image) {
  auto v = std::make_shared<ImageView>(QRectF(QPointF(0, 0), image.size()));
  v->setImage(image);
  return v;
}

void ImageView::setImage(const Image& image) {
  // Images compare by their shared data, so setting the same image again skips the redraw.
  if (image == image_) return;
  image_ = image;
  setNeedsDisplay();
}

void ImageView::setHighlightedImage(const Image& image) {
  highlightedImage_ = image;
  setNeedsDisplay();
}

void ImageView::setHighlighted(bool highlighted) {
  highlighted_ = highlighted;
  setNeedsDisplay();
}

void ImageView::setAnimationImages(const std::vector<Image>& frames) {
  frames_ = frames;
  // Emptying the frames stops any run; otherwise the frame index is always worked out from the
  // current list.
  if (frames_.empty()) stopAnimating();
}

void ImageView::startAnimating() {
  if (frames_.empty()) return;
  if (timer_) timer_->invalidate();
  animationStart_ = platform::Scheduler::main().now();
  // One tick per frame; common mode, so a drag does not freeze the sequence.
  const double total = duration_ > 0 ? duration_ : double(frames_.size()) / 30.0;
  const double step = total / double(frames_.size());
  std::weak_ptr<View> weak = weak_from_this();
  timer_ = platform::Scheduler::main().scheduleTimer(
      step, true,
      [weak](platform::Timer&) {
        // Only a weak pointer is captured, so the timer does not keep the view alive.
        if (auto v = std::static_pointer_cast<ImageView>(weak.lock())) v->frameTick();
      },
      platform::RunLoopMode::Common, weak);
  setNeedsDisplay();
}

void ImageView::stopAnimating() {
  if (timer_) timer_->invalidate();
  timer_.reset();
  setNeedsDisplay();
}

bool ImageView::isAnimating() const { return timer_ && timer_->isValid(); }

int ImageView::currentFrameIndex() const {
  if (!isAnimating() || frames_.empty()) return -1;
  const double total = duration_ > 0 ? duration_ : double(frames_.size()) / 30.0;
  const double t = platform::Scheduler::main().now() - animationStart_;
  // A finite run ends at total × repeatCount; 0.4 s with 2 repeats gives -1 from 0.8 s, even
  // before the timer is stopped. The 1e-9 absorbs clock rounding.
  if (repeatCount_ > 0 && t >= total * repeatCount_ - 1e-9) return -1;
  const double inRun = std::fmod(std::max(0.0, t), total);
  // For 12 frames over 0.4 s at t = 0.55: inRun is 0.15, 0.15 / 0.4 × 12 = 4.5, frame 4; the clamp
  // guards rounding at the end of a run.
  const int i = int(std::floor(inRun / total * double(frames_.size()) + 1e-9));
  return std::clamp(i, 0, int(frames_.size()) - 1);
}

void ImageView::frameTick() {
  const double total = duration_ > 0 ? duration_ : double(frames_.size()) / 30.0;
  const double t = platform::Scheduler::main().now() - animationStart_;
  if (repeatCount_ > 0 && t >= total * repeatCount_ - 1e-9) {
    // A finite run is over: back to the still image (nothing when there is none).
    stopAnimating();
    return;
  }
  setNeedsDisplay();
}

Image ImageView::displayedImage() const {
  const int i = currentFrameIndex();
  if (i >= 0) return frames_[std::size_t(i)];
  if (highlighted_ && !highlightedImage_.isNull()) return highlightedImage_;
  return image_;
}

void ImageView::setImageUrl(const QString& url, const Image& placeholder) {
  url_ = url;
  auto& loader = net::ImageLoader::shared();
  // A cached image is shown at once, with no placeholder and no load.
  const QImage cached = url.isEmpty() ? QImage() : loader.cachedImage(url);
  if (!cached.isNull()) {
    setImage(Image::fromQImage(cached));
    return;
  }
  setImage(placeholder);
  if (url.isEmpty()) return;
  std::weak_ptr<View> weak = weak_from_this();
  loader.load(
      url,
      [weak, url](const QImage& img) {
        auto v = std::static_pointer_cast<ImageView>(weak.lock());
        if (!v || img.isNull()) return;  // a failed load keeps the placeholder
        // The url captured at request time lets deliverRemoteImage ignore this result if
        // setImageUrl has since been called with another url.
        v->deliverRemoteImage(url, Image::fromQImage(img));
      },
      weak);
}

void ImageView::deliverRemoteImage(const QString& url, const Image& image) {
  if (url != url_ || image.isNull()) return;  // a newer request took over
  setImage(image);
}

// The size that fits is the still image's size in points, whatever size is offered and whatever
// the frames are.
QSizeF ImageView::sizeThatFits(const QSizeF&) const { return image_.size(); }

void ImageView::draw(QPainter& painter, const QRectF& rect) {
  const Image img = displayedImage();
  if (img.isNull()) return;
  img.draw(painter, imageTarget(img, rect));
}

QRectF ImageView::drawingRect() const {
  const QRectF b = presentedBounds();
  const Image img = displayedImage();
  // Aspect-fill and the fixed-size modes can place the image past the bounds, so the union covers
  // everything painted.
  return img.isNull() ? b : b | imageTarget(img, b);
}

QRectF ImageView::imageTarget(const Image& img, const QRectF& rect) const {
  const QSizeF s = img.size();
  QRectF target = rect;
  // Resizable (cap-inset) images and zero-sized ones fill the whole rect; only other images follow
  // the content mode.
  if (!img.isResizable() && s.width() > 0 && s.height() > 0) {
    switch (contentMode()) {
      case ContentMode::ScaleToFill: break;
      case ContentMode::ScaleAspectFit:
      case ContentMode::ScaleAspectFill: {
        const qreal kx = rect.width() / s.width(), ky = rect.height() / s.height();
        // For a 100x50 image in a 200x200 rect: kx is 2 and ky is 4; fit takes 2 (200x100, centred
        // with 50 above and below), fill takes 4 (400x200, overflowing 100 on each side).
        const qreal k = contentMode() == ContentMode::ScaleAspectFit ? std::min(kx, ky) : std::max(kx, ky);
        const QSizeF t(s.width() * k, s.height() * k);
        target = QRectF(rect.center() - QPointF(t.width() / 2, t.height() / 2), t);
        break;
      }
      case ContentMode::Center: target = QRectF(rect.center() - QPointF(s.width() / 2, s.height() / 2), s); break;
      case ContentMode::Top: target = QRectF(rect.center().x() - s.width() / 2, rect.top(), s.width(), s.height()); break;
      case ContentMode::Bottom:
        target = QRectF(rect.center().x() - s.width() / 2, rect.bottom() - s.height(), s.width(), s.height());
        break;
      case ContentMode::Left: target = QRectF(rect.left(), rect.center().y() - s.height() / 2, s.width(), s.height()); break;
      case ContentMode::Right:
        target = QRectF(rect.right() - s.width(), rect.center().y() - s.height() / 2, s.width(), s.height());
        break;
    }
  }
  return target;
}

}  // namespace ui
