#pragma once
// An image view: shows an image in its content mode (scale-to-fill by
// default), or plays a sequence of images. It takes no touches until user
// interaction is enabled.
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include <memory>
#include <vector>

namespace platform {
class Timer;
}

namespace ui {

class ImageView : public View {
 public:
  explicit ImageView(const QRectF& frame = QRectF());
  ~ImageView() override;
  static std::shared_ptr<ImageView> create(const QRectF& frame = QRectF());
  static std::shared_ptr<ImageView> create(const Image& image);  // sized to the image
  QString className() const override { return QStringLiteral("ImageView"); }

  Image image() const { return image_; }
  void setImage(const Image& image);
  void setImageNamed(const QString& name) { setImage(Image::named(name)); }
  QString imageName() const { return image_.name(); }
  Image highlightedImage() const { return highlightedImage_; }
  void setHighlightedImage(const Image& image);
  bool isHighlighted() const { return highlighted_; }
  void setHighlighted(bool highlighted);

  // Image sequences: the frames are shown one after another over the
  // duration (frames x 1/30 s when 0), repeatCount times (0: for ever). When
  // a finite run ends the view shows its still image again: nothing when it
  // has none.
  const std::vector<Image>& animationImages() const { return frames_; }
  void setAnimationImages(const std::vector<Image>& frames);
  double animationDuration() const { return duration_; }
  void setAnimationDuration(double seconds) { duration_ = seconds; }
  int animationRepeatCount() const { return repeatCount_; }
  void setAnimationRepeatCount(int count) { repeatCount_ = count; }
  void startAnimating();
  void stopAnimating();
  bool isAnimating() const;
  int currentFrameIndex() const;  // -1 when not animating
  // What the view shows right now (a frame, the highlighted or the still image).
  Image displayedImage() const;

  // A remote image, shown once loaded; the placeholder shows meanwhile and
  // stays when the load fails. The newest request wins.
  void setImageUrl(const QString& url, const Image& placeholder = Image());
  QString imageUrl() const { return url_; }
  // Called with a loaded image for the current url (the loader delivers here).
  void deliverRemoteImage(const QString& url, const Image& image);

  QSizeF sizeThatFits(const QSizeF& size) const override;
  void draw(QPainter& painter, const QRectF& rect) override;
  QRectF drawingRect() const override;  // a picture larger than the view reaches past it

 private:
  // Where an image goes in rect, by the content mode.
  QRectF imageTarget(const Image& image, const QRectF& rect) const;
  void frameTick();
  Image image_, highlightedImage_;
  bool highlighted_ = false;
  std::vector<Image> frames_;
  double duration_ = 0;
  int repeatCount_ = 0;
  double animationStart_ = 0;
  std::shared_ptr<platform::Timer> timer_;
  QString url_;
};

}  // namespace ui
