#pragma once
// Share clients of the QQ, WeChat and Weibo services: register the
// application, say whether the service's application is installed, send a
// web-page (news) message to a friend, to QQ zone or to the WeChat Moments
// timeline, and a Weibo post with text and a picture. The screens do not look
// at send results, but each call says whether the share was handed over.
#include "platform/core/Value.h"

#include <QByteArray>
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

// A Weibo post as the Weibo library takes it: the message (text and
// picture), the authorisation request that goes with it (the page Weibo
// returns to, the scope asked for), the access token of an earlier
// authorisation (empty when there was none) and a record of the sender's own
// that the reply hands back.
struct WeiboAuthorizeRequest {
  QString redirectURI;
  QString scope;
};
struct WeiboPostRequest {
  QString text;
  QImage image;
  WeiboAuthorizeRequest authorize;
  QString accessToken;
  platform::Value userInfo;
};

// What the share applications send back to the application after a share,
// and the handlers a sharing screen offers for them. Nothing routes such
// replies here (no share application answers this program): the handlers
// stand ready for a client that does.
struct WeChatRequest {
  bool showsMessage = false;  // a request to show a message of the application
  QString title;
  QString description;
  QString extInfo;      // the media object's extra info
  QByteArray thumbData;
};
struct WeChatResponse {
  bool answersSendMessage = false;  // the answer to a send-message request
  int errCode = 0;                  // 0: sent
};
struct WeiboRequest {};
struct WeiboResponse {
  bool answersSendMessage = false;
  int statusCode = 0;
  QString accessToken;              // of the response's authorisation part; empty when none
  platform::Value userInfo;         // the response's own record
  platform::Value requestUserInfo;  // the record the request carried
};

class WeChatReplyHandler {
 public:
  virtual ~WeChatReplyHandler() = default;
  virtual void onWeChatRequest(const WeChatRequest& request) = 0;
  virtual void onWeChatResponse(const WeChatResponse& response) = 0;
};
class WeiboReplyHandler {
 public:
  virtual ~WeiboReplyHandler() = default;
  virtual void didReceiveWeiboRequest(const WeiboRequest& request) = 0;
  virtual void didReceiveWeiboResponse(const WeiboResponse& response) = 0;
};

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
  virtual bool sendWeiboPost(const WeiboPostRequest& request) = 0;
};

}  // namespace services
