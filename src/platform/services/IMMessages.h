#pragma once
// The errors that both messaging clients report, in the same words.
#include <QString>

namespace services::im_detail {

inline const QString kNotRegistered = QStringLiteral("即时通讯服务尚未注册");
inline const QString kNotLoggedIn = QStringLiteral("尚未登录即时通讯");
inline const QString kNoAccount = QStringLiteral("账号不能为空");
inline const QString kBadToken = QStringLiteral("登录令牌无效");
inline const QString kLoginCancelled = QStringLiteral("登录已取消");
inline const QString kEmptyText = QStringLiteral("消息内容不能为空");

// Why a login with these arguments cannot start; empty when it can. The
// automatic login starts only when this is empty too, silently otherwise.
inline QString loginArgumentError(const QString& appKey, const QString& account, const QString& token) {
  if (appKey.isEmpty()) return kNotRegistered;
  if (account.trimmed().isEmpty()) return kNoAccount;
  if (token.isEmpty()) return kBadToken;
  return {};
}

}  // namespace services::im_detail
