/*
 * Loads pictures by URL, looking first in an in-memory least-recently-used cache, then in a file
 * under the data folder, then over HTTP. The memory cache is a list ordered oldest to newest, plus
 * a hash from URL to list node, with a running byte total trimmed against the limit. Concurrent
 * network loads of one URL queue their waiters under that URL, and only the first sends a request.
 * Its answer is decoded, cached in memory and on disk, and handed to every waiter. A generation
 * counter lets reset() orphan requests still in flight.
 */
#include "platform/net/ImageLoader.h"

#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/net/HttpClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace net {

namespace {
// Counts decoded bytes for the memory budget; a null image weighs nothing.
qint64 imageBytes(const QImage& image) { return image.isNull() ? 0 : qint64(image.sizeInBytes()); }
}  // namespace

ImageLoader& ImageLoader::shared() {
  static ImageLoader loader;
  return loader;
}

QString ImageLoader::diskPath(const QString& url) const {
  const QString dataDir = platform::Settings::current().dataDir;
  if (dataDir.isEmpty()) return {};
  // SHA-1 of the URL's UTF-8 bytes, in hex, gives a fixed 40-character file name whatever
  // characters the URL contains.
  const QByteArray hash = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Sha1).toHex();
  return dataDir + "/images/" + QString::fromLatin1(hash);
}

QImage ImageLoader::cachedImage(const QString& url) const {
  const auto found = index_.constFind(url);
  // A lookup does not change recency; load() re-remembers a hit to move it to the newest end.
  return found == index_.constEnd() ? QImage() : (*found)->second;
}

void ImageLoader::remember(const QString& url, const QImage& image) {
  // Re-remembering a URL first removes its old node and bytes, so each URL appears once and moves
  // to the back.
  if (const auto found = index_.find(url); found != index_.end()) {
    memoryBytes_ -= imageBytes((*found)->second);
    memory_.erase(*found);
    index_.erase(found);
  }
  memory_.emplace_back(url, image);
  index_.insert(url, std::prev(memory_.end()));
  memoryBytes_ += imageBytes(image);
  // Keep at least the newest picture, however large.
  while (memoryBytes_ > memoryLimit_ && memory_.size() > 1) dropOldest();
}

void ImageLoader::dropOldest() {
  // The front is the least recently used; its index entry must go too, or it would point at a
  // freed node.
  memoryBytes_ -= imageBytes(memory_.front().second);
  index_.remove(memory_.front().first);
  memory_.pop_front();
}

void ImageLoader::deliver(const Waiter& waiter, const QImage& image) {
  if (ownerIsGone(waiter.owner) || !waiter.callback) return;
  waiter.callback(image);
}

void ImageLoader::load(const QString& url, Callback callback, std::weak_ptr<const void> owner) {
  Waiter waiter{std::move(callback), std::move(owner)};
  const QImage inMemory = cachedImage(url);
  const QUrl parsed(url);
  // Cache hits answer at once, and so do empty, unparsable or relative URLs; for those, inMemory
  // is null, so the waiter receives a null image.
  if (!inMemory.isNull() || url.isEmpty() || !parsed.isValid() || parsed.isRelative()) {
    if (!inMemory.isNull()) remember(url, inMemory);  // most recently used now
    // Posted rather than called, so the callback never runs inside load() itself.
    platform::Scheduler::main().post([waiter, inMemory] { deliver(waiter, inMemory); });
    return;
  }

  const QString path = diskPath(url);
  if (!path.isEmpty()) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
      // A file that fails to decode falls through to the network, whose answer overwrites it.
      const QImage fromDisk = QImage::fromData(file.readAll());
      if (!fromDisk.isNull()) {
        remember(url, fromDisk);
        platform::Scheduler::main().post([waiter, fromDisk] { deliver(waiter, fromDisk); });
        return;
      }
    }
  }

  auto& waiters = waiting_[url];
  waiters.push_back(std::move(waiter));
  // Only the first waiter for a URL sends the request; later ones wait for finish().
  if (waiters.size() > 1) return;  // already on its way

  HttpRequest request;
  request.method = "GET";
  request.url = url;
  request.acceptedContentTypes = {};  // image servers label pictures loosely; the decoder decides
  // Captured so an answer arriving after reset() is ignored. A new load of the same URL may have
  // queued fresh waiters that this stale reply must not take.
  const quint64 generation = generation_;
  HttpClient::shared().send(
      request,
      [this, url, path, generation](const HttpResponse& response) {
        if (generation != generation_) return;
        const QImage image = QImage::fromData(response.body);
        if (!image.isNull()) {
          remember(url, image);
          // The raw response bytes are stored, not a re-encoded image. QSaveFile replaces the
          // target only on commit(), so a half-written picture is never left at the path.
          if (!path.isEmpty() && QDir().mkpath(QFileInfo(path).absolutePath())) {
            QSaveFile file(path);
            if (file.open(QIODevice::WriteOnly)) {
              file.write(response.body);
              file.commit();
            }
          }
        }
        // Also runs for undecodable bodies, handing the waiters a null image.
        finish(url, image);
      },
      [this, url, generation](const HttpError&, const HttpResponse&) {
        if (generation == generation_) finish(url, QImage());
      });
}

void ImageLoader::finish(const QString& url, const QImage& image) {
  // Taking the waiters out before delivering lets a callback that loads the same URL start a new
  // request instead of joining a finished list.
  const std::vector<Waiter> waiters = waiting_.take(url);
  for (const Waiter& waiter : waiters) deliver(waiter, image);
}

void ImageLoader::clearMemoryCache() {
  memory_.clear();
  index_.clear();
  memoryBytes_ = 0;
}

void ImageLoader::reset() {
  clearMemoryCache();
  waiting_.clear();
  // Bumping after clearing makes replies of earlier generations return early in load()'s handlers.
  ++generation_;
}

void ImageLoader::clearDiskCache() {
  const QString dataDir = platform::Settings::current().dataDir;
  if (!dataDir.isEmpty()) QDir(dataDir + "/images").removeRecursively();
}

void ImageLoader::setMemoryLimit(qint64 bytes) {
  // Unlike remember(), trimming here may empty the cache entirely, for example with a limit of 0.
  memoryLimit_ = bytes;
  while (memoryBytes_ > memoryLimit_ && !memory_.empty()) dropOldest();
}

}  // namespace net
