#pragma once
// Share clients of the QQ, WeChat and Weibo services: register the
// application, say whether the service's application is installed, send a
// web-page (news) message to a friend, to QQ zone or to the WeChat Moments
// timeline, and a Weibo post with text and a picture. The screens do not look
// at send results, but each call says whether the share was handed over.
#include <QImage>
#include <QString>
#include <memory>

namespace services {

enum class ShareService { QQ, WeChat, Weibo };
enum class ShareScene {
  Chat,      // a friend (QQ friend, WeChat chat)
  Timeline,  // WeChat Moments
  Zone       // QQ zone
};

QString shareServiceName(ShareService service);  // "qq", "wechat", "weibo"
QString shareSceneName(ShareScene scene);        // "chat", "timeline", "zone"

class ShareClient {
 public:
  virtual ~ShareClient() = default;

  // The process's client of each service (local ones unless a test installed its own).
  static ShareClient& shared(ShareService service);
  static ShareClient& qq() { return shared(ShareService::QQ); }
  static ShareClient& wechat() { return shared(ShareService::WeChat); }
  static ShareClient& weibo() { return shared(ShareService::Weibo); }
  static void setShared(ShareService service, std::shared_ptr<ShareClient> client);  // nullptr: a fresh local one

  virtual ShareService service() const = 0;
  virtual bool registerApp(const QString& appKey) = 0;  // the key is never logged
  virtual bool isRegistered() const = 0;
  virtual bool isInstalled() const = 0;
  // The service library's debug logging (the Weibo client's switch).
  virtual void setDebugMode(bool on) = 0;
  virtual bool debugMode() const = 0;

  // A web-page message. QQ takes Chat or Zone, WeChat Chat or Timeline;
  // another scene is refused (false).
  virtual bool sendWebPage(const QString& title, const QString& description, const QImage& thumbnail,
                           const QString& link, ShareScene scene) = 0;
  // A post with text and a picture (Weibo only; the others refuse it).
  virtual bool sendWeiboPost(const QString& text, const QImage& image) = 0;
};

}  // namespace services
