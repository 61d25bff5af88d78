#pragma once
// Renders a view and its subtree to an image offscreen (presented values, at
// a scale of pixels per point), for tests that need pixels and for the
// screenshot tour. Pending layout runs first.
#include <QImage>
#include <QString>
#include <memory>

namespace ui {

class View;

QImage snapshot(View& view, qreal scale = 1.0, bool opaqueWhite = false);
inline QImage snapshot(const std::shared_ptr<View>& view, qreal scale = 1.0, bool opaqueWhite = false) {
  return snapshot(*view, scale, opaqueWhite);
}
// Writes a PNG; creates the folder. False when it cannot be written.
bool saveSnapshot(View& view, const QString& path, qreal scale = 2.0);

// True while snapshot() renders. Views kept under a native widget (text
// fields, web pages) draw its content themselves then, since the widget is not
// part of the view tree's painting; in the window's own paint they must not,
// or the text would show twice.
bool isRenderingSnapshot();

}  // namespace ui
