/*
 * Turns the WeChat and Weibo share clients' replies into log lines: each handler asks a static
 * builder for its line and logs it only when the line is not empty, so the builders alone decide
 * which replies are logged. A received Weibo request is ignored.
 */
#include "mall/ShareReplies.h"

#include "platform/core/Log.h"

namespace {

// An absent record reads "(null)"; any other is written out as its JSON.
QString recordText(const platform::Value& v) {
  return v.isAbsent() ? QStringLiteral("(null)") : QString::fromUtf8(v.toJson());
}

}  // namespace

QString ShareReplies::weChatRequestLine(const services::WeChatRequest& request) {
  // A request that shows no message gets no line.
  if (!request.showsMessage) return QString();
  // The thumbnail's bytes are told by their number, not written out.
  return QStringLiteral("%1\n%2%3%4")
      .arg(request.title, request.description, request.extInfo,
           QStringLiteral("{length = %1}").arg(request.thumbData.size()));
}

QString ShareReplies::weChatResponseLine(const services::WeChatResponse& response) {
  // Only an answer to a sent message with error code 0 gets a line.
  return response.answersSendMessage && response.errCode == 0 ? QStringLiteral("成功") : QString();
}

QString ShareReplies::weiboResponseLine(const services::WeiboResponse& response) {
  // The token itself is never logged.
  if (response.accessToken.isEmpty() || !response.answersSendMessage) return QString();
  // The line carries the status code, the reply's user-info record and the request's.
  return QStringLiteral("新浪微博发送消息:%1")
      .arg(QStringLiteral("响应状态: %1\n响应UserInfo数据: %2\n原请求UserInfo数据: %3")
               .arg(QString::number(response.statusCode), recordText(response.userInfo),
                    recordText(response.requestUserInfo)));
}

void ShareReplies::onWeChatRequest(const services::WeChatRequest& request) {
  const QString line = weChatRequestLine(request);
  if (!line.isEmpty()) platform::log(line);
}

void ShareReplies::onWeChatResponse(const services::WeChatResponse& response) {
  const QString line = weChatResponseLine(response);
  if (!line.isEmpty()) platform::log(line);
}

void ShareReplies::didReceiveWeiboRequest(const services::WeiboRequest&) {}

void ShareReplies::didReceiveWeiboResponse(const services::WeiboResponse& response) {
  const QString line = weiboResponseLine(response);
  if (!line.isEmpty()) platform::log(line);
}
