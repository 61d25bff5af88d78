// What the stand-in stores of a student's words: the profile's texts keep
// their lengths and hold no NUL character, and an avatar is a picture the
// student uploaded. Refusals come the way the profile editors show them: a
// 200 reply with "code" 1 and a "msg".
#include "StandinHarness.h"

using namespace standin_test;

namespace {

class StoredText : public DemoSignedIn {
 protected:
  // Uploads a small PNG named `name` as `who`.
  HttpResult sendPicture(const QString& who, const QByteArray& name = "a.png") {
    const QByteArray boundary = "kemora-test-boundary";
    const QByteArray png = QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, 'p');
    const QByteArray body = "--" + boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + name +
                            "\"\r\nContent-Type: image/png\r\n\r\n" + png + "\r\n--" + boundary + "--\r\n";
    return h.send("POST", h.api("/files/upload"), body, who, {{"Content-Type", "multipart/form-data; boundary=" + boundary}});
  }
  // Uploads a small PNG as `who` and gives the path the upload answers.
  QString upload(const QString& who) {
    const HttpResult r = sendPicture(who);
    EXPECT_EQ(r.status, 200) << r.body.toStdString();
    return QString::fromUtf8(r.body);
  }
  QJsonObject put(const QJsonObject& body, const QString& who) {
    const HttpResult r = h.putJson(h.api("/users/" + uid), body, who);
    EXPECT_EQ(r.status, 200) << r.body.left(300).toStdString();
    return r.object();
  }
  QJsonObject profile() { return h.get(h.api("/users/" + uid), token).object(); }
};

TEST_F(StoredText, ProfileTextsWithANulCharacterAreRefusedAsTheEditorsShowIt) {
  const QJsonObject before = profile();
  const QString nul = QStringLiteral("小") + QChar(u'\0') + QStringLiteral("明");
  for (const char* key : {"realname", "signature", "school", "city", "province", "birthdate"}) {
    const QJsonObject answer = put(QJsonObject{{key, nul}}, token);
    EXPECT_EQ(answer.value("code").toInt(), 1) << key;
    EXPECT_FALSE(answer.value("msg").toString().isEmpty()) << key;
    EXPECT_EQ(profile().value(key), before.value(key)) << key;
  }
  // Over-long texts are refused the same way (one character over each limit).
  for (const auto& [key, most] : {std::pair{"realname", 16}, std::pair{"signature", 60}, std::pair{"school", 60}}) {
    const QJsonObject answer = put(QJsonObject{{key, QString(most + 1, QChar(u'字'))}}, token);
    EXPECT_EQ(answer.value("code").toInt(), 1) << key;
    EXPECT_FALSE(answer.value("msg").toString().isEmpty()) << key;
    EXPECT_EQ(put(QJsonObject{{key, QString(most, QChar(u'字'))}}, token).value("code").toInt(-1), 0) << key;
  }
}

// Lengths count what a student sees as one character: a name of 16 and a
// signature of 60 joined emoji (the stand-in's own limits, above the
// editors' 10 and 30) are kept whole; one more is refused.
TEST_F(StoredText, LimitsCountEmojiSequencesAsOneCharacterEach) {
  const QString family = QString::fromUtf8("👨‍👩‍👧");  // 8 UTF-16 units, 5 code points
  for (const auto& [key, most] : {std::pair{"realname", 16}, std::pair{"signature", 60}}) {
    EXPECT_EQ(put(QJsonObject{{key, family.repeated(most)}}, token).value("code").toInt(-1), 0) << key;
    EXPECT_EQ(profile().value(key).toString(), family.repeated(most)) << key;
    EXPECT_EQ(put(QJsonObject{{key, family.repeated(most + 1)}}, token).value("code").toInt(), 1) << key;
  }
}

TEST_F(StoredText, AnAvatarIsOnlyAPictureTheStudentUploaded) {
  const QString sample = profile().value("avatar").toString();
  // Another student's upload, an invented path, an address elsewhere: refused.
  const HttpResult other = h.postJson(h.api("/auth"), Harness::signedBody("l", "13800000001", md5("123456")));
  const QString otherToken = other.object().value("token").toString();
  ASSERT_FALSE(otherToken.isEmpty()) << other.body.toStdString();
  const QString theirs = upload(otherToken);
  ASSERT_TRUE(theirs.startsWith("uploads/")) << theirs.toStdString();
  for (const QString& path : {theirs, QString("uploads/%1/999.png").arg(uid), QString("http://example.com/a.png"),
                              QString("../../etc/passwd"), QString("")}) {
    const QJsonObject answer = put(QJsonObject{{"avatar", path}}, token);
    EXPECT_EQ(answer.value("code").toInt(), 1) << path.toStdString();
    EXPECT_EQ(answer.value("msg").toString(), "头像地址无效") << path.toStdString();
  }
  EXPECT_EQ(profile().value("avatar").toString(), sample);
  // The avatar it has already may be saved again; its own upload is taken.
  EXPECT_EQ(put(QJsonObject{{"avatar", sample}}, token).value("code").toInt(-1), 0);
  const QString mine = upload(token);
  EXPECT_EQ(put(QJsonObject{{"avatar", mine}}, token).value("code").toInt(-1), 0);
  EXPECT_EQ(profile().value("avatar").toString(), mine);
  EXPECT_EQ(h.get(h.image("/" + mine)).status, 200);
  // The file name is kept with the picture: one holding a NUL character is refused.
  const HttpResult nul = sendPicture(token, QByteArray("a\0b.png", 7));
  EXPECT_EQ(nul.status, 400) << nul.body.toStdString();
  EXPECT_FALSE(nul.object().value("msg").toString().isEmpty());
}

}  // namespace
