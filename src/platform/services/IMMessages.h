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

}  // namespace services::im_detail
