#pragma once
// The maker's own contact data, one place for every screen that shows it:
// the about page, the feedback notice of settings, the top-up screen's notice
// and the hint for a doubtful QQ number (binding and top-up alike).
#include <QString>

struct MakerInfo {
  static QString companyName() { return QStringLiteral("知岛课堂教育科技有限公司"); }
  static QString webAddress() { return QStringLiteral("www.zhidao-ketang.example"); }
  static QString weChatAccount() { return QStringLiteral("zhidaoketang"); }
  static QString serviceQQ() { return QStringLiteral("800012345"); }
  static QString rightsNotice() { return QStringLiteral("Copyright © 2014 知岛课堂 版权所有"); }
};
