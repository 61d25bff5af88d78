/*
 * Implements a dynamically typed value: absent, null, bool, number, text, date, list or map. Lists
 * and maps sit behind shared pointers and are copied only when a shared one is modified. A number
 * keeps an exact 64-bit integer when built from an integer type, otherwise a double plus a flag
 * for single precision. The conversion getters turn any kind into another by lenient rules,
 * reading texts by their leading number. fromJson() and fromVariant() build values from Qt's JSON
 * and variant types, and toJson() writes JSON by hand so that numbers come out exactly as text()
 * gives them. Accessors used on the wrong kind return a shared absent value or an empty container
 * instead of failing.
 */
#include "platform/core/Value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QLocale>
#include <QTimeZone>
#include <climits>
#include <cmath>
#include <limits>

namespace platform {

namespace {

// Shared static fallbacks let operator[], at(), list() and map() return references even on a miss.
const Value& absentValue() {
  static const Value v;
  return v;
}

const Value::List& emptyList() {
  static const Value::List l;
  return l;
}

const Value::Map& emptyMap() {
  static const Value::Map m;
  return m;
}

// NaN gives 0 and values beyond the 64-bit range clamp: 1e30 gives LLONG_MAX, and -2.9 gives -2.
long long saturatingTruncate(double d) {
  if (std::isnan(d)) return 0;
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (d >= 9223372036854775808.0) return LLONG_MAX;
  if (d <= -9223372036854775808.0) return LLONG_MIN;
  return static_cast<long long>(d);  // truncates toward zero
}

// The phone platform's leading-integer rule: leading white space, an optional
// sign, then decimal digits; anything after them is ignored. Overflow saturates.
long long leadingInteger(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s.at(i).isSpace()) ++i;
  bool negative = false;
  if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) {
    negative = s.at(i) == u'-';
    ++i;
  }
  // The magnitude is accumulated unsigned against a limit that depends on the sign, so
  // "-9223372036854775808" reaches LLONG_MIN exactly. Once overflow is flagged, any later digits
  // are only skipped.
  unsigned long long acc = 0;
  bool overflow = false;
  const unsigned long long limit = negative ? 9223372036854775808ULL : 9223372036854775807ULL;
  while (i < n) {
    const char16_t c = s.at(i).unicode();
    if (c < u'0' || c > u'9') break;
    if (!overflow) {
      const unsigned digit = c - u'0';
      // Example with limit 9223372036854775807: at acc 922337203685477580 and digit 8, (limit - 8)
      // / 10 is 922337203685477579, which is smaller than acc, so overflow is flagged before the
      // multiplication could wrap. With digit 7 the check passes and acc becomes exactly the
      // limit.
      if (acc > (limit - digit) / 10) {
        overflow = true;
      } else {
        acc = acc * 10 + digit;
      }
    }
    ++i;
  }
  if (overflow) return negative ? LLONG_MIN : LLONG_MAX;
  // Negating 2^63 would overflow, so that magnitude maps straight to LLONG_MIN.
  if (negative) return acc == 9223372036854775808ULL ? LLONG_MIN : -static_cast<long long>(acc);
  return static_cast<long long>(acc);
}

// The leading decimal of a text: white space, sign, digits, an optional
// fraction and an optional exponent ("0.5x" -> 0.5, "x" -> 0).
double leadingDouble(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s.at(i).isSpace()) ++i;
  QByteArray num;
  auto isDigit = [&](qsizetype k) { return k < n && s.at(k) >= u'0' && s.at(k) <= u'9'; };
  if (i < n && (s.at(i) == u'+' || s.at(i) == u'-')) num.append(char(s.at(i++).unicode()));
  bool digits = false;
  while (isDigit(i)) {
    num.append(char(s.at(i++).unicode()));
    digits = true;
  }
  if (i < n && s.at(i) == u'.') {
    qsizetype j = i + 1;
    QByteArray frac = ".";
    while (isDigit(j)) {
      frac.append(char(s.at(j++).unicode()));
      digits = true;
    }
    // A fraction is kept if it has digits or follows integer digits, so "5." and ".5" both parse.
    // A lone "." with no digits on either side is dropped, leaving digits false and a result of 0.
    if (frac.size() > 1 || digits) {
      num.append(frac);
      i = j;
    }
  }
  if (!digits) return 0;
  // An exponent is taken only when digits follow it: "2e" and "2e+" read as 2, and "2e3" reads as
  // 2000.
  if (i < n && (s.at(i) == u'e' || s.at(i) == u'E')) {
    qsizetype j = i + 1;
    QByteArray exp = "e";
    if (j < n && (s.at(j) == u'+' || s.at(j) == u'-')) exp.append(char(s.at(j++).unicode()));
    bool expDigits = false;
    while (isDigit(j)) {
      exp.append(char(s.at(j++).unicode()));
      expDigits = true;
    }
    if (expDigits) num.append(exp);
  }
  bool ok = false;
  const double d = num.toDouble(&ok);
  if (ok) return d;
  // Out of range: toDouble refuses, the platform gives ±infinity or 0.
  const bool negative = num.startsWith('-');
  const qsizetype e = num.indexOf('e');
  if (e >= 0 && num.mid(e + 1).startsWith('-')) return negative ? -0.0 : 0.0;
  return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// The phone platform's rule for a text's truth: leading white space skipped,
// then Y/y/T/t, or an optional sign followed by zeros and a non-zero digit.
bool leadingBool(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n && s.at(i).isSpace()) ++i;
  // Empty or blank text is false.
  if (i >= n) return false;
  const QChar c = s.at(i);
  if (c == u'Y' || c == u'y' || c == u'T' || c == u't') return true;
  // After an optional sign, leading zeros are skipped and the next character decides: "-007" is
  // true, while "0" and "+0.5" are false.
  if (c == u'+' || c == u'-') ++i;
  while (i < n && s.at(i) == u'0') ++i;
  return i < n && s.at(i) >= u'1' && s.at(i) <= u'9';
}

QString doubleText(double d) {
  if (std::isnan(d)) return QStringLiteral("nan");
  if (std::isinf(d)) return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
  // An integral double reads as an integer (12.0 -> "12"), as the platform's
  // number formatting does, as long as it is exact.
  if (d == std::trunc(d) && std::fabs(d) < 1e15) return QString::number(static_cast<long long>(d));
  // Other finite doubles use the shortest text that reads back unchanged, so 0.1 prints as "0.1".
  return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString floatText(float f) {
  if (std::isnan(f) || std::isinf(f)) return doubleText(f);
  // Whole floats below 1e7 print as integers, so 3.0f gives "3".
  if (f == std::trunc(f) && std::fabs(f) < 1e7f) return QString::number(static_cast<long long>(f));
  // The shortest text that reads back as the same float.
  for (int precision = 1; precision <= 9; ++precision) {
    // Precision rises from 1 until the text reads back as the same float. 0.733333f needs six
    // digits, so it prints "0.733333" rather than the longer expansion of its double.
    const QString t = QString::number(static_cast<double>(f), 'g', precision);
    bool ok = false;
    if (t.toFloat(&ok) == f && ok) return t;
  }
  return QString::number(static_cast<double>(f), 'g', 9);
}

void appendJsonString(QByteArray& out, const QString& s) {
  out.append('"');
  for (qsizetype i = 0; i < s.size(); ++i) {
    const QChar ch = s.at(i);
    const char16_t c = ch.unicode();
    // A character outside the basic plane (an emoji) is one surrogate pair:
    // encoded together, not as two halves that UTF-8 cannot carry.
    if (ch.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
      out.append(s.mid(i, 2).toUtf8());
      ++i;
      continue;
    }
    switch (c) {
      case u'"':
        out.append("\\\"");
        break;
      case u'\\':
        out.append("\\\\");
        break;
      case u'\b':
        out.append("\\b");
        break;
      case u'\f':
        out.append("\\f");
        break;
      case u'\n':
        out.append("\\n");
        break;
      case u'\r':
        out.append("\\r");
        break;
      case u'\t':
        out.append("\\t");
        break;
      default:
        if (c < 0x20) {
          out.append(QStringLiteral("\\u%1").arg(unsigned(c), 4, 16, QLatin1Char('0')).toLatin1());
        } else {
          out.append(QString(ch).toUtf8());
        }
    }
  }
  out.append('"');
}

// Maps Qt's JSON values to Value, keeping integers integral. Undefined gives absent.
Value fromJsonValue(const QJsonValue& j) {
  switch (j.type()) {
    case QJsonValue::Null:
      return Value::null();
    case QJsonValue::Bool:
      return Value(j.toBool());
    case QJsonValue::Double: {
      // Qt keeps integers written without fraction or exponent as 64-bit integers.
      const QVariant v = j.toVariant();
      if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) return Value(v.toLongLong());
      return Value(j.toDouble());
    }
    case QJsonValue::String:
      return Value(j.toString());
    case QJsonValue::Array: {
      Value::List l;
      const QJsonArray a = j.toArray();
      l.reserve(a.size());
      for (const QJsonValue& e : a) l.push_back(fromJsonValue(e));
      return Value(std::move(l));
    }
    case QJsonValue::Object: {
      Value::Map m;
      const QJsonObject o = j.toObject();
      // Keys of a JSON object are unique, so emplace drops no entry here.
      for (auto it = o.begin(); it != o.end(); ++it) m.emplace(it.key(), fromJsonValue(it.value()));
      return Value(std::move(m));
    }
    case QJsonValue::Undefined:
      break;
  }
  return Value();
}

// Writes v at the given nesting level. In pretty mode each element goes on its own line, indented
// four spaces per level. Empty containers stay "[]" or "{}", because the closing newline is
// written only after at least one element.
void writeJson(QByteArray& out, const Value& v, bool compact, int indent) {
  auto newline = [&](int level) {
    if (compact) return;
    out.append('\n');
    out.append(QByteArray(level * 4, ' '));
  };
  switch (v.type()) {
    // Absent and null both write null, so an absent top-level value serialises as "null".
    case Value::Type::Absent:
    case Value::Type::Null:
      out.append("null");
      return;
    case Value::Type::Bool:
      out.append(v.boolValue() ? "true" : "false");
      return;
    case Value::Type::Number: {
      if (v.isIntegral()) {
        out.append(QByteArray::number(v.integerValue()));
      } else {
        const double d = v.doubleValue();
        if (!std::isfinite(d)) {
          out.append("null");  // JSON has no infinities
        } else {
          // Non-integral numbers reuse text(), so a float 0.1f writes 0.1 rather than its double
          // expansion.
          out.append(v.text().toLatin1());
        }
      }
      return;
    }
    case Value::Type::Text:
      appendJsonString(out, v.text());
      return;
    case Value::Type::Date:
      // Dates are written as UTC ISO text with milliseconds. fromJson() reads that back as plain
      // text, not as a date.
      appendJsonString(out, v.date().toUTC().toString(Qt::ISODateWithMs));
      return;
    case Value::Type::List: {
      out.append('[');
      bool first = true;
      for (const Value& e : v.list()) {
        if (!first) out.append(',');
        first = false;
        newline(indent + 1);
        writeJson(out, e, compact, indent + 1);
      }
      if (!first) newline(indent);
      out.append(']');
      return;
    }
    case Value::Type::Map: {
      out.append('{');
      bool first = true;
      for (const auto& [k, e] : v.map()) {
        // Absent entries are left out, key included.
        if (e.isAbsent()) continue;
        if (!first) out.append(',');
        first = false;
        newline(indent + 1);
        appendJsonString(out, k);
        out.append(compact ? ":" : ": ");
        writeJson(out, e, compact, indent + 1);
      }
      if (!first) newline(indent);
      out.append('}');
      return;
    }
  }
}

}  // namespace

Value::Value() = default;

Value Value::null() {
  Value v;
  v.type_ = Type::Null;
  return v;
}

Value::Value(bool b) : type_(Type::Bool), bool_(b) {}

Value::Value(int n) : Value(static_cast<long long>(n)) {}
Value::Value(long n) : Value(static_cast<long long>(n)) {}
// An integer keeps its exact 64-bit form next to a double approximation. isIntegral(), text() and
// integerValue() use the exact one.
Value::Value(long long n)
    : type_(Type::Number), number_(static_cast<double>(n)), integral_(true), integer_(n) {}
Value::Value(unsigned int n) : Value(static_cast<long long>(n)) {}
Value::Value(unsigned long n) : Value(static_cast<unsigned long long>(n)) {}
// Unsigned values above LLONG_MAX clamp to LLONG_MAX. The unsigned long constructor forwards here,
// so it clamps too.
Value::Value(unsigned long long n)
    : Value(n > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(n)) {}

// A double is never integral, even when whole. Value(2.0) prints "2" through doubleText(), but
// isIntegral() is false.
Value::Value(double d) : type_(Type::Number), number_(d) {}
// float_ affects only formatting and conversion; the number itself is held widened to double.
Value::Value(float f) : type_(Type::Number), number_(f), float_(true) {}

Value::Value(const QString& s) : type_(Type::Text), text_(s) {}

// A null pointer leaves the value absent.
Value::Value(const char* s) {
  if (s) {
    type_ = Type::Text;
    text_ = QString::fromUtf8(s);
  }
}

// An invalid date leaves the value absent.
Value::Value(const QDateTime& d) {
  if (d.isValid()) {
    type_ = Type::Date;
    date_ = d;
  }
}

Value::Value(List l) : type_(Type::List), list_(std::make_shared<List>(std::move(l))) {}
Value::Value(Map m) : type_(Type::Map), map_(std::make_shared<Map>(std::move(m))) {}

// Brace-initialised maps skip entries whose value is absent, so such an entry is simply not
// stored.
Value::Value(std::initializer_list<std::pair<const QString, Value>> m) : type_(Type::Map) {
  auto map = std::make_shared<Map>();
  for (const auto& [k, v] : m) {
    if (!v.isAbsent()) (*map)[k] = v;
  }
  map_ = std::move(map);
}

Value::Type Value::type() const { return type_; }
bool Value::isAbsent() const { return type_ == Type::Absent; }
bool Value::isNull() const { return type_ == Type::Null; }
bool Value::isNothing() const { return type_ == Type::Absent || type_ == Type::Null; }
bool Value::isBool() const { return type_ == Type::Bool; }
bool Value::isNumber() const { return type_ == Type::Number; }
bool Value::isText() const { return type_ == Type::Text; }
bool Value::isDate() const { return type_ == Type::Date; }
bool Value::isList() const { return type_ == Type::List; }
bool Value::isMap() const { return type_ == Type::Map; }
bool Value::isIntegral() const { return type_ == Type::Number && integral_; }
bool Value::isFloat() const { return type_ == Type::Number && float_; }

// A miss, or a lookup on anything but a map, returns the shared absent value. Lookups therefore
// chain: v["a"]["b"] is absent when "a" is missing.
const Value& Value::operator[](const QString& key) const {
  if (type_ != Type::Map || !map_) return absentValue();
  const auto it = map_->find(key);
  return it == map_->end() ? absentValue() : it->second;
}

const Value& Value::operator[](const char* key) const {
  if (!key) return absentValue();
  return (*this)[QString::fromUtf8(key)];
}

// Out-of-range indexes, negative ones included, return absent instead of failing.
const Value& Value::at(qsizetype index) const {
  if (type_ != Type::List || !list_ || index < 0 || index >= static_cast<qsizetype>(list_->size()))
    return absentValue();
  return (*list_)[static_cast<size_t>(index)];
}

bool Value::contains(const QString& key) const { return type_ == Type::Map && map_ && map_->count(key) > 0; }

qsizetype Value::size() const {
  if (type_ == Type::List && list_) return static_cast<qsizetype>(list_->size());
  if (type_ == Type::Map && map_) return static_cast<qsizetype>(map_->size());
  return 0;
}

QStringList Value::keys() const {
  QStringList out;
  if (type_ != Type::Map || !map_) return out;
  out.reserve(static_cast<qsizetype>(map_->size()));
  for (const auto& kv : *map_) out.append(kv.first);
  return out;
}

const Value::List& Value::list() const { return (type_ == Type::List && list_) ? *list_ : emptyList(); }

const Value::Map& Value::map() const { return (type_ == Type::Map && map_) ? *map_ : emptyMap(); }

// Copy-on-write: a container shared with another Value (use count above one) is copied before
// mutation, so copies made earlier keep their contents. A missing container is created.
void Value::detach() {
  if (type_ == Type::List) {
    if (!list_) {
      list_ = std::make_shared<List>();
    } else if (list_.use_count() > 1) {
      list_ = std::make_shared<List>(*list_);
    }
  } else if (type_ == Type::Map) {
    if (!map_) {
      map_ = std::make_shared<Map>();
    } else if (map_.use_count() > 1) {
      map_ = std::make_shared<Map>(*map_);
    }
  }
}

void Value::set(const QString& key, Value v) {
  // On a non-map this first turns the value into an empty map, discarding what it held.
  if (type_ != Type::Map) *this = Value(Map{});
  // Setting an absent value is the same as remove(key).
  if (v.isAbsent()) {
    remove(key);
    return;
  }
  detach();
  (*map_)[key] = std::move(v);
}

void Value::remove(const QString& key) {
  if (type_ != Type::Map) *this = Value(Map{});
  // A missing key returns before detach(), so removing nothing never copies a shared map.
  if (!map_ || map_->count(key) == 0) return;
  detach();
  map_->erase(key);
}

void Value::append(Value v) {
  if (type_ != Type::List) *this = Value(List{});
  // Appending absent only makes sure the value is a list.
  if (v.isAbsent()) return;
  detach();
  list_->push_back(std::move(v));
}

// Gives the text form of scalars: integers exactly, floats and doubles in their shortest forms,
// bools as "1" or "0". Dates, lists, maps, null and absent give a null QString, which textOr()
// relies on.
QString Value::text() const {
  switch (type_) {
    case Type::Text:
      return text_;
    case Type::Number:
      if (integral_) return QString::number(integer_);
      if (float_) return floatText(static_cast<float>(number_));
      return doubleText(number_);
    case Type::Bool:
      return bool_ ? QStringLiteral("1") : QStringLiteral("0");
    default:
      return QString();
  }
}

QString Value::textOr(const QString& fallback) const {
  const QString t = text();
  // Only a null QString falls back; an empty text is returned as is.
  return t.isNull() ? fallback : t;
}

// Texts give their leading integer ("42abc" gives 42), doubles truncate toward zero with
// saturation, and non-scalars give 0.
long long Value::integerValue() const {
  switch (type_) {
    case Type::Number:
      return integral_ ? integer_ : saturatingTruncate(number_);
    case Type::Text:
      return leadingInteger(text_);
    case Type::Bool:
      return bool_ ? 1 : 0;
    default:
      return 0;
  }
}

int Value::intValue() const {
  const long long n = integerValue();
  // Clamps to the int range instead of wrapping: 3000000000 gives INT_MAX.
  if (n > INT_MAX) return INT_MAX;
  if (n < INT_MIN) return INT_MIN;
  return static_cast<int>(n);
}

double Value::doubleValue() const {
  switch (type_) {
    case Type::Number:
      return integral_ ? static_cast<double>(integer_) : number_;
    case Type::Text:
      return leadingDouble(text_);
    case Type::Bool:
      return bool_ ? 1.0 : 0.0;
    default:
      return 0;
  }
}

// Narrowed from the double form, so a number stored with Value(float) comes back unchanged.
float Value::floatValue() const { return static_cast<float>(doubleValue()); }

bool Value::boolValue() const {
  switch (type_) {
    case Type::Bool:
      return bool_;
    case Type::Number:
      // NaN counts as false, and so do 0.0 and -0.0.
      return integral_ ? integer_ != 0 : (number_ != 0 && !std::isnan(number_));
    case Type::Text:
      return leadingBool(text_);
    default:
      return false;
  }
}

// Any non-date value gives an invalid QDateTime.
QDateTime Value::date() const { return type_ == Type::Date ? date_ : QDateTime(); }

Value Value::fromJson(const QByteArray& json) {
  QByteArray body = json;
  if (body.startsWith("\xEF\xBB\xBF")) body.remove(0, 3);  // a byte-order mark
  const QByteArray trimmed = body.trimmed();
  // Empty or blank input is absent, not null.
  if (trimmed.isEmpty()) return Value();
  const char first = trimmed.at(0);
  const bool container = first == '{' || first == '[';
  // A bare scalar ("12", "\"ok\"", "true") is wrapped so that Qt's parser,
  // which wants an object or an array at the top, accepts it.
  const QByteArray input = container ? trimmed : "[" + trimmed + "]";
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(input, &error);
  // Any parse error yields absent, so a caller can tell a failure from a JSON null, which comes
  // back as null ("null" gives Value::null()).
  if (error.error != QJsonParseError::NoError || doc.isNull()) return Value();
  if (doc.isObject()) return fromJsonValue(doc.object());
  const QJsonArray array = doc.array();
  // A genuine top-level array is returned whole; only a wrapped scalar is unwrapped below.
  if (container) return fromJsonValue(array);
  if (array.size() != 1) return Value();  // "1,2" is not one value
  return fromJsonValue(array.at(0));
}

Value Value::fromJson(const QString& json) { return fromJson(json.toUtf8()); }

QByteArray Value::toJson(bool compact) const {
  QByteArray out;
  writeJson(out, *this, compact, 0);
  return out;
}

Value Value::fromVariant(const QVariant& v) {
  // An invalid variant is absent, while a nullptr variant is null.
  if (!v.isValid()) return Value();
  switch (v.typeId()) {
    case QMetaType::Nullptr:
      return Value::null();
    case QMetaType::Bool:
      return Value(v.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
      return Value(v.toLongLong());
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      // Unsigned kinds go through the clamping unsigned constructor, so values above LLONG_MAX
      // become LLONG_MAX.
      return Value(v.toULongLong());
    case QMetaType::Float:
      return Value(v.toFloat());
    case QMetaType::Double:
      return Value(v.toDouble());
    case QMetaType::QString:
      return Value(v.toString());
    case QMetaType::QByteArray:
      return Value(QString::fromUtf8(v.toByteArray()));
    case QMetaType::QDateTime:
      return Value(v.toDateTime());
    case QMetaType::QDate:
      // A date without a time becomes midnight UTC of that day.
      return Value(v.toDate().startOfDay(Qt::UTC));
    case QMetaType::QStringList: {
      List l;
      for (const QString& s : v.toStringList()) l.emplace_back(s);
      return Value(std::move(l));
    }
    case QMetaType::QVariantList: {
      List l;
      for (const QVariant& e : v.toList()) l.push_back(fromVariant(e));
      return Value(std::move(l));
    }
    case QMetaType::QVariantMap: {
      Map m;
      const QVariantMap vm = v.toMap();
      for (auto it = vm.begin(); it != vm.end(); ++it) {
        Value e = fromVariant(it.value());
        // Entries that convert to absent are left out of maps, while the list cases above keep
        // them as absent elements.
        if (!e.isAbsent()) m.emplace(it.key(), std::move(e));
      }
      return Value(std::move(m));
    }
    case QMetaType::QVariantHash: {
      Map m;
      const QVariantHash vh = v.toHash();
      for (auto it = vh.begin(); it != vh.end(); ++it) {
        Value e = fromVariant(it.value());
        if (!e.isAbsent()) m.emplace(it.key(), std::move(e));
      }
      return Value(std::move(m));
    }
    case QMetaType::QJsonValue:
      return fromJsonValue(v.toJsonValue());
    case QMetaType::QJsonObject:
      return fromJsonValue(QJsonValue(v.toJsonObject()));
    case QMetaType::QJsonArray:
      return fromJsonValue(QJsonValue(v.toJsonArray()));
    case QMetaType::QJsonDocument: {
      const QJsonDocument doc = v.toJsonDocument();
      if (doc.isObject()) return fromJsonValue(doc.object());
      if (doc.isArray()) return fromJsonValue(doc.array());
      return Value();
    }
    default:
      break;
  }
  // Any other type that Qt can turn into a string becomes text; the rest is absent.
  if (v.canConvert<QString>()) return Value(v.toString());
  return Value();
}

// The reverse mapping: integers become qlonglong, floats stay float, null becomes a nullptr
// variant and absent becomes an invalid one.
QVariant Value::toVariant() const {
  switch (type_) {
    case Type::Absent:
      return QVariant();
    case Type::Null:
      return QVariant::fromValue(nullptr);
    case Type::Bool:
      return QVariant(bool_);
    case Type::Number:
      if (integral_) return QVariant(static_cast<qlonglong>(integer_));
      if (float_) return QVariant(static_cast<float>(number_));
      return QVariant(number_);
    case Type::Text:
      return QVariant(text_);
    case Type::Date:
      return QVariant(date_);
    case Type::List: {
      QVariantList l;
      for (const Value& e : list()) l.append(e.toVariant());
      return l;
    }
    case Type::Map: {
      QVariantMap m;
      for (const auto& [k, e] : map()) m.insert(k, e.toVariant());
      return m;
    }
  }
  return QVariant();
}

// Kinds must match exactly, so the number 1 never equals the text "1" or true. Two numbers compare
// exactly when both are integral, and otherwise as doubles, so Value(2) equals Value(2.0).
bool Value::operator==(const Value& other) const {
  if (type_ != other.type_) return false;
  switch (type_) {
    case Type::Absent:
    case Type::Null:
      return true;
    case Type::Bool:
      return bool_ == other.bool_;
    case Type::Number:
      if (integral_ && other.integral_) return integer_ == other.integer_;
      return doubleValue() == other.doubleValue();
    case Type::Text:
      return text_ == other.text_;
    case Type::Date:
      return date_ == other.date_;
    case Type::List:
      // Identical shared storage is equal without comparing elements; otherwise the containers are
      // compared element by element.
      return list_ == other.list_ || list() == other.list();
    case Type::Map:
      return map_ == other.map_ || map() == other.map();
  }
  return false;
}

}  // namespace platform
