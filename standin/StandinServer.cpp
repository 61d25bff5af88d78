#include "StandinServer.h"

#include "HttpFront.h"
#include "ImArea.h"
#include "StandinApi.h"
#include "UploadArea.h"
#include "World.h"
#include "platform/core/Settings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace standin {

namespace {
// Content pictures larger than this are answered 404 instead of being read.
constexpr qint64 kMaxPicture = 2 * 1024 * 1024;
}

StandinServer::StandinServer(Options options) : options_(std::move(options)) {
  if (options_.contentDir.isEmpty()) options_.contentDir = defaultContentDir();
  if (!options_.nowMs) options_.nowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
  // In-process (tests of the program's screens): the key the program signs with.
  if (options_.signingKey.isEmpty()) {
    // An empty configured key falls back to the platform's default key.
    const QString configured = platform::Settings::current().signingKey;
    options_.signingKey = (configured.isEmpty() ? platform::Settings::defaultSigningKey() : configured).toUtf8();
  }
}

StandinServer::~StandinServer() = default;

QString StandinServer::defaultContentDir() {
#ifdef KEMORA_STANDIN_CONTENT
  return QStringLiteral(KEMORA_STANDIN_CONTENT);
#else
  return QStringLiteral("standin/content");
#endif
}

QString StandinServer::defaultStateDir() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/kemora-standin";
}

QString StandinServer::databasePath(const QString& stateDir) { return QDir(stateDir).filePath("state.sqlite"); }

bool StandinServer::seededNow() const { return api_ && api_->seededNow(); }

QString StandinServer::demoMobile() const { return api_ ? api_->content().demo.mobile : QString(); }
QString StandinServer::demoPassword() const { return api_ ? api_->content().demo.password : QString(); }

void StandinServer::setLog(std::function<void(const QString&)> log) {
  log_ = std::move(log);
  // Before start() there is no API yet; start() hands log_ to the API it creates, so a log set
  // earlier still reaches it.
  if (api_) api_->setLog(log_);
}

// A picture of the content's images folder by its plain file name; the profile
// thumbnail asks for the same picture with ".s" appended.
QString StandinServer::imagePath(const QString& urlPath) const {
  // Example: "/images/cat.png.s" captures "cat.png", so a thumbnail is served from the same file
  // as the full picture; the captured name holds only letters, digits, "_" and "-" before its one
  // extension.
  static const QRegularExpression re("^/images/([A-Za-z0-9_-]+\\.(png|svg|jpg|jpeg|gif))(\\.s)?$");
  const auto m = re.match(urlPath);
  if (!m.hasMatch()) return {};
  const QString path = QDir(options_.contentDir).filePath("images/" + m.captured(1));
  // A missing file or a folder gives an empty path, which the picture front answers with 404.
  return QFileInfo(path).isFile() ? path : QString();
}

std::optional<StandinServer::Ports> StandinServer::start(quint16 port, quint16 imagePort) {
  QString error;
  auto content = Content::load(options_.contentDir, &error);
  if (!content) {
    error_ = "sample content: " + error;
    return std::nullopt;
  }
  stateDir_ = options_.stateDir;
  if (stateDir_.isEmpty()) {
    // The temporary folder lives as long as this object and is removed with it.
    tempState_ = std::make_unique<QTemporaryDir>();
    if (!tempState_->isValid()) {
      error_ = "cannot make a temporary state folder: " + tempState_->errorString();
      return std::nullopt;
    }
    stateDir_ = tempState_->path();
  }
  if (!QFileInfo(stateDir_).isDir()) {
    if (!QDir().mkpath(stateDir_)) {
      error_ = "cannot make the state folder " + stateDir_;
      return std::nullopt;
    }
    // It holds password hashes and session tokens: the owner's only.
    QFile::setPermissions(stateDir_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }
  const QString db = databasePath(stateDir_);
  if (options_.fresh) {
    // The SQLite side files go with the database so that no leftover journal or WAL is applied to
    // the new, empty state.
    for (const QString& f : {db, db + "-wal", db + "-shm", db + "-journal"}) {
      if (QFileInfo::exists(f) && !QFile::remove(f)) {
        error_ = "cannot remove " + f;
        return std::nullopt;
      }
    }
  }
  api_ = std::make_unique<StandinApi>(std::move(*content), options_.signingKey, options_.nowMs, db);
  if (!api_->setupError().isEmpty()) {
    error_ = api_->setupError();
    // Dropping the failed API leaves api() null and seededNow() false.
    api_.reset();
    return std::nullopt;
  }
  api_->setLog(log_);
  api_->setRevealsSmsCodes(options_.revealSmsCodes);

  auto logger = [this](const QString& method, const QString& path, int status) {
    // Messaging clients poll every few seconds: a poll that went well is not news.
    if (status == 200 && method == "GET" && path == kImBase + "/sync") return;
    if (log_) log_(QString("%1 %2 %3").arg(method, path).arg(status));
  };
  apiFront_ = std::make_unique<HttpFront>([this](const Request& r) { return api_->handle(r); }, logger);
  imageFront_ = std::make_unique<HttpFront>(
      [this](const Request& r) {
        if (r.method != "GET") return Reply::error(404, 404, "没有这个接口", "pictures are read with GET");
        // Pictures students uploaded (avatars) live in the state.
        if (auto uploaded = UploadArea::picture(api_->world(), r.path)) return *uploaded;
        const QString path = imagePath(r.path);
        QFile f(path);
        // The empty-path check comes first, so size() and open() only ever see a real file.
        if (path.isEmpty() || f.size() > kMaxPicture || !f.open(QIODevice::ReadOnly)) {
          return Reply::error(404, 404, "图片不存在", "no picture at " + r.path);
        }
        Reply reply;
        const QString ext = QFileInfo(path).suffix().toLower();
        // By the pattern in imagePath, any other suffix is "jpg" or "jpeg".
        reply.contentType = ext == "svg" ? "image/svg+xml" : ext == "png" ? "image/png" : ext == "gif" ? "image/gif" : "image/jpeg";
        reply.body = f.readAll();
        return reply;
      },
      logger);

  Ports ports;
  // HttpFront::start returns 0 on failure; when asked for port 0 it returns the port actually
  // bound.
  ports.api = apiFront_->start(port, &error);
  if (ports.api == 0) {
    error_ = QString("cannot listen on port %1: %2").arg(port).arg(error);
    return std::nullopt;
  }
  ports.images = imageFront_->start(imagePort, &error);
  if (ports.images == 0) {
    error_ = QString("cannot listen on image port %1: %2").arg(imagePort).arg(error);
    return std::nullopt;
  }
  // The world gets the bound port, which matters when imagePort was 0.
  api_->world().setImagePort(ports.images);
  return ports;
}

}  // namespace standin
