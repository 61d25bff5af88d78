#pragma once
// Whether an outlined text's outline is solid where the text meets what is
// behind it: on a snapshot or on the window's own pixels.
#include <QColor>
#include <QImage>
#include <QRect>

namespace outline_pixels {

struct BorderHold {
  int border = 0;  // the text's pixels next to a pixel it leaves alone
  int held = 0;    // those with a pixel of the outline's own colour within one device pixel
};

// Within `area` of `shown`: where the text draws comes from the marking
// renders of the same size (ui::SnapshotText::Marked and Black), which leave
// a pixel the same only where no text covers it.
inline BorderHold alongBorder(const QImage& shownImage, const QImage& markedImage, const QImage& blackImage,
                              const QColor& outline, const QRect& area) {
  BorderHold out;
  const QImage shown = shownImage.convertToFormat(QImage::Format_RGB32);
  const QImage marked = markedImage.convertToFormat(QImage::Format_RGB32);
  const QImage black = blackImage.convertToFormat(QImage::Format_RGB32);
  if (marked.size() != shown.size() || black.size() != shown.size()) return out;
  auto background = [&](int x, int y) { return marked.pixel(x, y) == black.pixel(x, y); };
  const QRect inner = area & shown.rect().adjusted(1, 1, -1, -1);
  for (int y = inner.top(); y <= inner.bottom(); ++y)
    for (int x = inner.left(); x <= inner.right(); ++x) {
      if (background(x, y) ||
          !(background(x - 1, y) || background(x + 1, y) || background(x, y - 1) || background(x, y + 1)))
        continue;
      ++out.border;
      bool solid = false;
      for (int dy = -1; dy <= 1 && !solid; ++dy)
        for (int dx = -1; dx <= 1 && !solid; ++dx) solid = shown.pixel(x + dx, y + dy) == outline.rgb();
      out.held += solid;
    }
  return out;
}

}  // namespace outline_pixels
