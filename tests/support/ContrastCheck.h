#pragma once
// Checks that the texts on a screen read against what is drawn behind them.
//
// For every label and button title with text that a student can see, the
// text's fill colour must reach a contrast of 3:1 against the pixels behind
// its glyphs (WCAG relative luminance). An outlined text (the house's
// outlined labels, or attributed text with a stroke) reads by its outline
// instead, judged on the pixels the outline really draws at the snapshot's
// scale (an outline antialiased into pale blends does not read, whatever its
// nominal colour): they must reach 3:1 against the pixels behind them, and
// the fill 3:1 against them. The glyph pixels are where the texts draw, found
// by rendering the screen with the texts' fills and outlines in marking
// colours (ui::SnapshotText::Marked and Black), so pixels that melt into the
// background count too. "Behind" is the screen rendered again with every
// text left out (ui::SnapshotText::Hidden), so a label's own background
// colour, the pictures and the views under it all count. A text lying over
// another text is reported; a text under a dimming view (a dialog's veil, a
// guide's dark views) is not judged, one in a guide's spotlight is.
//
// ScreenDriver::snapshot runs it on every screen a test snapshots, at scale
// 2 and at scale 1 (the window's own scale on an ordinary screen); the
// exceptions, each with its screen and reason, are listed in
// ContrastCheck.cpp.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>

namespace ui {
class View;
}

namespace contrast {

// WCAG contrast ratio of two opaque colours (1 to 21).
double ratio(const QColor& a, const QColor& b);

// What an outline as drawn reaches. An outline reads where, between the
// glyphs and what is behind them, it draws a pixel that stands out from what
// is behind it ("edge") and that the fill stands out from ("inside"): a pixel
// holds the text apart from its background by the smaller of the two. Along
// the outline's outer border, the best outline pixel within one device pixel
// counts; `holds` is the weakest tenth of the border (nine tenths of it hold
// at least that), with the edge and inside ratios and the colours of the
// pixel that gives it; `border` counts the border's pixels (0: no outline
// drawn).
struct OutlineReading {
  double holds = 0, edge = 0, inside = 0;
  QRgb drawn = 0, background = 0;
  size_t border = 0;
};

// The reading of an outlined text in a picture, fully opaque, from four
// renders of the same size: as shown, with the text left out ("bare"), with
// its fill in pure red and its outline in pure green ("marked"), and with
// both in black.
OutlineReading outlineReading(const QColor& fill, const QImage& shown, const QImage& bare, const QImage& marked,
                              const QImage& black);

// One line per text that reads poorly: which view, its text, the colours
// and the ratio found. `shown` is the screen as snapshotted (any scale, its
// device pixel ratio set); `seen` says whether a student can see a view
// (ScreenDriver::isSeen); `screen` names the snapshot in the lines and is
// what the exceptions match.
QStringList check(ui::View& root, const QImage& shown, const QString& screen,
                  const std::function<bool(const ui::View&)>& seen);

}  // namespace contrast
