#include "platform/ui/Emoji.h"

#include "platform/ui/Font.h"

#include <QTextCharFormat>
#include <unicode/uchar.h>

namespace ui {

namespace {

constexpr char32_t kTextSelector = 0xFE0E;
constexpr char32_t kEmojiSelector = 0xFE0F;
constexpr char32_t kKeycapMark = 0x20E3;
constexpr char32_t kJoiner = 0x200D;

// The code point at i (a lone surrogate as itself) and where the next begins.
struct EmojiCodePoint {
  char32_t value;
  qsizetype next;
};
EmojiCodePoint emojiCodePointAt(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
    return {QChar::surrogateToUcs4(c, text.at(i + 1)), i + 2};
  return {c.unicode(), i + 1};
}

bool hasEmojiProperty(char32_t c, UProperty property) { return u_hasBinaryProperty(UChar32(c), property); }
bool isEmojiTag(char32_t c) { return c >= 0xE0020 && c <= 0xE007F; }

// One pictograph with what attaches to it (selector, keycap mark, skin
// tones, tags), from i: where it ends, and whether it shows as emoji.
struct EmojiElement {
  qsizetype end;
  bool picture;
};
EmojiElement emojiElementAt(const QString& text, qsizetype i) {
  const qsizetype n = text.size();
  const EmojiCodePoint base = emojiCodePointAt(text, i);
  qsizetype j = base.next;
  auto peek = [&]() -> char32_t { return j < n ? emojiCodePointAt(text, j).value : 0; };
  auto take = [&]() { j = emojiCodePointAt(text, j).next; };
  if (hasEmojiProperty(base.value, UCHAR_REGIONAL_INDICATOR)) {
    // A flag is a pair; a lone indicator still shows as a letter picture.
    if (hasEmojiProperty(peek(), UCHAR_REGIONAL_INDICATOR)) take();
    return {j, true};
  }
  if (peek() == kTextSelector) {
    take();
    return {j, false};
  }
  // Digits, '#' and '*' are emoji only as keycaps.
  const bool keycapBase = base.value < 0x80;
  bool picture = !keycapBase && hasEmojiProperty(base.value, UCHAR_EMOJI_PRESENTATION);
  if (peek() == kEmojiSelector) {
    take();
    picture = !keycapBase;
  }
  if (peek() == kKeycapMark) {
    take();
    picture = true;
  }
  if (keycapBase) return {j, picture};
  while (hasEmojiProperty(peek(), UCHAR_EMOJI_MODIFIER)) {
    take();
    picture = true;
  }
  while (isEmojiTag(peek())) take();
  return {j, picture};
}

}  // namespace

std::vector<Emoji::Range> Emoji::sequences(const QString& text) {
  std::vector<Range> out;
  const qsizetype n = text.size();
  qsizetype i = 0;
  while (i < n) {
    const EmojiCodePoint c = emojiCodePointAt(text, i);
    if (!hasEmojiProperty(c.value, UCHAR_EMOJI)) {
      i = c.next;
      continue;
    }
    EmojiElement e = emojiElementAt(text, i);
    // Pictographs joined by the zero-width joiner make one picture, whatever
    // each would show as alone, each with what attaches to it: ❤ + 🔥 makes
    // ❤‍🔥 as a keyboard sends it too, with the emoji selector after the ❤.
    if (hasEmojiProperty(c.value, UCHAR_EXTENDED_PICTOGRAPHIC)) {
      while (e.end + 1 < n && text.at(e.end).unicode() == kJoiner &&
             hasEmojiProperty(emojiCodePointAt(text, e.end + 1).value, UCHAR_EXTENDED_PICTOGRAPHIC)) {
        e = {emojiElementAt(text, e.end + 1).end, true};
      }
    }
    if (e.picture) {
      if (!out.empty() && out.back().start + out.back().length == int(i))
        out.back().length += int(e.end - i);
      else
        out.push_back({int(i), int(e.end - i)});
    }
    i = e.end;
  }
  return out;
}

QList<QTextLayout::FormatRange> Emoji::formats(const QString& text, const QFont& font) {
  QList<QTextLayout::FormatRange> out;
  for (const Range& r : sequences(text)) {
    const QFont face = Font::withEmoji(font, QStringView(text).mid(r.start, r.length));
    QTextLayout::FormatRange f;
    f.start = r.start;
    f.length = r.length;
    f.format.setFontFamilies(face.families());
    f.format.setFontStyleStrategy(face.styleStrategy());
    out << f;
  }
  return out;
}

}  // namespace ui
