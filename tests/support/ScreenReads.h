#pragma once
// Small reads and taps the screen tests of every area use: the services'
// addresses, the 2-second hint, captions laid over buttons, the share outbox.
#include "OutlinePixels.h"
#include "ScreenDriver.h"
#include "platform/core/Settings.h"
#include "platform/core/Value.h"
#include "platform/services/LocalShareClient.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "shell/Alert.h"

#include <QFile>
#include <QImage>
#include <QList>
#include <QString>
#include <cstdlib>
#include <gtest/gtest.h>

namespace screen_reads {

inline QString api(const QString& path) { return platform::Settings::current().apiHost + "/kemoraapi/v1" + path; }
inline QString web(const QString& path) { return platform::Settings::current().webHost + "/promos" + path; }

// Light pixels that the label's text puts on the window (against the same
// window with the label empty): what a student can read of it.
inline int readableLightPixels(ScreenDriver& driver, ui::Label& label) {
  auto grab = [&driver] { return driver.windowPixels(1.0); };
  const QRect r = label.convertRectToView(label.bounds(), nullptr).toAlignedRect();
  const QImage with = grab();
  const QString text = label.text();
  label.setText(QString());
  const QImage without = grab();
  label.setText(text);
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) {
      if (!with.rect().contains(x, y)) continue;
      const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
      if (a.lightness() > 200 && a.lightness() - b.lightness() > 100) ++n;
    }
  return n;
}

// How much of the 2-second hint's panel shows where it lies over a native
// field (a text field's line edit), on the window's own pixels: the share,
// from 0 to 1, of the pixels there that differ from the same window with the
// hint hidden (its white glyphs over a light field may differ little). -1
// when no hint shows or its panel misses the field.
inline double hintShareOverField(ScreenDriver& driver, ui::ViewController& screen, ui::View& field) {
  auto hud = std::dynamic_pointer_cast<ui::HUD>(screen.view()->viewWithTag(Alert::kHintTag));
  QWidget* native = field.nativeWidget();
  // Fading in or out it shows at its presented alpha.
  if (!hud || hud->isHidden() || hud->presentedAlpha() < 0.01 || !native || !native->isVisible()) return -1;
  const QRect panel = hud->convertRectToView(hud->panelRect(), nullptr).toAlignedRect();
  // Inside the panel's rounded corners and the field's antialiased edges.
  const QRect over = panel.intersected(native->geometry()).adjusted(3, 3, -3, -3);
  if (over.isEmpty()) return -1;
  auto grab = [&driver] { return driver.windowPixels(1.0); };
  const QImage with = grab();
  hud->setHidden(true);
  const QImage without = grab();
  hud->setHidden(false);
  driver.runPending();
  int changed = 0;
  for (int y = over.top(); y <= over.bottom(); ++y)
    for (int x = over.left(); x <= over.right(); ++x) {
      const QColor a = with.pixelColor(x, y), b = without.pixelColor(x, y);
      if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 30) ++changed;
    }
  return double(changed) / (over.width() * over.height());
}

// The hint shows over a text field while it fades in, while it shows and
// while it fades out (the clock advanced to each moment in turn): at each, it
// changes three quarters or more of the window's pixels where it lies over
// the field.
inline void expectHintOverFieldAsItFades(ScreenDriver& driver, ui::ViewController& screen, ui::View& field) {
  const struct {
    double after;
    const char* moment;
  } moments[] = {{0.15, "fading in"}, {0.6, "shown"}, {1.4, "fading out"}};
  for (const auto& m : moments) {
    driver.advance(m.after);
    SCOPED_TRACE(m.moment);
    EXPECT_GE(hintShareOverField(driver, screen, field), 0.75);
  }
}

// An outlined text's border on the window's own pixels at a scale (see
// outline_pixels::alongBorder), where the marking snapshots say the text
// draws: they draw the tree as the window lays it out.
inline outline_pixels::BorderHold outlineOnWindow(ScreenDriver& driver, ui::View& text, const QColor& outline,
                                                  qreal scale) {
  ui::View& root = *driver.root();
  const QRectF place = text.convertRectToView(text.bounds(), nullptr);
  const QRect area(QPoint(int(place.left() * scale) - 6, int(place.top() * scale) - 6),
                   QPoint(int(place.right() * scale) + 6, int(place.bottom() * scale) + 6));
  return outline_pixels::alongBorder(driver.windowPixels(scale),
                                     ui::snapshotTextOf(root, text, scale, ui::SnapshotText::Marked),
                                     ui::snapshotTextOf(root, text, scale, ui::SnapshotText::Black), outline, area);
}

// The text of the 2-second hint on a screen, or a null text when none shows.
inline QString hintOn(ui::ViewController& screen) {
  auto hud = screen.view()->viewWithTag(Alert::kHintTag);
  if (!hud || !hud->isVisibleInTree()) return QString();
  for (const auto& label : hud->descendantsOfType<ui::Label>())
    if (!label->text().isEmpty()) return label->text();
  return QString();
}

// Taps the button under a caption (captions are labels laid over their
// buttons, which let touches through to them); the caption itself when no
// button holds it.
inline ::testing::AssertionResult tapCaption(ScreenDriver& screen, const QString& text) {
  auto view = screen.viewWithText(text);
  if (!view) return ::testing::AssertionFailure() << "no caption " << text.toStdString();
  for (auto v = view; v; v = v->superview())
    if (auto button = std::dynamic_pointer_cast<ui::Button>(v)) return screen.tap(button);
  return screen.tap(view);
}

// Taps at the middle of a view as it shows in the window, whatever view
// there takes the touch (a label on a tappable sheet).
inline ::testing::AssertionResult tapOver(ScreenDriver& screen, const std::shared_ptr<ui::View>& view) {
  if (!view) return ::testing::AssertionFailure() << "no view";
  return screen.tapAt(view->presentedRectInRoot().center());
}

// Every share the local clients wrote, oldest first.
inline QList<platform::Value> outbox() {
  QList<platform::Value> lines;
  QFile file(services::LocalShareClient::outboxPath());
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n'))
    if (!line.trimmed().isEmpty()) lines << platform::Value::fromJson(line);
  return lines;
}

}  // namespace screen_reads
