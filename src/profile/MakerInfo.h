#pragma once
// The maker's own contact data, shown on the about page, in the feedback
// notice of settings and in the hint for a doubtful QQ number.
#include <QString>

struct MakerInfo {
  static QString companyName() { return QStringLiteral("知岛课堂教育科技有限公司"); }
  static QString webAddress() { return QStringLiteral("www.zhidao-ketang.example"); }
  static QString weChatAccount() { return QStringLiteral("zhidaoketang"); }
  static QString serviceQQ() { return QStringLiteral("800012345"); }
  static QString rightsNotice() { return QStringLiteral("Copyright © 2014 知岛课堂 版权所有"); }
};
