#include "platform/core/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTimeZone>
#include <cmath>

#include "platform/core/Log.h"

namespace platform {

// The file is one JSON document:
//   {"format": "kemora-defaults", "version": 1, "values": {key: tagged, ...}}
// where every value carries its kind so that a reload gives back exactly what
// was stored:
//   ["s", text]  ["i", "123"]  ["d", "0.1"]  ["f", "0.733333"]  ["b", true]
//   ["t", "<milliseconds since 1970>"]  ["l", [tagged...]]  ["m", {key: tagged}]  ["n"]
// Numbers are written as text so that 64-bit integers and non-finite numbers
// survive, and a float is read back as a float.
//
// Writes stay in memory until synchronize() writes the whole store atomically;
// callers synchronise after the writes that must survive a relaunch. Like the
// phone platform, which saves its store when the application ends, the store
// is also written when the application quits normally, so a value set without
// a synchronisation is not silently lost.

namespace {

constexpr auto kFormat = "kemora-defaults";

Value encode(const Value& v) {
  auto tagged = [](const char* tag, Value payload) {
    Value::List l;
    l.emplace_back(tag);
    l.push_back(std::move(payload));
    return Value(std::move(l));
  };
  switch (v.type()) {
    case Value::Type::Absent:
    case Value::Type::Null:
      return Value(Value::List{Value("n")});
    case Value::Type::Bool:
      return tagged("b", Value(v.boolValue()));
    case Value::Type::Number:
      if (v.isIntegral()) return tagged("i", Value(QString::number(v.integerValue())));
      if (v.isFloat()) return tagged("f", Value(v.text()));
      return tagged("d", Value(QString::number(v.doubleValue(), 'g', 17)));
    case Value::Type::Text:
      return tagged("s", v);
    case Value::Type::Date:
      return tagged("t", Value(QString::number(v.date().toMSecsSinceEpoch())));
    case Value::Type::List: {
      Value::List l;
      l.reserve(v.list().size());
      for (const Value& e : v.list()) l.push_back(encode(e));
      return tagged("l", Value(std::move(l)));
    }
    case Value::Type::Map: {
      Value::Map m;
      for (const auto& [k, e] : v.map()) m.emplace(k, encode(e));
      return tagged("m", Value(std::move(m)));
    }
  }
  return Value(Value::List{Value("n")});
}

// Anything unrecognised decodes as absent (and is then left out), so a file
// edited by hand or written by a later version never crashes the program.
Value decode(const Value& v) {
  if (!v.isList() || v.size() < 1) return Value();
  const QString tag = v.at(0).text();
  const Value& p = v.at(1);
  if (tag == u"n") return Value::null();
  if (tag == u"b") return p.isBool() ? Value(p.boolValue()) : Value();
  if (tag == u"s") return p.isText() ? p : Value();
  if (tag == u"i") {
    bool ok = false;
    const long long n = p.text().toLongLong(&ok);
    return ok ? Value(n) : Value();
  }
  if (tag == u"d") {
    bool ok = false;
    const double d = p.text().toDouble(&ok);
    return ok ? Value(d) : Value();
  }
  if (tag == u"f") {
    bool ok = false;
    const float f = p.text().toFloat(&ok);
    return ok ? Value(f) : Value();
  }
  if (tag == u"t") {
    bool ok = false;
    const qint64 ms = p.text().toLongLong(&ok);
    return ok ? Value(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC)) : Value();
  }
  if (tag == u"l") {
    if (!p.isList()) return Value();
    Value::List l;
    for (const Value& e : p.list()) {
      Value x = decode(e);
      if (!x.isAbsent()) l.push_back(std::move(x));
    }
    return Value(std::move(l));
  }
  if (tag == u"m") {
    if (!p.isMap()) return Value();
    Value::Map m;
    for (const auto& [k, e] : p.map()) {
      Value x = decode(e);
      if (!x.isAbsent()) m.emplace(k, std::move(x));
    }
    return Value(std::move(m));
  }
  return Value();
}

}  // namespace

struct UserDefaults::Impl {
  QString path;
  bool quitHooked = false;
  Value::Map values;
};

UserDefaults::UserDefaults() : d(std::make_unique<Impl>()) {}

UserDefaults& UserDefaults::standard() {
  // Never destroyed, like the platform's own store.
  static UserDefaults* const instance = new UserDefaults();
  return *instance;
}

void UserDefaults::open(const QString& filePath) {
  if (!d->quitHooked && QCoreApplication::instance()) {
    d->quitHooked = true;
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, [this] { synchronize(); });
  }
  d->path = filePath;
  d->values.clear();
  QFile file(filePath);
  if (!file.exists()) return;
  if (!file.open(QIODevice::ReadOnly)) {
    log(QStringLiteral("user defaults: cannot read the store file; starting empty"));
    return;
  }
  const Value doc = Value::fromJson(file.readAll());
  if (!doc.isMap() || doc["format"].text() != QLatin1String(kFormat) || !doc["values"].isMap()) {
    log(QStringLiteral("user defaults: the store file is not readable; starting empty"));
    return;
  }
  for (const auto& [key, tagged] : doc["values"].map()) {
    Value v = decode(tagged);
    if (!v.isNothing()) d->values.emplace(key, std::move(v));
  }
}

QString UserDefaults::filePath() const { return d->path; }

Value UserDefaults::object(const QString& key) const {
  const auto it = d->values.find(key);
  return it == d->values.end() ? Value() : it->second;
}

void UserDefaults::setObject(const Value& value, const QString& key) {
  if (value.isNothing()) {
    remove(key);
    return;
  }
  d->values[key] = value;
}

void UserDefaults::remove(const QString& key) { d->values.erase(key); }

bool UserDefaults::contains(const QString& key) const { return d->values.count(key) > 0; }

QString UserDefaults::string(const QString& key) const { return object(key).text(); }
long long UserDefaults::integer(const QString& key) const { return object(key).integerValue(); }
bool UserDefaults::boolean(const QString& key) const { return object(key).boolValue(); }
void UserDefaults::setBool(bool value, const QString& key) { setObject(Value(value), key); }
float UserDefaults::floatValue(const QString& key) const { return object(key).floatValue(); }
void UserDefaults::setFloat(float value, const QString& key) { setObject(Value(value), key); }
double UserDefaults::doubleValue(const QString& key) const { return object(key).doubleValue(); }

bool UserDefaults::synchronize() {
  if (d->path.isEmpty()) return false;  // never opened: nothing to write to
  const QFileInfo info(d->path);
  QDir dir = info.absoluteDir();
  if (!dir.exists()) {
    if (!dir.mkpath(QStringLiteral("."))) {
      log(QStringLiteral("user defaults: cannot create the data folder"));
      return false;
    }
    QFile::setPermissions(dir.absolutePath(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  }

  Value::Map encoded;
  for (const auto& [k, v] : d->values) encoded.emplace(k, encode(v));
  Value doc = Value::Map{};
  doc.set(QStringLiteral("format"), Value(kFormat));
  doc.set(QStringLiteral("version"), Value(1));
  doc.set(QStringLiteral("values"), Value(std::move(encoded)));

  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QSaveFile file(d->path);
  if (!file.open(QIODevice::WriteOnly)) {
    log(QStringLiteral("user defaults: cannot write the store file"));
    return false;
  }
  // Owner-only before any byte is written, so the contents are never readable
  // by others, not even for a moment.
  file.setPermissions(ownerOnly);
  const QByteArray bytes = doc.toJson(false);
  if (file.write(bytes) != bytes.size() || !file.commit()) {
    log(QStringLiteral("user defaults: writing the store file failed"));
    return false;
  }
  QFile::setPermissions(d->path, ownerOnly);
  return true;
}

void UserDefaults::clearAll() { d->values.clear(); }

}  // namespace platform
