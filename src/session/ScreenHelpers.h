#pragma once
// The screen helpers that need no view: reply parsing, the grade name, the
// student's public number and the first letter of a name's pinyin. The
// screens' own helper extension calls these.
#include "platform/core/Value.h"

#include <QString>

class ScreenHelpers {
 public:
  // The top-level JSON object or array of a reply text; absent for no text,
  // for text that is not JSON (an HTML error page) and for a bare scalar.
  static platform::Value getDict(const QString& text);
  // The name of the student's grade from the stored grade list: "其他" when
  // the grade is not in the list, "" when there is no list.
  static QString getGrade();
  // The student's public number: the uid followed by its check digit.
  static QString getKemoraNo();
  // The first Latin letter of the text's pinyin, upper case ("张三" -> "Z");
  // empty text gives empty text.
  static QString firstCharactor(const QString& text);
};
