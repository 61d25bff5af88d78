#pragma once
// Remote pictures with a memory cache (by URL) and a disk cache in the user's
// data folder ("<dataDir>/images", one file per URL named by its hash). Pictures
// are fetched through HttpClient::shared(), so tests answer them with the fake.
// Every answer comes later on the main loop (the scheduler), never after its
// owner is gone; a failure answers a null QImage.
#include <QHash>
#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <vector>

namespace net {

class ImageLoader {
 public:
  using Callback = std::function<void(const QImage& image)>;

  static ImageLoader& shared();

  // Loads `url` from memory, then disk, then the network. Concurrent loads of
  // one URL share one request.
  void load(const QString& url, Callback callback, std::weak_ptr<const void> owner = {});
  // The picture already in memory (null when not): lets a view show a cached
  // picture at once instead of its placeholder.
  QImage cachedImage(const QString& url) const;

  QString diskPath(const QString& url) const;  // empty when there is no data folder
  void clearMemoryCache();
  void clearDiskCache();
  // Memory cache limit in bytes of decoded pictures (default 64 MB).
  void setMemoryLimit(qint64 bytes);
  int pendingCount() const { return int(waiting_.size()); }
  // Forgets every cached picture in memory and every load in flight (whose
  // callbacks will not run). Tests call it between cases.
  void reset();

 private:
  ImageLoader() = default;
  struct Waiter {
    Callback callback;
    std::weak_ptr<const void> owner;
  };
  void remember(const QString& url, const QImage& image);
  void dropOldest();
  void finish(const QString& url, const QImage& image);
  static void deliver(const Waiter& waiter, const QImage& image);

  QHash<QString, std::vector<Waiter>> waiting_;
  // Least recently used first.
  std::list<std::pair<QString, QImage>> memory_;
  QHash<QString, std::list<std::pair<QString, QImage>>::iterator> index_;
  quint64 generation_ = 0;  // bumped by reset(), so late answers are dropped
  qint64 memoryBytes_ = 0;
  qint64 memoryLimit_ = 64ll * 1024 * 1024;
};

}  // namespace net
