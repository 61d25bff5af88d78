#include "platform/ui/MathJaxBundle.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/ui/WebAddressPolicy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

namespace ui {

namespace {

// The parts, in the order MathJax's own combined configurations hold them:
// each one's configuration before its code, the element jax before the
// inputs that build it, the output's code before its font data.
const char* const kParts[] = {
    "jax/input/TeX/config.js",
    "jax/input/MathML/config.js",
    "jax/output/CommonHTML/config.js",
    "extensions/tex2jax.js",
    "extensions/mml2jax.js",
    "jax/element/mml/jax.js",
    "extensions/TeX/noErrors.js",
    "extensions/TeX/noUndefined.js",
    "jax/input/TeX/jax.js",
    "extensions/TeX/AMSmath.js",
    "extensions/TeX/AMSsymbols.js",
    "jax/input/MathML/jax.js",
    "extensions/MathEvents.js",
    "jax/output/CommonHTML/jax.js",
    "jax/output/CommonHTML/fonts/TeX/fontdata.js",
    "jax/output/CommonHTML/autoload/multiline.js",
};

QByteArray jsString(const QString& text) {
  QByteArray out = "\"";
  for (const QChar c : text) {
    if (c == u'"' || c == u'\\') out += '\\';
    out += QString(c).toUtf8();
  }
  return out + "\"";
}

QString debianScriptUrl() {
  return QUrl::fromLocalFile(QString::fromLatin1(MathJaxBundle::kDebianFolder) + QStringLiteral("/MathJax.js")).toString() +
         QStringLiteral("?config=") + QString::fromLatin1(MathJaxBundle::kConfig);
}

// Writes the bundle unless the file holds it already; false when it cannot.
bool writeBundle(const QString& path, const QByteArray& text) {
  QFile existing(path);
  if (existing.size() == text.size() && existing.open(QIODevice::ReadOnly) && existing.readAll() == text) return true;
  existing.close();
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) return false;
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  file.write(text);
  return file.commit();
}

}  // namespace

QString MathJaxBundle::bundlePath(const QString& dataDir) {
  return QDir(dataDir).filePath(QStringLiteral("mathjax/MathJax.js"));
}

QByteArray MathJaxBundle::build(const QString& folder, const QString& root) {
  auto read = [&](const QString& relative, QByteArray* out) {
    QFile f(QDir(folder).filePath(relative));
    if (!f.open(QIODevice::ReadOnly)) return false;
    *out = f.readAll();
    return !out->isEmpty();
  };
  QByteArray core;
  if (!read(QStringLiteral("MathJax.js"), &core)) return {};
  const QByteArray rootText = jsString(root);
  const QByteArray config = jsString(QStringLiteral("[MathJax]/config/%1.js").arg(QString::fromLatin1(kConfig)));

  // Before MathJax.js runs: its files come from the MathJax folder, and the
  // configuration and every part are marked as loading, so that MathJax
  // waits for them below instead of fetching them.
  QByteArray preloading = config;
  for (const char* part : kParts) preloading += "," + jsString(QStringLiteral("[MathJax]/") + QString::fromLatin1(part));
  QByteArray out;
  out += "window.MathJax={root:" + rootText + ",AuthorInit:function(){"
         "MathJax.Hub.config.root=MathJax.Ajax.config.root=" + rootText + ";"
         "MathJax.Ajax.Preloading(" + preloading + ");}};\n";
  out += core + "\n";
  // The configuration: the inputs and extensions the page's configuration
  // names, the CommonHTML output for its HTML-CSS and native MathML ones;
  // no menu, zoom or messages (the pages are small and show no MathJax
  // chrome).
  out += "MathJax.Hub.Config({jax:[\"input/TeX\",\"input/MathML\",\"output/CommonHTML\"],"
         "extensions:[\"tex2jax.js\",\"mml2jax.js\",\"TeX/noErrors.js\",\"TeX/noUndefined.js\","
         "\"TeX/AMSmath.js\",\"TeX/AMSsymbols.js\"],"
         "showMathMenu:false,messageStyle:\"none\",menuSettings:{zoom:\"None\"}});\n";
  // MathJax pauses 50 ms four times in each typesetting (between reading and
  // typesetting, and around each), to let a visible page show its progress;
  // a question page stays hidden until it is measured, so the pauses only
  // delay it. The pause is the Hub's own field: the configuration's key of
  // the same name does not reach it.
  out += "MathJax.Hub.processSectionDelay=0;\n";
  // The page configures line breaks for HTML-CSS: CommonHTML takes them.
  out += "MathJax.Hub.Register.StartupHook(\"End Config\",function(){"
         "var h=MathJax.Hub.config[\"HTML-CSS\"];"
         "if(h&&h.linebreaks)MathJax.Hub.Config({CommonHTML:{linebreaks:h.linebreaks}});});\n";
  for (const char* part : kParts) {
    QByteArray text;
    if (!read(QString::fromLatin1(part), &text)) return {};
    out += text + "\n";
  }
  out += "MathJax.Ajax.loadComplete(" + config + ");\n";
  return out;
}

QString MathJaxBundle::scriptUrl() {
  // Made once for each data folder; made again when the file has gone (a
  // cleaned data folder). Asked on the main thread only.
  static QString madeFor;
  static QString url;
  const QString dataDir = platform::Settings::current().dataDir;
  const QString path = dataDir.isEmpty() ? QString() : bundlePath(dataDir);
  if (!url.isEmpty() && madeFor == dataDir && (path.isEmpty() || url == debianScriptUrl() || QFileInfo::exists(path)))
    return url;
  madeFor = dataDir;
  url = debianScriptUrl();
  if (path.isEmpty()) return url;
  const QString folder = QString::fromLatin1(kDebianFolder);
  const QByteArray text = build(folder, QUrl::fromLocalFile(folder).toString());
  if (text.isEmpty() || !writeBundle(path, text)) {
    platform::log(QStringLiteral("MathJax: no bundle could be made; pages load Debian's MathJax.js"));
    return url;
  }
  const QUrl file = QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath());
  WebAddressPolicy::allow(file);
  url = file.toString() + QStringLiteral("?config=") + QString::fromLatin1(kConfig);
  return url;
}

}  // namespace ui
