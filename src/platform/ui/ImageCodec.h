#pragma once
// Image bytes in and out, and the documents folder that screens write picked
// pictures into. The documents folder is the user's data folder (the settings'
// dataDir), so every test run gets its own.
#include <QByteArray>
#include <QImage>
#include <QString>

namespace ui {

class ImageCodec {
 public:
  // JPEG bytes of an image at a quality on the 0..1 scale (0.00002 and 1.0 are
  // both used); out-of-range qualities are clamped. Empty for a null image.
  static QByteArray jpegData(const QImage& image, double quality);
  // PNG bytes (lossless), empty for a null image.
  static QByteArray pngData(const QImage& image);
  // A null image when the bytes or the file are not a readable picture.
  static QImage imageWithData(const QByteArray& data);
  static QImage imageWithContentsOfFile(const QString& path);

  // The data folder (Settings::current().dataDir); the system's writable
  // application-data folder when no data folder is configured.
  static QString documentsFolder();
  // Creates the documents folder with its parents when missing; false when it
  // cannot be created.
  static bool ensureDocumentsFolder();
  // Replaces a file's contents as one step (never leaves half a picture); false
  // on failure.
  static bool writeFile(const QString& path, const QByteArray& data);
};

}  // namespace ui
