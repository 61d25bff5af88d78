#pragma once
// Service addresses, keys and the screen size. Built-in defaults point at the
// local stand-in services; command-line options and environment variables
// override them. Keys are never logged.
#include <QSize>
#include <QString>
#include <QStringList>

namespace platform {

struct Settings {
  QString apiHost = "http://127.0.0.1:8080";    // + "/kemoraapi/v1/..."   (--api, KEMORA_API)
  QString webHost = "http://127.0.0.1:8080";    // + "/promos/..."         (--web, KEMORA_WEB)
  QString imageHost = "http://127.0.0.1:8000";  // pictures by relative path (--images, KEMORA_IMAGES)
  QString imHost = "http://127.0.0.1:8080";     // + "/im/..." the messaging service (--im, KEMORA_IM)
  QString signingKey;                           // HMAC key shared with the services (--signing-key, KEMORA_SIGNING_KEY)
  QString imAppKey;                             // instant-messaging application key (KEMORA_IM_KEY)
  QString weiboAppKey;                          // Weibo application key (KEMORA_WEIBO_KEY)
  QString dataDir;                              // user data folder (--data, KEMORA_DATA)
  QSize screen = QSize(375, 667);               // points (--screen 320x568, KEMORA_SCREEN)
  QString appVersion = "1.4.2";                 // the bundle's short version

  static Settings& current();
  // Fills from defaults, then the environment, then the arguments (which win).
  static Settings fromEnvironmentAndArguments(const QStringList& arguments);
  static QString defaultSigningKey();
};

}  // namespace platform
