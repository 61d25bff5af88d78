#pragma once
// The reply handlers of a page that shares through the WeChat and Weibo
// clients: what the share applications send back after a share. They only
// log: a shown WeChat message, a WeChat send that went through, and a Weibo
// send answered with an authorisation. The page keeps no token; the
// application delegate alone keeps Weibo's.
//
//   class ExchangeSuccessViewController : public BaseViewController, public ShareReplies { ... };
#include <QString>

#include "platform/services/ShareClient.h"

class ShareReplies : public services::WeChatReplyHandler, public services::WeiboReplyHandler {
 public:
  void onWeChatRequest(const services::WeChatRequest& request) override;
  void onWeChatResponse(const services::WeChatResponse& response) override;
  void didReceiveWeiboRequest(const services::WeiboRequest& request) override;
  void didReceiveWeiboResponse(const services::WeiboResponse& response) override;

  // The log lines themselves; empty when the reply calls for none.
  static QString weChatRequestLine(const services::WeChatRequest& request);
  static QString weChatResponseLine(const services::WeChatResponse& response);
  static QString weiboResponseLine(const services::WeiboResponse& response);
};
