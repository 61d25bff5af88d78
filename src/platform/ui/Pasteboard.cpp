/*
 * Wraps the Qt application clipboard in static calls that fail softly. clipboard() gives null when
 * a test has switched it off or the running application is not a QGuiApplication. Each call then
 * reports false or a null string.
 */
#include "platform/ui/Pasteboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace ui {

namespace {
bool gForcedUnavailable = false;

QClipboard* clipboard() {
  if (gForcedUnavailable) return nullptr;
  // qobject_cast yields null both without an application and for a plain QCoreApplication.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}
}  // namespace

bool Pasteboard::isAvailable() { return clipboard() != nullptr; }

bool Pasteboard::setString(const QString& text) {
  QClipboard* c = clipboard();
  if (!c) return false;
  // The regular clipboard mode, not the selection.
  c->setText(text, QClipboard::Clipboard);
  return true;
}

QString Pasteboard::string() {
  QClipboard* c = clipboard();
  if (!c) return QString();
  return c->text(QClipboard::Clipboard);
}

void Pasteboard::setAvailableForTesting(bool available) { gForcedUnavailable = !available; }

}  // namespace ui
