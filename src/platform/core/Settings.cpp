/*
 * Builds the settings in three layers: the built-in field defaults, then environment variables,
 * then command-line options. Each later layer overwrites a field only when it supplies a non-empty
 * value. Every value, from either source, goes through apply(), which maps an option name to a
 * field and normalises the value: hosts lose surrounding white space and trailing slashes, keys
 * are trimmed, and a screen size must parse as WxH. current() builds one shared instance on first
 * use.
 */
#include "platform/core/Settings.h"

#include <QDir>
#include <QStandardPaths>
#include <QtGlobal>

namespace platform {

namespace {

// Application keys of the local services. They are stand-ins, not secrets of
// any real service.
constexpr auto kDefaultSigningKey = "5f1c8e2a9b7d40c6a3e18f52d09b6c74";
constexpr auto kDefaultImAppKey = "kemora-local-im-app-key";
constexpr auto kDefaultWeiboAppKey = "kemora-local-weibo-app-key";

QString stripTrailingSlashes(QString host) {
  host = host.trimmed();
  while (host.endsWith(u'/')) host.chop(1);
  return host;
}

// Accepts "WxH" in either case, with spaces around either number: " 320 X 568 " gives 320x568.
// Returns false and leaves *out untouched for anything but exactly two parts, a non-number, or a
// side outside 1..10000; "320x568x1" and "0x568" both fail.
bool parseScreen(const QString& text, QSize* out) {
  const QStringList parts = text.trimmed().toLower().split(u'x');
  if (parts.size() != 2) return false;
  bool okW = false;
  bool okH = false;
  const int w = parts[0].trimmed().toInt(&okW);
  const int h = parts[1].trimmed().toInt(&okH);
  if (!okW || !okH || w <= 0 || h <= 0 || w > 10000 || h > 10000) return false;
  *out = QSize(w, h);
  return true;
}

// The program's folder under the user's data location (~/.local/share/kemora),
// whatever the running executable is called.
QString defaultDataDir() {
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
  return base + QStringLiteral("/kemora");
}

// One setting from a value given by the environment or an option. An empty
// value leaves the setting as it was.
void apply(Settings& s, const QString& name, const QString& value) {
  // An unset environment variable reads as empty, so this also skips variables that are not set,
  // and "--api=" does not clear a host.
  if (value.isEmpty()) return;
  if (name == u"api") {
    s.apiHost = stripTrailingSlashes(value);
  } else if (name == u"web") {
    s.webHost = stripTrailingSlashes(value);
  } else if (name == u"images") {
    s.imageHost = stripTrailingSlashes(value);
  } else if (name == u"im") {
    s.imHost = stripTrailingSlashes(value);
  } else if (name == u"signing-key") {
    s.signingKey = value.trimmed();
  } else if (name == u"im-key") {
    s.imAppKey = value.trimmed();
  } else if (name == u"weibo-key") {
    s.weiboAppKey = value.trimmed();
  } else if (name == u"data") {
    // The data folder is taken as given, without trimming.
    s.dataDir = value;
  } else if (name == u"screen") {
    QSize size;
    if (parseScreen(value, &size)) s.screen = size;  // a malformed size keeps the default
  }
}

}  // namespace

Settings& Settings::current() {
  // Built once, never destroyed, and from an empty argument list, so only the defaults and the
  // environment reach it; options take effect only through a direct call to
  // fromEnvironmentAndArguments().
  static Settings* const instance = new Settings(fromEnvironmentAndArguments({}));
  return *instance;
}

QString Settings::defaultSigningKey() { return QString::fromLatin1(kDefaultSigningKey); }

Settings Settings::fromEnvironmentAndArguments(const QStringList& arguments) {
  Settings s;
  // Normalises the built-in hosts the same way as overrides, so every host ends without a slash.
  s.apiHost = stripTrailingSlashes(s.apiHost);
  s.webHost = stripTrailingSlashes(s.webHost);
  s.imageHost = stripTrailingSlashes(s.imageHost);
  s.imHost = stripTrailingSlashes(s.imHost);
  s.signingKey = defaultSigningKey();
  s.imAppKey = QString::fromLatin1(kDefaultImAppKey);
  s.weiboAppKey = QString::fromLatin1(kDefaultWeiboAppKey);
  s.dataDir = defaultDataDir();

  // Each variable maps to a name that apply() understands. The two application keys can be set
  // only here, because the option list below does not include them.
  static const std::pair<const char*, const char*> kEnvironment[] = {
      {"KEMORA_API", "api"},       {"KEMORA_WEB", "web"},
      {"KEMORA_IMAGES", "images"}, {"KEMORA_SIGNING_KEY", "signing-key"},
      {"KEMORA_IM_KEY", "im-key"}, {"KEMORA_WEIBO_KEY", "weibo-key"},
      {"KEMORA_DATA", "data"},     {"KEMORA_SCREEN", "screen"},
      {"KEMORA_IM", "im"},
  };
  for (const auto& [variable, name] : kEnvironment) {
    apply(s, QString::fromLatin1(name), qEnvironmentVariable(variable));
  }

  // Options, as "--name value" or "--name=value"; the first argument (the
  // program) and unknown options are ignored.
  static const QStringList kOptions = {QStringLiteral("api"),    QStringLiteral("web"),
                                       QStringLiteral("images"), QStringLiteral("signing-key"),
                                       QStringLiteral("data"),   QStringLiteral("screen"),
                                       QStringLiteral("im")};
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // Arguments that don't start with "--" are skipped, including the program name and stray
    // values.
    if (!arg.startsWith(QStringLiteral("--"))) continue;
    QString name = arg.mid(2);
    QString value;
    const qsizetype eq = name.indexOf(u'=');
    // "--screen=320x568" splits at the first '=' into the name "screen" and the value "320x568".
    // An empty value after '=' is passed on, and apply() ignores it.
    if (eq >= 0) {
      value = name.mid(eq + 1);
      name = name.left(eq);
      if (!kOptions.contains(name)) continue;
    } else {
      if (!kOptions.contains(name)) continue;
      // An option at the very end, with nothing after it, stops the scan. Otherwise the next
      // argument is consumed as the value, even if it begins with "--".
      if (i + 1 >= arguments.size()) break;
      value = arguments[++i];
    }
    apply(s, name, value);
  }
  return s;
}

}  // namespace platform
