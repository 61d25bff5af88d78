#pragma once
// One request as the stand-in's handlers see it.
#include <QByteArray>
#include <QMap>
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

}  // namespace standin
