#include "platform/net/CookieStore.h"

#include <QCoreApplication>
#include <QNetworkCookieJar>
#include <QPointer>

namespace net {

namespace {

// QNetworkCookieJar keeps its full list protected; this opens it up.
class OpenCookieJar : public QNetworkCookieJar {
 public:
  using QNetworkCookieJar::QNetworkCookieJar;
  QList<QNetworkCookie> everyCookie() const { return allCookies(); }
  void replaceAll(const QList<QNetworkCookie>& cookies) { setAllCookies(cookies); }
};

QPointer<OpenCookieJar>& theJar() {
  static QPointer<OpenCookieJar> jar;
  return jar;
}

OpenCookieJar* existingJar() { return theJar().data(); }

}  // namespace

CookieStore& CookieStore::shared() {
  static CookieStore store;
  return store;
}

QNetworkCookieJar* CookieStore::jar() {
  auto& jar = theJar();
  // Parented to the application so that it dies before Qt does; the network
  // manager re-parents it to itself when it takes it over.
  if (!jar) jar = new OpenCookieJar(QCoreApplication::instance());
  return jar.data();
}

QList<QNetworkCookie> CookieStore::cookies() const {
  auto* jar = existingJar();
  return jar ? jar->everyCookie() : QList<QNetworkCookie>();
}

QList<QNetworkCookie> CookieStore::cookiesForUrl(const QUrl& url) const {
  auto* jar = existingJar();
  return jar ? jar->cookiesForUrl(url) : QList<QNetworkCookie>();
}

int CookieStore::cookieCount() const { return int(cookies().size()); }

void CookieStore::setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url) {
  jar()->setCookiesFromUrl(cookies, url);
}

void CookieStore::deleteAllCookies() {
  if (auto* jar = existingJar()) jar->replaceAll({});
}

}  // namespace net
