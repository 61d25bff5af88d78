#pragma once
// Attributed text as the screens build it: a text with runs of attributes.
// The view layer draws it (labels, button titles, placeholders).
#include <QColor>
#include <QFont>
#include <QString>
#include <optional>
#include <vector>

namespace ui {

struct TextAttributes {
  std::optional<QFont> font;
  std::optional<QColor> color;         // fill colour
  std::optional<QColor> strokeColor;   // outline colour
  std::optional<double> strokeWidth;   // percent of the font size; negative: fill and stroke
  std::optional<double> lineSpacing;   // extra points between lines
  bool underline = false;
};

struct AttributedRun {
  int start = 0;
  int length = 0;
  TextAttributes attributes;
};

struct AttributedString {
  QString text;
  std::vector<AttributedRun> runs;

  AttributedString() = default;
  explicit AttributedString(const QString& t) : text(t) {}
  // Applies attributes over [start, start + length), overriding what is set there.
  void addAttributes(const TextAttributes& a, int start, int length) { runs.push_back({start, length, a}); }
  void addAttributes(const TextAttributes& a) { addAttributes(a, 0, int(text.size())); }
  // The attributes in force at a character index (later runs win, field by field).
  TextAttributes attributesAt(int index) const {
    TextAttributes out;
    for (const auto& r : runs) {
      if (index < r.start || index >= r.start + r.length) continue;
      const auto& a = r.attributes;
      if (a.font) out.font = a.font;
      if (a.color) out.color = a.color;
      if (a.strokeColor) out.strokeColor = a.strokeColor;
      if (a.strokeWidth) out.strokeWidth = a.strokeWidth;
      if (a.lineSpacing) out.lineSpacing = a.lineSpacing;
      if (a.underline) out.underline = true;
    }
    return out;
  }
  bool isEmpty() const { return text.isEmpty(); }
};

}  // namespace ui
