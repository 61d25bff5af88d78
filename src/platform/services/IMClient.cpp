/*
 * Keeps the installed client in a function-local static; shared() makes a LocalIMClient whenever
 * it is empty, so setShared(nullptr) yields a fresh local one.
 */
#include "platform/services/IMClient.h"

#include "platform/services/LocalIMClient.h"

namespace services {

namespace {
std::shared_ptr<IMClient>& installed() {
  static std::shared_ptr<IMClient> client;
  return client;
}
}  // namespace

IMClient& IMClient::shared() {
  auto& client = installed();
  if (!client) client = std::make_shared<LocalIMClient>();
  return *client;
}

void IMClient::setShared(std::shared_ptr<IMClient> client) { installed() = std::move(client); }

}  // namespace services
