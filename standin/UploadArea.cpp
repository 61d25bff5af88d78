/*
 * Takes a student's avatar upload, stores it and serves it back. upload() checks the body's size,
 * splits it with parseMultipart(), picks the part named "file", works out JPEG or PNG from its
 * leading bytes, and stores the bytes in upload_pictures under a path built from the uid and a new
 * id; that path is the whole reply. picture() and isOwnPicture() later find a picture by that same
 * path, so the stored path is what ties upload, serving and ownership together.
 */
#include "UploadArea.h"

#include <QRegularExpression>

namespace standin {

using namespace util;

namespace {

// The picture type the bytes themselves say, or nothing.
QByteArray pictureType(const QByteArray& data) {
  // Only the leading signature bytes decide the type; the part's declared content type and the
  // client's file name play no part.
  if (data.startsWith("\xFF\xD8\xFF")) return "image/jpeg";
  if (data.startsWith("\x89PNG\r\n\x1A\n")) return "image/png";
  return {};
}

// A parameter of a header value ("name" of: form-data; name="file"; filename="a.png").
QByteArray headerParameter(const QByteArray& value, const QByteArray& key) {
  // Items without '=' or with an empty key, such as the bare "form-data", are skipped; the first
  // match wins, and since only the item's key is lowered, callers pass `key` in lower case.
  for (QByteArray item : value.split(';')) {
    item = item.trimmed();
    const int eq = item.indexOf('=');
    if (eq <= 0 || item.left(eq).trimmed().toLower() != key) continue;
    QByteArray v = item.mid(eq + 1).trimmed();
    // Quotes are stripped only when both ends have one, so a lone '"' stays as it is; nothing
    // inside the quotes is unescaped.
    if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.mid(1, v.size() - 2);
    return v;
  }
  return {};
}

}  // namespace

QStringList UploadArea::tables() const {
  return {
      "CREATE TABLE IF NOT EXISTS upload_pictures (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "path TEXT NOT NULL UNIQUE, file_name TEXT NOT NULL, content_type TEXT NOT NULL, data BLOB NOT NULL, "
      "created_ms INTEGER NOT NULL)",
      "CREATE INDEX IF NOT EXISTS upload_pictures_uid ON upload_pictures (uid)",
  };
}

void UploadArea::addRoutes(Routes& routes) {
  routes.add("POST", kApiBase + "/files/upload", Routes::Access::Student, [this](const Request& r) { return upload(r); });
}

std::optional<QList<UploadArea::Part>> UploadArea::parseMultipart(const QByteArray& contentType, const QByteArray& body) {
  if (!contentType.trimmed().toLower().startsWith("multipart/form-data")) return std::nullopt;
  const QByteArray boundary = headerParameter(contentType, "boundary");
  // A missing boundary, or one over 200 bytes, makes the whole body malformed.
  if (boundary.isEmpty() || boundary.size() > 200) return std::nullopt;
  const QByteArray delimiter = "--" + boundary;
  // Any preamble before the first delimiter is skipped.
  qsizetype at = body.indexOf(delimiter);
  if (at < 0) return std::nullopt;
  QList<Part> parts;
  while (true) {
    at += delimiter.size();
    // A body holding only the closing delimiter gives an empty list, not nothing.
    if (body.mid(at, 2) == "--") return parts;  // the closing delimiter
    if (body.mid(at, 2) != "\r\n") return std::nullopt;
    at += 2;
    // A part's data runs from its blank line to the CRLF before the next delimiter, so that CRLF
    // is not data: "--b\r\nX: y\r\n\r\nabc\r\n--b--" gives "abc".
    const qsizetype headersEnd = body.indexOf("\r\n\r\n", at);
    if (headersEnd < 0) return std::nullopt;
    const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd + 4);
    if (next < 0) return std::nullopt;
    Part part;
    // Lines are split on '\n' alone; trimmed() then drops the trailing '\r'.
    for (const QByteArray& line : body.mid(at, headersEnd - at).split('\n')) {
      const int colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower(), value = line.mid(colon + 1).trimmed();
      if (name == "content-disposition") {
        part.name = headerParameter(value, "name");
        part.fileName = headerParameter(value, "filename");
      } else if (name == "content-type") {
        part.contentType = value;
      }
    }
    part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
    parts.append(part);
    // Pointing at the next delimiter's "--" lets the loop's step past the delimiter work as for
    // the first one.
    at = next + 2;
  }
}

Reply UploadArea::upload(const Request& r) {
  // The body may run 64 KiB over the picture limit for the multipart framing; the picture itself
  // is held to kMaxBytes below.
  if (r.body.size() > kMaxBytes + 64 * 1024) return Reply::error(413, 1, "图片太大了，请换一张小一点的", "the upload is larger than 4 MB");
  const auto parts = parseMultipart(r.header("content-type"), r.body);
  if (!parts) return badRequest("a multipart/form-data body is expected");
  const Part* file = nullptr;
  // With several parts named "file", the last one is taken.
  for (const Part& p : *parts)
    if (p.name == "file") file = &p;
  if (!file || file->data.isEmpty()) return badRequest("the part \"file\" is missing or empty");
  if (file->data.size() > kMaxBytes) return Reply::error(413, 1, "图片太大了，请换一张小一点的", "the picture is larger than 4 MB");
  const QByteArray type = pictureType(file->data);
  if (type.isEmpty()) return Reply::error(400, 1, "只能上传图片哦", "the part holds no JPEG or PNG picture");

  const qint64 id = w.nextId("upload_pictures", 1);
  // The extension follows the detected type, not the client's name: uid 10001, id 7 and PNG bytes
  // give "uploads/10001/7.png".
  const QString path = QString("uploads/%1/%2.%3").arg(r.uid).arg(id).arg(type == "image/png" ? "png" : "jpg");
  // Names are kept as the client gave them, for the record; only the path is served.
  const QString fileName = QString::fromUtf8(file->fileName).left(100);
  if (hasNul(fileName)) return Reply::error(400, 1, "图片文件名无效", "the file name holds a NUL character");
  w.exec("INSERT INTO upload_pictures (id, uid, path, file_name, content_type, data, created_ms) VALUES (?, ?, ?, ?, ?, ?, ?)",
         {id, r.uid, path, fileName, QString::fromLatin1(type), file->data, w.nowMs()});
  Reply reply;
  reply.contentType = "text/plain; charset=utf-8";
  // The reply is the bare relative path as text, not JSON.
  reply.body = path.toUtf8();
  return reply;
}

bool UploadArea::isOwnPicture(World& world, qint64 uid, const QString& path) {
  // Both the path and the uid have to match.
  return world.value("SELECT 1 FROM upload_pictures WHERE path = ? AND uid = ?", {path, uid}).isValid();
}

std::optional<Reply> UploadArea::picture(World& world, const QString& urlPath) {
  // The leading slash is required; group 1 is the stored path, and the optional ".s" suffix serves
  // the same stored bytes.
  static const QRegularExpression re("^/(uploads/[0-9]+/[0-9]+\\.(jpg|png))(\\.s)?$");
  const auto m = re.match(urlPath);
  if (!m.hasMatch()) return std::nullopt;
  QSqlQuery q = world.exec("SELECT content_type, data FROM upload_pictures WHERE path = ?", {m.captured(1)});
  if (!q.next()) return std::nullopt;
  Reply reply;
  reply.contentType = q.value(0).toString().toLatin1();
  reply.body = q.value(1).toByteArray();
  return reply;
}

}  // namespace standin
