/*
 * Records the origins and local files that screens load, process-wide, and decides whether a page
 * may fetch an address. The data, blob, about and qrc schemes pass outright. Files pass when under
 * the MathJax folder or when recorded. Only http, https and ws can pass otherwise, and then only
 * for loopback hosts, the hosts in the settings, or a recorded origin. Every read and write of the
 * recorded sets holds the one mutex.
 */
#include "platform/ui/WebAddressPolicy.h"

#include "platform/core/Settings.h"

#include <QDir>
#include <QMutex>
#include <QSet>

namespace ui {

namespace {

// Compared as a string prefix of the cleaned path, so the trailing slash keeps a sibling such as
// /usr/share/javascript/mathjax-extra/ out.
constexpr const char* kPolicyMathJaxFolder = "/usr/share/javascript/mathjax/";

// Addresses the screens loaded themselves (origins and local files). Asked
// from the engine's request interceptor as well.
struct PolicyAllowedAddresses {
  QMutex mutex;
  QSet<QString> origins;  // "scheme://host:port"
  QSet<QString> files;    // absolute paths
};

// A function-local static: made on first use, one instance for the whole process.
PolicyAllowedAddresses& policyAllowedAddresses() {
  static PolicyAllowedAddresses a;
  return a;
}

QString policyOriginOf(const QUrl& url) {
  const int defaultPort = url.scheme() == QLatin1String("https") ? 443 : 80;
  return url.scheme().toLower() + QStringLiteral("://") + url.host().toLower() + QLatin1Char(':') +
         QString::number(url.port(defaultPort));
}

}  // namespace

QUrl WebAddressPolicy::defaultBaseUrl() { return QUrl(QStringLiteral("file:///kemora/page.html")); }

void WebAddressPolicy::allow(const QUrl& url) {
  PolicyAllowedAddresses& a = policyAllowedAddresses();
  QMutexLocker lock(&a.mutex);
  if (url.isLocalFile()) {
    a.files.insert(QDir::cleanPath(url.toLocalFile()));
  } else if (!url.host().isEmpty()) {
    a.origins.insert(policyOriginOf(url));
  }
}

bool WebAddressPolicy::isAllowed(const QUrl& url) {
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about") ||
      scheme == QLatin1String("qrc"))
    return true;
  PolicyAllowedAddresses& a = policyAllowedAddresses();
  if (scheme == QLatin1String("file")) {
    // Cleaning before the prefix test turns /usr/share/javascript/mathjax/../../x into
    // /usr/share/x, which then fails the MathJax test.
    const QString path = QDir::cleanPath(url.toLocalFile());
    if (path.startsWith(QLatin1String(kPolicyMathJaxFolder))) return true;
    QMutexLocker lock(&a.mutex);
    return a.files.contains(path);
  }
  // Every other scheme is refused.
  if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("ws")) return false;
  const QString host = url.host().toLower();
  if (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") || host == QLatin1String("::1"))
    return true;
  const platform::Settings& s = platform::Settings::current();
  const QString origin = policyOriginOf(url);
  for (const QString& service : {s.apiHost, s.webHost, s.imageHost}) {
    const QUrl su(service);
    if (su.isValid() && !su.host().isEmpty() && policyOriginOf(su) == origin) return true;
  }
  QMutexLocker lock(&a.mutex);
  return a.origins.contains(origin);
}

}  // namespace ui
