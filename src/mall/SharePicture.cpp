#include "mall/SharePicture.h"

#include "platform/core/Scheduler.h"
#include "platform/net/ImageLoader.h"
#include "platform/ui/Image.h"

#include <QUrl>

QString SharePicture::addressOf(const platform::Value& value) {
  if (!value.isText()) return QString();
  const QString text = value.text().trimmed();
  if (text.isEmpty()) return QString();
  // Only web addresses: a picture address from a reply must not make the
  // program read a local file (or anything else) into a message it sends.
  const QUrl url(text);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) return QString();
  return text;
}

bool SharePicture::isGiven(const platform::Value& value) { return value.isText() && !value.text().isEmpty(); }

QImage SharePicture::fallback() { return ui::Image::named(QString::fromLatin1(kFallbackImageName)).pixels(); }

void SharePicture::download(const QString& address, std::function<void(const QImage&)> done,
                            std::weak_ptr<const void> owner) {
  if (!done) return;
  if (address.isEmpty()) {
    // Still answered later, as a download would be, so callers have one road.
    platform::Scheduler::main().post([done = std::move(done)] { done(QImage()); }, owner);
    return;
  }
  net::ImageLoader::shared().load(address, std::move(done), std::move(owner));
}
