#pragma once
// Renders a view and its subtree to an image offscreen (presented values, at
// a scale of pixels per point), for tests that need pixels and for the
// screenshot tour. Pending layout runs first.
#include <QImage>
#include <QString>
#include <memory>

namespace ui {

class View;

// Text::Hidden leaves out every text the view layer lays out (labels, button
// titles, placeholders) and keeps everything else: the pixels a text is drawn
// over, for tests that measure how well it reads. Text::Marked paints every
// text's fill pure red and its outline pure green (shadows left out), and
// Text::Black both black: subtracting the second from the first gives, for
// each pixel, how much of it a text's fill and a text's outline cover as
// drawn (antialiasing, covering views and transparency included), whatever
// their colours and whatever lies behind them.
enum class SnapshotText { Shown, Hidden, Marked, Black };
QImage snapshot(View& view, qreal scale = 1.0, bool opaqueWhite = false, SnapshotText text = SnapshotText::Shown);
inline QImage snapshot(const std::shared_ptr<View>& view, qreal scale = 1.0, bool opaqueWhite = false,
                       SnapshotText text = SnapshotText::Shown) {
  return snapshot(*view, scale, opaqueWhite, text);
}

// As snapshot(), with the texts of one view only (its labels' text, its own
// title or placeholder; not its subviews'): every other text is left out. For
// tests that tell which of two texts lying in one place a pixel shows.
QImage snapshotTextOf(View& view, const View& textOf, qreal scale, SnapshotText text);

// Within a snapshot of one view's texts, set while a view draws itself: the
// texts it lays out are left out unless it is that view.
class SnapshotDrawScope {
 public:
  explicit SnapshotDrawScope(const View& drawing);
  ~SnapshotDrawScope();
  SnapshotDrawScope(const SnapshotDrawScope&) = delete;
  SnapshotDrawScope& operator=(const SnapshotDrawScope&) = delete;

 private:
  bool saved_;
};

// True while snapshot() renders. Views kept under a native widget (text
// fields, web pages) draw its content themselves then, since the widget is not
// part of the view tree's painting; in the window's own paint they must not,
// or the text would show twice.
bool isRenderingSnapshot();
// True while a snapshot without text renders.
bool isHidingTextInSnapshot();
// The text paint a snapshot asks for: Shown (the texts' own colours), Marked
// or Black; Hidden when it leaves texts out.
SnapshotText snapshotTextPaint();

}  // namespace ui
