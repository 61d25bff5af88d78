#pragma once
// The answer a stand-in handler gives: status, content type, body, headers.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace standin {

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
