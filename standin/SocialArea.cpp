#include "SocialArea.h"

#include <QJsonDocument>

namespace standin {

namespace {
constexpr int kMessagesPage = 30;
}

QStringList SocialArea::tables() const {
  return {
      // One row per message; "body" holds the fields as served beside id,
      // mtime and status.
      "CREATE TABLE IF NOT EXISTS social_messages (id INTEGER PRIMARY KEY, uid INTEGER NOT NULL, "
      "mtime TEXT NOT NULL, status INTEGER NOT NULL DEFAULT 0, body TEXT NOT NULL)",
      "CREATE INDEX IF NOT EXISTS social_messages_by_student ON social_messages (uid, mtime DESC, id DESC)",
      "CREATE INDEX IF NOT EXISTS social_messages_unread ON social_messages (uid, status)",
  };
}

void SocialArea::addRoutes(Routes& routes) {
  routes.add("GET", kApiBase + "/users/messages", Routes::Access::Student, [this](const Request& r) { return messages(r); });
}

// A new student finds the welcome notices of the sample content, dated as
// the content says (minutes before the account was made).
void SocialArea::studentCreated(qint64 uid) {
  const QDateTime created = w.now();
  qint64 id = w.value("SELECT MAX(id) FROM social_messages", {}).toLongLong();
  if (id < 300) id = 300;
  for (const QJsonValue& v : w.content().messages) {
    QJsonObject m = v.toObject();
    const int minutesAgo = m.take("minutesAgo").toInt();
    if (!m.contains("etime")) m.insert("etime", "");
    w.exec("INSERT INTO social_messages (id, uid, mtime, status, body) VALUES (?, ?, ?, 0, ?)",
           {++id, uid, util::timeText(created.addSecs(-60LL * minutesAgo)),
            QString::fromUtf8(QJsonDocument(m).toJson(QJsonDocument::Compact))});
  }
}

int SocialArea::unreadMessages(World& w, qint64 uid) {
  return w.value("SELECT COUNT(*) FROM social_messages WHERE uid = ? AND status = 0", {uid}, 0).toInt();
}

Reply SocialArea::messages(const Request& r) {
  QSqlQuery q = w.exec("SELECT id, mtime, status, body FROM social_messages WHERE uid = ? "
                       "ORDER BY mtime DESC, id DESC LIMIT ?",
                       {r.uid, kMessagesPage});
  QJsonArray out;
  while (q.next()) {
    QJsonObject m = QJsonDocument::fromJson(q.value(3).toString().toUtf8()).object();
    m.insert("id", q.value(0).toLongLong());
    m.insert("mtime", q.value(1).toString());
    m.insert("status", q.value(2).toInt());
    out.append(m);
  }
  return Reply::json(out);
}

}  // namespace standin
