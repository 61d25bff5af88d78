#pragma once
// Instant messaging: the messaging service the application reaches through
// its messaging client (HttpIMClient), at "/im/..." beside the API.
//
// One world shared by every student: the accounts are the API's students
// ("kmim" + uid; nickname, avatar and gender are read from the profile each
// time, so they follow its changes), friendships are symmetric and made by an
// accepted request, blacklists are one-way (a listed sender's messages and
// requests are kept from the student, the sender is not told), notifications
// belong to their recipient, and each pair of students has one conversation
// with an unread count on each side.
//
// A client logs in with the account and the token that sign-in hands out
// under "im", and gets a session of its own ("Authorization: IM <session>").
// Sign-in and a password reset hand out a new token; they, and the API's
// sign-out, end the student's sessions; a session unused for kIdleMs ends.
// A logout of a session that has ended (the client logs out after the API's
// sign-out) is answered as a logout.
// Every other route takes the student from that session, never from the
// request. Clients learn of changes by polling "/im/sync" with the revision
// they hold: each student's revision goes up with every change that student
// can see, and an unchanged revision is answered with a few bytes.
#include "Area.h"
#include "World.h"

namespace standin {

inline const QString kImBase = QStringLiteral("/im");

class ImArea : public Area {
 public:
  using Area::Area;
  QStringList tables() const override;
  void seed() override;
  void addRoutes(Routes& routes) override;

  static constexpr int kHistory = 30;         // messages of a conversation handed out at once
  static constexpr int kSessions = 100;       // recent conversations in a snapshot
  static constexpr int kNotifications = 50;   // latest notifications in a snapshot
  static constexpr int kNewMessages = 200;    // messages of one poll
  static constexpr int kMaxText = 2000;       // characters of a message
  static constexpr int kMaxPostscript = 100;  // characters of a request's message
  // A session unused this long is over; the client logs in again with the
  // messaging token it holds, if that is still the student's.
  static constexpr qint64 kIdleMs = 30 * 60 * 1000;
  // How long an ended session is known as one (for the client's logout of
  // it); after that it is refused as unknown.
  static constexpr qint64 kEndedKeptMs = 24 * 60 * 60 * 1000;

  // Ends every messaging session of the student (the API's sign-out, a
  // password reset, a sign-in elsewhere).
  static void endSessionsOf(World& w, qint64 uid);

  static QString accountOf(qint64 uid) { return "kmim" + QString::number(uid); }
  // The uid of "kmim" + digits; 0 for anything else.
  static qint64 uidOf(const QString& account);
  // The service's gender number (0 girl, 1 boy, 2 not given) of a profile's
  // "gender" (0 boy, 1 girl, anything else neither).
  static int imGender(const QJsonValue& profileGender);

 private:
  using Handler = Reply (ImArea::*)(const Request&);
  Routes::Handler signedIn(Handler h);
  // Ends the sessions of im_logins that `where` (with `args`) picks, noting
  // them as ended for a while (kEndedKeptMs).
  static void endLogins(World& w, const QString& where, const QVariantList& args);

  Reply login(const Request& r);
  Reply logout(const Request& r);
  Reply sync(const Request& r);
  Reply users(const Request& r);
  Reply send(const Request& r);
  Reply markRead(const Request& r);
  Reply requestFriend(const Request& r);
  Reply acceptFriend(const Request& r);
  Reply rejectFriend(const Request& r);
  Reply deleteFriend(const Request& r);
  Reply addToBlacklist(const Request& r);
  Reply removeFromBlacklist(const Request& r);
  Reply readNotifications(const Request& r);
  Reply handleNotification(const Request& r);

  // The other student of an operation: "kmim" + the uid of a student; gives
  // the refusal otherwise.
  std::optional<Reply> peerOf(const QString& account, qint64* uid);
  Reply answerRequest(const Request& r, bool accept);
  void bump(qint64 uid);
  qint64 revision(qint64 uid);
  bool isFriend(qint64 uid, qint64 other);
  bool blocks(qint64 uid, qint64 other);  // uid has other on its blacklist
  qint64 addMessage(qint64 from, qint64 to, const QString& text, qint64 atMs);
  void addNotification(qint64 to, qint64 from, int operation, const QString& postscript);
  QJsonObject userJson(qint64 uid);
  static QJsonObject userJson(qint64 uid, const QJsonObject& profile);
  QJsonObject snapshot(qint64 uid, qint64 after, bool withHistory);
};

}  // namespace standin
