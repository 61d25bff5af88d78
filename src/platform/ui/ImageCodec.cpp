/*
 * Encodes images to JPEG or PNG bytes through a Qt image writer on an in-memory buffer, decodes
 * bytes or files back into images, and finds and writes into the documents folder. jpegData clamps
 * its quality and flattens alpha onto white before the shared encode helper runs. Any encoder or
 * decoder failure comes back as empty bytes or a null image rather than an error. writeFile stages
 * its bytes in a save file, so the target is replaced only on commit.
 */
#include "platform/ui/ImageCodec.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QStandardPaths>
#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// JPEG has no alpha: a transparent picture is flattened onto white, as a photo
// library would show it.
QImage flattened(const QImage& image) {
  // An image without alpha is returned as it is; with alpha, painting over a white RGB32 canvas
  // blends half-transparent pixels against white.
  if (!image.hasAlphaChannel()) return image;
  QImage flat(image.size(), QImage::Format_RGB32);
  // Keeping the device pixel ratio keeps the flattened picture the same size in points.
  flat.setDevicePixelRatio(image.devicePixelRatio());
  flat.fill(Qt::white);
  QPainter p(&flat);
  p.drawImage(0, 0, image);
  p.end();
  return flat;
}

QByteArray encode(const QImage& image, const char* format, int quality) {
  if (image.isNull()) return {};
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  // A negative quality leaves the writer's default; pngData passes -1.
  if (quality >= 0) writer.setQuality(quality);
  if (!writer.write(image)) {
    platform::log(QStringLiteral("image encoding failed: %1").arg(writer.errorString()));
    return {};
  }
  return out;
}

}  // namespace

QByteArray ImageCodec::jpegData(const QImage& image, double quality) {
  if (image.isNull()) return {};
  // A NaN or infinite quality counts as best; in range, 0.5 becomes 50 and 0.00002 rounds to 0.
  if (!std::isfinite(quality)) quality = 1.0;
  const double q = std::clamp(quality, 0.0, 1.0);
  return encode(flattened(image), "jpeg", int(std::lround(q * 100)));
}

QByteArray ImageCodec::pngData(const QImage& image) { return encode(image, "png", -1); }

QImage ImageCodec::imageWithData(const QByteArray& data) {
  if (data.isEmpty()) return {};
  QImage image;
  image.loadFromData(data);
  return image;
}

QImage ImageCodec::imageWithContentsOfFile(const QString& path) {
  if (path.isEmpty()) return {};
  QImageReader reader(path);
  reader.setAutoTransform(true);  // photos carry their orientation in EXIF
  QImage image = reader.read();
  return image;
}

QString ImageCodec::documentsFolder() {
  const QString dir = platform::Settings::current().dataDir;
  if (!dir.isEmpty()) return QDir::cleanPath(dir);
  return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

bool ImageCodec::ensureDocumentsFolder() {
  const QString dir = documentsFolder();
  if (dir.isEmpty()) return false;
  return QDir().mkpath(dir);
}

bool ImageCodec::writeFile(const QString& path, const QByteArray& data) {
  if (path.isEmpty()) return false;
  // The mkpath result is not checked: a folder that cannot be made shows up as a failed open.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  // A short write cancels, so the existing file keeps its old contents.
  if (file.write(data) != data.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace ui
