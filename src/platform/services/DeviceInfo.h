#pragma once
// What the program tells the services about the machine: a stable device id
// (a UUID kept in "<dataDir>/device-id", owner-only, created on first use and
// the same on every later run), and the machine's name and system from Qt.
#include <QString>

namespace services {

class DeviceInfo {
 public:
  DeviceInfo();                                // the current settings' data folder
  explicit DeviceInfo(const QString& dataDir);

  // Upper-case UUID text without braces ("6F9619FF-8B86-D011-B42D-00C04FC964FF").
  QString deviceId() const;
  QString deviceName() const;     // the host name
  QString systemName() const;     // the system's product type ("debian", "ubuntu", ...)
  QString systemVersion() const;  // its product version ("12", ...)
  QString model() const;          // the processor architecture ("x86_64", "arm64")
  QString dataDir() const { return dataDir_; }

 private:
  QString dataDir_;
  mutable QString id_;
};

}  // namespace services
