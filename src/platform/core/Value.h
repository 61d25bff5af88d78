#pragma once
// A JSON or stored value, read loosely the way the screens read server replies.
// No accessor throws or crashes on a wrong type: a missing key, an index out of
// range or a wrong kind gives an absent Value, and the scalar readers fall back
// to 0 / false / a null QString.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <initializer_list>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

class Value {
 public:
  enum class Type { Absent, Null, Bool, Number, Text, Date, List, Map };
  using List = std::vector<Value>;
  using Map = std::map<QString, Value>;

  Value();  // absent
  static Value null();
  Value(bool b);
  Value(int n);
  Value(long n);
  Value(long long n);
  Value(double d);
  Value(float f);  // a single-precision number (the store's float kind); keeps float precision
  Value(unsigned int n);
  Value(unsigned long n);
  Value(unsigned long long n);  // saturates at the largest long long
  Value(const QString& s);
  Value(const char* s);  // UTF-8
  Value(const QDateTime& d);
  Value(List l);
  Value(Map m);
  Value(std::initializer_list<std::pair<const QString, Value>> m);  // a map literal

  Type type() const;
  bool isAbsent() const;
  bool isNull() const;       // JSON null
  bool isNothing() const;    // absent or null
  bool isBool() const;
  bool isNumber() const;
  bool isText() const;
  bool isDate() const;
  bool isList() const;
  bool isMap() const;
  // A number given or written as an integer (12, not 0.5). JSON's 12.0 reads
  // as integral too: Qt's parser keeps no difference, and both read as "12".
  bool isIntegral() const;
  bool isFloat() const;     // a single-precision number

  // Map and list access; absent when this is not a map / list or nothing is there.
  const Value& operator[](const QString& key) const;
  const Value& operator[](const char* key) const;
  const Value& at(qsizetype index) const;
  bool contains(const QString& key) const;  // maps only
  qsizetype size() const;                   // count of a list or map, 0 otherwise
  QStringList keys() const;                 // keys of a map, sorted
  const List& list() const;                 // empty list when not a list
  const Map& map() const;                   // empty map when not a map

  // Mutation. A value that is not a map (for set/remove) or a list (for append)
  // becomes an empty one first. set() with an absent value removes the key;
  // append() of an absent value does nothing. Copies share their storage until
  // one of them is changed.
  void set(const QString& key, Value v);
  void remove(const QString& key);
  void append(Value v);

  // Loose scalar readers.
  // text(): a text as is; a number's shortest text form (12, 0.5, -3); a bool as
  // "1"/"0"; absent (null QString) for anything else.
  QString text() const;
  QString textOr(const QString& fallback) const;  // text(), or fallback when it is null
  // integerValue(): a number truncated toward zero; a text's leading integer
  // ("12abc" -> 12, " 7" -> 7, "x" -> 0, "3.9" -> 3); a bool as 1/0; else 0.
  long long integerValue() const;
  int intValue() const;
  // doubleValue(): a number; a text's leading decimal ("0.5x" -> 0.5); a bool 1/0; else 0.
  double doubleValue() const;
  float floatValue() const;
  // boolValue(): a bool; a non-zero number; a text starting with Y/y/T/t or a
  // non-zero digit (the phone platform's rule); else false.
  bool boolValue() const;
  QDateTime date() const;  // a date, else invalid

  // JSON. fromJson gives an absent Value for empty or malformed input (or a
  // body that is not JSON at all, such as an HTML error page).
  static Value fromJson(const QByteArray& json);
  static Value fromJson(const QString& json);
  QByteArray toJson(bool compact = true) const;  // absent -> "null"

  // Bridges to Qt's variant (used by the store).
  static Value fromVariant(const QVariant& v);
  QVariant toVariant() const;

  bool operator==(const Value& other) const;
  bool operator!=(const Value& other) const { return !(*this == other); }

 private:
  Type type_ = Type::Absent;
  bool bool_ = false;
  double number_ = 0;
  bool integral_ = false;  // the number was written / given as an integer
  bool float_ = false;     // a single-precision number
  long long integer_ = 0;
  QString text_;
  QDateTime date_;
  std::shared_ptr<List> list_;
  std::shared_ptr<Map> map_;
  void detach();
};

}  // namespace platform
