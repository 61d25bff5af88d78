#pragma once
// Checks that the texts on a screen read against what is drawn behind them.
//
// For every label and button title with text that a student can see, the
// text's fill colour must reach a contrast of 3:1 against the pixels behind
// its glyphs (WCAG relative luminance). An outlined text (the house's
// outlined labels, or attributed text with a stroke) reads by its outline
// instead: the outline against the pixels behind and the fill against the
// outline must each reach 3:1. "Behind" is the screen rendered again with
// every text left out (ui::SnapshotText::Hidden), so a label's own
// background colour, the pictures and the views under it all count.
//
// ScreenDriver::snapshot runs it on every screen a test snapshots; the
// exceptions, each with its reason, are listed in ContrastCheck.cpp.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>

namespace ui {
class View;
}

namespace contrast {

// WCAG contrast ratio of two opaque colours (1 to 21).
double ratio(const QColor& a, const QColor& b);

// One line per text that reads poorly: which view, its text, the colours
// and the ratio found. `shown` is the screen as snapshotted (any scale, its
// device pixel ratio set); `seen` says whether a student can see a view
// (ScreenDriver::isSeen); `screen` names the snapshot in the lines and is
// what the exceptions match.
QStringList check(ui::View& root, const QImage& shown, const QString& screen,
                  const std::function<bool(const ui::View&)>& seen);

}  // namespace contrast
