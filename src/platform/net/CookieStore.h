#pragma once
// The process's shared cookie store: the cookie jar of the one network manager
// that the Qt HTTP client uses. Logout and re-login empty it.
#include <QList>
#include <QNetworkCookie>
#include <QUrl>

class QNetworkCookieJar;

namespace net {

class CookieStore {
 public:
  static CookieStore& shared();

  QList<QNetworkCookie> cookies() const;
  QList<QNetworkCookie> cookiesForUrl(const QUrl& url) const;
  int cookieCount() const;
  // Stores cookies as if `url` had set them (tests and hand-made requests).
  void setCookies(const QList<QNetworkCookie>& cookies, const QUrl& url);
  void deleteAllCookies();

  // The jar itself, created on first use; the network manager takes it over.
  QNetworkCookieJar* jar();

 private:
  CookieStore() = default;
};

}  // namespace net
