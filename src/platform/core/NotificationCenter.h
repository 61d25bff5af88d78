#pragma once
// Named notifications between screens ("AAAAAA", "RefreashRedNumber", ...).
// An observer is removed when its owner is gone, so a handler never runs for a
// destroyed screen.
#include "platform/core/Value.h"
#include <QString>
#include <functional>
#include <memory>

namespace platform {

class NotificationCenter {
 public:
  static NotificationCenter& shared();
  using Handler = std::function<void(const Value& userInfo)>;

  void addObserver(const QString& name, std::weak_ptr<const void> owner, Handler handler);
  void removeObserver(const void* owner);                       // every name
  void removeObserver(const void* owner, const QString& name);  // one name
  // Delivers synchronously, in the order observers were added.
  void post(const QString& name, const Value& userInfo = Value());
  int observerCount(const QString& name) const;
  void reset();  // tests

 private:
  NotificationCenter();
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace platform
