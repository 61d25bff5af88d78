#include "platform/services/DeviceInfo.h"

#include "platform/core/Log.h"
#include "platform/core/Settings.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QUuid>

namespace services {

namespace {

QString formatted(const QUuid& uuid) { return uuid.toString(QUuid::WithoutBraces).toUpper(); }

// The id kept in the file, or empty when the file is missing or holds no UUID.
QString readId(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QUuid uuid(QString::fromLatin1(file.read(64)).trimmed());
  return uuid.isNull() ? QString() : formatted(uuid);
}

}  // namespace

DeviceInfo::DeviceInfo() : DeviceInfo(platform::Settings::current().dataDir) {}

DeviceInfo::DeviceInfo(const QString& dataDir) : dataDir_(dataDir) {}

QString DeviceInfo::deviceId() const {
  if (!id_.isEmpty()) return id_;
  if (dataDir_.isEmpty()) {
    // No data folder to keep it in: one id for the life of the process.
    static const QString processId = formatted(QUuid::createUuid());
    return id_ = processId;
  }
  const QString path = dataDir_ + "/device-id";
  if (QString existing = readId(path); !existing.isEmpty()) return id_ = existing;

  QDir().mkpath(dataDir_);
  const QString fresh = formatted(QUuid::createUuid());
  const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
  QFile file(path);
  // NewOnly: if another instance made the file meanwhile, its id wins.
  if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly)) {
    file.write(fresh.toLatin1() + '\n');
    file.close();
    return id_ = fresh;
  }
  if (QString existing = readId(path); !existing.isEmpty()) return id_ = existing;
  // The file is there but unreadable or holds no id: replace it.
  if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    file.write(fresh.toLatin1() + '\n');
    file.close();
    file.setPermissions(ownerOnly);
  } else {
    platform::log(QStringLiteral("device: cannot keep the device id in the data folder"));
  }
  return id_ = fresh;
}

QString DeviceInfo::deviceName() const { return QSysInfo::machineHostName(); }

QString DeviceInfo::systemName() const { return QSysInfo::productType(); }

QString DeviceInfo::systemVersion() const { return QSysInfo::productVersion(); }

// The phone platform's model names the kind of hardware; the processor
// architecture is the nearest thing a desktop reports (the kernel type would
// only repeat the system).
QString DeviceInfo::model() const { return QSysInfo::currentCpuArchitecture(); }

}  // namespace services
