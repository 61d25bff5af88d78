#pragma once
// The share client of this program: there is no QQ, WeChat or Weibo here, so
// each share is written as one JSON line to "<dataDir>/share-outbox.jsonl"
// (texts, link, scene and the picture's size, never its bytes) and logged.
#include "platform/core/Value.h"
#include "platform/services/ShareClient.h"

namespace services {

class LocalShareClient : public ShareClient {
 public:
  explicit LocalShareClient(ShareService service);

  ShareService service() const override { return service_; }
  bool registerApp(const QString& appKey) override;
  bool isRegistered() const override { return !appKey_.isEmpty(); }
  // The outbox always takes shares, so the share entries stay usable.
  bool isInstalled() const override { return true; }
  void setDebugMode(bool on) override;
  bool debugMode() const override { return debug_; }

  bool sendWebPage(const QString& title, const QString& description, const QImage& thumbnail, const QString& link,
                   ShareScene scene) override;
  // The outbox line of a post keeps its authorisation request and record,
  // and only whether an access token went with it, never the token.
  bool sendWeiboPost(const WeiboPostRequest& request) override;

  static QString outboxPath();  // empty when there is no data folder

 private:
  bool append(platform::Value line, const QString& summary);
  ShareService service_;
  QString appKey_;
  bool debug_ = false;
};

}  // namespace services
