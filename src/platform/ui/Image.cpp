#include "platform/ui/Image.h"

#include "platform/ui/PaintBands.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QLinearGradient>
#include <QPixmap>
#include <QScreen>
#include <QSvgRenderer>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace ui {

// A named SVG picture is drawn into pixels when they are first needed (to be
// painted, or read), not when it is named: screens name many pictures that
// are never seen (a tab behind the one shown, pages not scrolled to). Its
// size is known from the parsed document at once. Shared by the copies of an
// image (resizable variants), so it is drawn once.
struct SvgPictureToDraw {
  std::unique_ptr<QSvgRenderer> renderer;
  qreal scale = 1;
  QImage pixels;
};

struct Image::Data {
  QImage pixels;
  std::shared_ptr<SvgPictureToDraw> svg;  // pixels drawn on first use
  QSize svgPixelSize;
  qreal scale = 1;
  // The pixels, drawn now if they are an SVG picture's not drawn yet.
  const QImage& drawn() const;
  QString name;
  EdgeInsets caps;
  ResizingMode mode = ResizingMode::Stretch;
};

namespace {

qreal g_renderScale = 0;
QHash<QString, Image>& cache() {
  static QHash<QString, Image> c;
  return c;
}
QStringList& missing() {
  static QStringList m;
  return m;
}

const QImage& emptyPixels() {
  static const QImage e;
  return e;
}

QImage renderSvg(QSvgRenderer& r, qreal scale) {
  const QSize size = r.defaultSize();
  if (size.isEmpty()) return QImage();
  QImage img(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
             QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    r.render(&p, QRectF(QPointF(0, 0), QSizeF(img.size())));
  }
  img.setDevicePixelRatio(scale);
  return img;
}

QSize svgPixelSize(const QSvgRenderer& r, qreal scale) {
  const QSize size = r.defaultSize();
  if (size.isEmpty()) return QSize();
  return QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale)));
}

bool hasImageSuffix(const QString& name) {
  const QString s = QFileInfo(name).suffix().toLower();
  return s == "png" || s == "jpg" || s == "jpeg" || s == "svg" || s == "gif";
}

}  // namespace

qreal Image::renderScale() {
  if (g_renderScale > 0) return g_renderScale;
  if (auto* screen = QGuiApplication::primaryScreen()) return std::max<qreal>(1, screen->devicePixelRatio());
  return 1;
}

void Image::setRenderScale(qreal scale) {
  if (scale == g_renderScale) return;
  g_renderScale = scale;
  cache().clear();
}

QStringList Image::missingNames() { return missing(); }
void Image::clearMissingNames() { missing().clear(); }
void Image::clearCache() { cache().clear(); }

Image Image::loadNamed(const QString& name, qreal scale) {
  QStringList candidates;
  const QString base = QStringLiteral(":/images/") + name;
  if (hasImageSuffix(name)) candidates << base;
  candidates << base + ".svg" << base + "@2x.png" << base + ".png" << base + ".jpg";
  for (const QString& path : candidates) {
    if (!QFile::exists(path)) continue;
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
      auto svg = std::make_shared<SvgPictureToDraw>();
      svg->renderer = std::make_unique<QSvgRenderer>(path);
      svg->scale = scale;
      if (!svg->renderer->isValid() || svgPixelSize(*svg->renderer, scale).isEmpty()) continue;
      auto d = std::make_shared<Data>();
      d->svgPixelSize = svgPixelSize(*svg->renderer, scale);
      d->svg = std::move(svg);
      d->scale = scale > 0 ? scale : 1;
      d->name = name;
      return Image(d);
    }
    QImage img(path);
    if (img.isNull()) continue;
    const qreal s = path.contains(QLatin1String("@2x.")) ? 2.0 : 1.0;
    return Image::fromQImage(img, s, name);
  }
  return Image();
}

bool Image::exists(const QString& name) {
  if (name.isEmpty()) return false;
  if (cache().contains(name)) return true;
  return !loadNamed(name, 1).isNull();
}

Image Image::named(const QString& name) {
  if (name.isEmpty()) return Image();
  auto it = cache().find(name);
  if (it != cache().end()) return *it;
  Image img = loadNamed(name, renderScale());
  if (img.isNull()) {
    if (!missing().contains(name)) missing() << name;
    return img;
  }
  cache().insert(name, img);
  return img;
}

Image Image::fromQImage(const QImage& pixels, qreal scale, const QString& name) {
  if (pixels.isNull()) return Image();
  auto d = std::make_shared<Data>();
  d->pixels = pixels;
  d->scale = scale > 0 ? scale : 1;
  d->pixels.setDevicePixelRatio(d->scale);
  d->name = name;
  return Image(d);
}

const QImage& Image::Data::drawn() const {
  if (!svg) return pixels;
  if (svg->renderer) {
    svg->pixels = renderSvg(*svg->renderer, svg->scale);
    svg->renderer.reset();
  }
  return svg->pixels;
}

Image Image::fromData(const QByteArray& data, qreal scale) {
  if (data.isEmpty()) return Image();
  if (data.left(512).contains("<svg")) {
    QSvgRenderer r(data);
    if (!r.isValid()) return Image();
    const qreal s = renderScale();
    return fromQImage(renderSvg(r, s), s);
  }
  QImage img;
  if (!img.loadFromData(data)) return Image();
  return fromQImage(img, scale);
}

Image Image::render(const QSizeF& size, bool opaque, qreal scale, const std::function<void(QPainter&)>& draw) {
  if (size.width() <= 0 || size.height() <= 0) return Image();
  if (scale <= 0) scale = renderScale();
  QImage img(QSize(int(std::ceil(size.width() * scale)), int(std::ceil(size.height() * scale))),
             opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
  img.fill(opaque ? Qt::black : Qt::transparent);
  img.setDevicePixelRatio(scale);
  if (draw) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    draw(p);
  }
  return fromQImage(img, scale);
}

Image Image::linearGradient(const QSizeF& size, const std::vector<QColor>& colors, const QPointF& start,
                            const QPointF& end, bool opaque, qreal scale) {
  return render(size, opaque, scale, [&](QPainter& p) {
    if (colors.empty()) return;
    if (colors.size() == 1 || start == end) {
      p.fillRect(QRectF(QPointF(0, 0), size), colors.size() == 1 ? colors.front() : colors.back());
      return;
    }
    QLinearGradient g(start, end);
    g.setSpread(QGradient::PadSpread);  // the end colours continue beyond both points
    for (std::size_t i = 0; i < colors.size(); ++i) g.setColorAt(qreal(i) / qreal(colors.size() - 1), colors[i]);
    p.fillRect(QRectF(QPointF(0, 0), size), g);
  });
}

QString Image::name() const { return d_ ? d_->name : QString(); }
QSizeF Image::size() const {
  if (!d_) return QSizeF(0, 0);
  const QSize px = d_->svg ? d_->svgPixelSize : d_->pixels.size();
  return QSizeF(px.width() / d_->scale, px.height() / d_->scale);
}
qreal Image::scale() const { return d_ ? d_->scale : 1; }
const QImage& Image::pixels() const { return d_ ? d_->drawn() : emptyPixels(); }
EdgeInsets Image::capInsets() const { return d_ ? d_->caps : EdgeInsets(); }
Image::ResizingMode Image::resizingMode() const { return d_ ? d_->mode : ResizingMode::Stretch; }

Image Image::resizableImage(const EdgeInsets& capInsets, ResizingMode mode) const {
  if (!d_) return Image();
  auto d = std::make_shared<Data>(*d_);
  d->caps = capInsets;
  d->mode = mode;
  return Image(d);
}

Image Image::stretchableImage(int leftCapWidth, int topCapHeight) const {
  if (!d_) return Image();
  const QSizeF s = size();
  const qreal right = leftCapWidth > 0 ? s.width() - leftCapWidth - 1 : 0;
  const qreal bottom = topCapHeight > 0 ? s.height() - topCapHeight - 1 : 0;
  return resizableImage(EdgeInsets(topCapHeight, leftCapWidth, std::max<qreal>(0, bottom), std::max<qreal>(0, right)),
                        ResizingMode::Stretch);
}

Image Image::scaledToSize(const QSizeF& size) const {
  const Image self = *this;
  return render(size, false, 1.0, [&](QPainter& p) { self.draw(p, QRectF(QPointF(0, 0), size)); });
}

std::vector<Image::Slice> Image::slices(const QRectF& target) const {
  std::vector<Slice> out;
  if (!d_) return out;
  const QSizeF s = size();
  EdgeInsets c = d_->caps;
  // Caps wider than the target shrink in proportion.
  qreal l = c.left, r = c.right, t = c.top, b = c.bottom;
  if (l + r > target.width() && l + r > 0) {
    const qreal k = target.width() / (l + r);
    l *= k;
    r *= k;
  }
  if (t + b > target.height() && t + b > 0) {
    const qreal k = target.height() / (t + b);
    t *= k;
    b *= k;
  }
  const qreal sx[4] = {0, c.left, s.width() - c.right, s.width()};
  const qreal sy[4] = {0, c.top, s.height() - c.bottom, s.height()};
  const qreal tx[4] = {target.left(), target.left() + l, target.right() - r, target.right()};
  const qreal ty[4] = {target.top(), target.top() + t, target.bottom() - b, target.bottom()};
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 3; ++col) {
      const QRectF src(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
      const QRectF dst(QPointF(tx[col], ty[row]), QPointF(tx[col + 1], ty[row + 1]));
      if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
      out.push_back({src, dst});
    }
  }
  return out;
}

namespace {
// The nine slices with their edges on whole device pixels. Drawn where they
// fall, a slice that lands on a half pixel is treated differently by the
// rasteriser depending on whether it is stretched: a corner drawn at its own
// size is blitted at a rounded position while a stretched edge is resampled
// and smeared over two pixels, so the edge's stroke no longer meets the
// corner's. Snapping every boundary to the nearest pixel gives all slices one
// pixel grid (a whole-pixel cap keeps its width, as both its sides move
// alike), and whole source pixels keep filtering from reaching into a
// neighbouring slice.
struct PixelSlice {
  QRectF source;  // pixels in the image
  QRectF target;  // points in the painter's coordinates
};

std::vector<PixelSlice> snappedSlices(const std::vector<Image::Slice>& slices, const QTransform& device,
                                      qreal imageScale) {
  std::vector<PixelSlice> out;
  out.reserve(slices.size());
  const qreal k = imageScale;
  auto px = [k](const QRectF& r) { return QRectF(r.x() * k, r.y() * k, r.width() * k, r.height() * k); };
  // Only an upright scale and translation keeps rectangles rectangles on the
  // pixel grid; anything else (rotation, mirroring) is drawn as computed.
  const bool snappable = device.type() <= QTransform::TxScale && device.m11() > 0 && device.m22() > 0;
  if (!snappable) {
    for (const auto& s : slices) out.push_back({px(s.source), s.target});
    return out;
  }
  // Halves always round up (not away from zero), so a slice straddling the
  // origin keeps its width like any other.
  auto whole = [](qreal v) { return std::floor(v + 0.5); };
  const qreal sx = device.m11(), sy = device.m22(), dx = device.dx(), dy = device.dy();
  auto snapX = [&](qreal x) { return (whole(x * sx + dx) - dx) / sx; };
  auto snapY = [&](qreal y) { return (whole(y * sy + dy) - dy) / sy; };
  for (const auto& s : slices) {
    const QRectF src(QPointF(whole(s.source.left() * k), whole(s.source.top() * k)),
                     QPointF(whole(s.source.right() * k), whole(s.source.bottom() * k)));
    const QRectF dst(QPointF(snapX(s.target.left()), snapY(s.target.top())),
                     QPointF(snapX(s.target.right()), snapY(s.target.bottom())));
    if (src.width() <= 0 || src.height() <= 0 || dst.width() <= 0 || dst.height() <= 0) continue;
    out.push_back({src, dst});
  }
  return out;
}
}  // namespace

void Image::draw(QPainter& painter, const QRectF& target, qreal opacity) const {
  if (!d_ || target.isEmpty()) return;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (opacity < 1) painter.setOpacity(painter.opacity() * opacity);
  const qreal k = d_->scale;
  if (d_->caps.isZero()) {
    const QImage& px = d_->drawn();
    paint::inBands(painter, target, [&] { painter.drawImage(target, px, QRectF(px.rect())); });
  } else {
    const std::vector<PixelSlice> pieces = snappedSlices(slices(target), painter.deviceTransform(), k);
    const QImage& px = d_->drawn();
    // The tiles are cut at the first band that is painted, not again for each band.
    std::vector<QPixmap> tiles;
    paint::inBands(painter, target, [&] {
      if (d_->mode == ResizingMode::Tile && tiles.empty()) {
        tiles.reserve(pieces.size());
        for (const PixelSlice& s : pieces) {
          tiles.push_back(QPixmap::fromImage(px.copy(s.source.toAlignedRect())));
          tiles.back().setDevicePixelRatio(k);
        }
      }
      for (size_t i = 0; i < pieces.size(); ++i) {
        if (d_->mode == ResizingMode::Tile) {
          painter.drawTiledPixmap(pieces[i].target, tiles[i]);
        } else {
          painter.drawImage(pieces[i].target, px, pieces[i].source);
        }
      }
    });
  }
  painter.restore();
}

}  // namespace ui
