/*
 * Holds the registered tab-bar host in a function-local weak pointer, so registering never keeps
 * the controller alive.
 */
#include "shell/KMTabBarHost.h"

namespace {
std::weak_ptr<KMTabBarHost>& registered() {
  static std::weak_ptr<KMTabBarHost> host;
  return host;
}
}  // namespace

std::shared_ptr<KMTabBarHost> KMTabBarHost::current() { return registered().lock(); }

void KMTabBarHost::setCurrent(const std::shared_ptr<KMTabBarHost>& host) { registered() = host; }
