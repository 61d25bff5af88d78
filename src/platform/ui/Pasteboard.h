#pragma once
// The general pasteboard: the system clipboard. Copying reports whether there
// was a pasteboard to copy to, so a screen can say "复制失败" when there is none.
#include <QString>

namespace ui {

class Pasteboard {
 public:
  // Whether a pasteboard is available (a GUI application with a clipboard).
  static bool isAvailable();
  // Puts a text on the pasteboard; false when no pasteboard is available.
  static bool setString(const QString& text);
  // The pasteboard's text; a null QString when there is no pasteboard.
  static QString string();

  // Tests: pretend there is no pasteboard (false) or use the real one (true).
  static void setAvailableForTesting(bool available);
};

}  // namespace ui
