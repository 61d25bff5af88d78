#pragma once
// Uploads: the avatar picture a student sends ("/files/upload", one
// multipart part "file"), kept in the state and served on the picture host
// under the relative path the upload answers ("uploads/<uid>/<id>.jpg"; the
// profile thumbnail asks for the same path with ".s" appended). Only JPEG and
// PNG pictures of at most 4 MB are taken.
#include "Area.h"
#include "World.h"

#include <optional>

namespace standin {

class UploadArea : public Area {
 public:
  static constexpr qint64 kMaxBytes = 4 * 1024 * 1024;

  using Area::Area;
  QStringList tables() const override;
  void addRoutes(Routes& routes) override;

  // The picture host's answer for `urlPath` ("/uploads/..."), or nothing when
  // no upload has that path.
  static std::optional<Reply> picture(World& world, const QString& urlPath);
  // Whether `path` is the path of a picture student `uid` uploaded.
  static bool isOwnPicture(World& world, qint64 uid, const QString& path);

  struct Part {
    QByteArray name, fileName, contentType, data;
  };
  // The parts of a multipart/form-data body; nothing when it is malformed.
  static std::optional<QList<Part>> parseMultipart(const QByteArray& contentType, const QByteArray& body);

 private:
  Reply upload(const Request& r);
};

}  // namespace standin
