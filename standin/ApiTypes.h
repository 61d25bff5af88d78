#pragma once
// One request as the stand-in's handlers see it, and the reply they give.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

namespace standin {

struct Request {
  QString method;                      // "GET", "POST", "PUT", "DELETE"
  QString path;                        // decoded, without a trailing "/"
  QUrlQuery query;
  QMap<QByteArray, QByteArray> headers;  // names in lower case
  QByteArray body;
  QStringList args;                    // the path segments a route's "*" matched
  QString token;                       // the session token, once checked
  qint64 uid = 0;                      // its student, once checked

  QString queryValue(const QString& key) const { return query.queryItemValue(key, QUrl::FullyDecoded); }
  bool hasQuery(const QString& key) const { return query.hasQueryItem(key); }
  QByteArray header(const QByteArray& lowerName) const { return headers.value(lowerName); }
};

struct Reply {
  int status = 200;
  QByteArray contentType = "application/json";
  QByteArray body;
  QList<QPair<QByteArray, QByteArray>> headers;

  static Reply json(const QJsonObject& o, int status = 200) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(o).toJson(QJsonDocument::Compact);
    return r;
  }
  static Reply json(const QJsonArray& a, int status = 200) {
    Reply r;
    r.status = status;
    r.body = QJsonDocument(a).toJson(QJsonDocument::Compact);
    return r;
  }
  // A success body: "code" 0 and "msg" beside the given fields.
  static Reply ok(QJsonObject o = {}, const QString& msg = "ok") {
    o.insert("code", 0);
    if (!o.contains("msg")) o.insert("msg", msg);
    return json(o);
  }
  // A refusal: "code", "msg" (shown to the student, Chinese) and "detail".
  static Reply error(int status, int code, const QString& msg, const QString& detail) {
    return json(QJsonObject{{"code", code}, {"msg", msg}, {"detail", detail}}, status);
  }
};

}  // namespace standin
