#pragma once
// An image: pixels at a scale (pixels per point), a size in points, and
// optionally cap insets that make it stretchable (9-slice). A value type;
// copies share their pixels.
//
// Named images come from the resources (":/images/<name>.svg", or .png/.jpg;
// a name with an extension such as "gb_tips.jpg" is looked up as it is). SVGs
// are rendered at the render scale (the display's device pixel ratio) and
// cached. A name that has no file gives a null image and is recorded in
// missingNames(), so a test can fail on names the screens ask for in vain.
#include "platform/ui/Geometry.h"
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace ui {

class Image {
 public:
  enum class ResizingMode { Tile, Stretch };

  Image() = default;  // null
  static Image named(const QString& name);
  // An image of pixels at a scale (pixels per point).
  static Image fromQImage(const QImage& pixels, qreal scale = 1.0, const QString& name = QString());
  static Image fromData(const QByteArray& data, qreal scale = 1.0);  // PNG/JPEG/SVG bytes; null when undecodable
  // Draws into a fresh bitmap of a size in points (the phone platform's
  // bitmap context): an opaque bitmap starts black, any other transparent;
  // the painter works in points.
  static Image render(const QSizeF& size, bool opaque, qreal scale, const std::function<void(QPainter&)>& draw);
  // A linear gradient from start to end (points in the image), the colours
  // evenly spaced in list order, the end colours extended beyond both points.
  static Image linearGradient(const QSizeF& size, const std::vector<QColor>& colors, const QPointF& start,
                              const QPointF& end, bool opaque = true, qreal scale = 1.0);

  bool isNull() const { return !d_; }
  explicit operator bool() const { return !isNull(); }
  QString name() const;  // the name it was loaded by (empty for drawn images)
  QSizeF size() const;   // points
  qreal scale() const;
  const QImage& pixels() const;
  EdgeInsets capInsets() const;
  ResizingMode resizingMode() const;
  bool isResizable() const { return !capInsets().isZero(); }

  // A copy with cap insets (9-slice): the corners keep their size, the edges
  // stretch (or tile) along one axis, the centre in both.
  Image resizableImage(const EdgeInsets& capInsets, ResizingMode mode = ResizingMode::Stretch) const;
  // The older form: left cap width and top cap height; the right and bottom
  // caps are the rest minus one point.
  Image stretchableImage(int leftCapWidth, int topCapHeight) const;
  // The image redrawn at exactly a size (scale 1, not opaque), stretched.
  Image scaledToSize(const QSizeF& size) const;

  // Draws the image into a rectangle, honouring cap insets; with no cap
  // insets the image is stretched to the rectangle.
  void draw(QPainter& painter, const QRectF& target, qreal opacity = 1.0) const;
  // The nine source and target rectangles of a 9-slice draw (tests).
  struct Slice {
    QRectF source;  // points in the image
    QRectF target;  // points in the target
  };
  std::vector<Slice> slices(const QRectF& target) const;

  bool operator==(const Image& other) const { return d_ == other.d_; }
  bool operator!=(const Image& other) const { return d_ != other.d_; }

  // Scale at which SVGs are rendered; the primary screen's device pixel ratio
  // unless set (snapshots at 2x set it).
  static qreal renderScale();
  static void setRenderScale(qreal scale);  // 0 restores the default
  static QStringList missingNames();
  static void clearMissingNames();
  static void clearCache();
  static bool exists(const QString& name);  // without recording a miss

 private:
  struct Data;
  std::shared_ptr<const Data> d_;
  explicit Image(std::shared_ptr<const Data> d) : d_(std::move(d)) {}
  // A named image from the resources, or a null image; SVG pictures are
  // drawn into pixels on first use (see Image.cpp).
  static Image loadNamed(const QString& name, qreal scale);
};

}  // namespace ui
