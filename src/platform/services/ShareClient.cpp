/*
 * Maps services and scenes to lowercase names and keeps one client per service in a static slot
 * array. The first time a service is asked for, a local outbox client is created for its slot.
 * setShared swaps in another client, and an emptied slot makes the next shared() build a fresh
 * local one.
 */
#include "platform/services/ShareClient.h"

#include "platform/services/LocalShareClient.h"

#include <array>

namespace services {

QString shareServiceName(ShareService service) {
  switch (service) {
    case ShareService::QQ: return QStringLiteral("qq");
    case ShareService::WeChat: return QStringLiteral("wechat");
    case ShareService::Weibo: return QStringLiteral("weibo");
  }
  return QStringLiteral("unknown");
}

QString shareSceneName(ShareScene scene) {
  switch (scene) {
    case ShareScene::Chat: return QStringLiteral("chat");
    case ShareScene::Timeline: return QStringLiteral("timeline");
    case ShareScene::Zone: return QStringLiteral("zone");
  }
  return QStringLiteral("unknown");
}

namespace {
std::shared_ptr<ShareClient>& slot(ShareService service) {
  static std::array<std::shared_ptr<ShareClient>, 3> clients;
  // The enum's order QQ, WeChat, Weibo gives slots 0, 1 and 2.
  return clients[size_t(service)];
}
}  // namespace

ShareClient& ShareClient::shared(ShareService service) {
  auto& client = slot(service);
  if (!client) client = std::make_shared<LocalShareClient>(service);
  return *client;
}

void ShareClient::setShared(ShareService service, std::shared_ptr<ShareClient> client) {
  slot(service) = std::move(client);
}

}  // namespace services
