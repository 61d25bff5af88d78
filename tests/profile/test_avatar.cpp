// The avatar change: the source sheet, the upload of the picked picture
// (name, type, bytes encoded once), the path taken only when it is a plain
// relative path, the avatar stored and announced only after an accepted PUT,
// the overlay, and one upload at a time.
#include "ProfileFixture.h"

#include "platform/ui/AlertController.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "profile/UserViewController.h"
#include "session/ToolUtils.h"

#include <QFile>
#include <QRegularExpression>

using namespace profile_test;

namespace {

class AvatarTest : public ProfileTest {
 protected:
  // The chooser hook stands in for the system picker: it counts each opening, then cancels or
  // hands back the 64×48 picture depending on cancel.
  void SetUp() override {
    ProfileTest::SetUp();
    picture = QImage(64, 48, QImage::Format_RGB32);
    picture.fill(QColor(200, 120, 40));
    ui::ImagePicker::setChooserForTesting([this](ui::ImagePicker& picker) {
      ++pickers;
      if (cancel)
        picker.cancel();
      else
        picker.pickImage(picture);
    });
    // Registered before the screen opens, so any request the screen makes to this path gets an
    // empty map for the rest of the test.
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
    centre = open(std::make_shared<UserViewController>());
  }
  void TearDown() override {
    // Clearing the hook keeps it from outliving this fixture's picture and counters.
    ui::ImagePicker::setChooserForTesting({});
    ProfileTest::TearDown();
  }
  // Taps the avatar row and chooses the photo library.
  void pickFromLibrary() {
    ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kPicture)));
    ASSERT_TRUE(screen.chooseInAlert("从手机相册上传"));
    screen.settle();
  }
  // Null when no upload has been sent; otherwise the most recent one.
  const FakeHttp::Request* upload() { return screen.http().findLast("POST", "/kemoraapi/v1/files/upload"); }

  QImage picture;
  bool cancel = false;
  int pickers = 0;
  std::shared_ptr<UserViewController> centre;
};

TEST_F(AvatarTest, CancellingChangesNothing) {
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kPicture)));
  auto sheet = screen.alert();
  ASSERT_TRUE(sheet);
  EXPECT_EQ(sheet->buttonTitles(), (QStringList{"拍照", "从手机相册上传", "取消"}));
  // Cancelling the sheet must not open the picker; the count of 1 further down comes only from the
  // library pick, which cancel then stops.
  ASSERT_TRUE(screen.chooseInAlert("取消"));
  cancel = true;
  pickFromLibrary();
  EXPECT_EQ(pickers, 1);
  // No camera here: the student is told so.
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kPicture)));
  ASSERT_TRUE(screen.chooseInAlert("拍照"));
  EXPECT_EQ(hintOn(*centre), "没有可用的相机，请从手机相册上传");
  EXPECT_FALSE(centre->blackView());
  EXPECT_EQ(screen.http().count("POST", "/files/upload"), 0);
}

TEST_F(AvatarTest, ThePictureGoesUpOnceEncodedUnderItsNameAndType) {
  pickFromLibrary();
  const auto* post = upload();
  ASSERT_TRUE(post);
  ASSERT_EQ(post->multipart.size(), 1);
  const auto& part = post->multipart.front();
  EXPECT_EQ(part.name, "file");
  // The file name is fourteen digits followed by ".png".
  EXPECT_TRUE(QRegularExpression("^\\d{14}\\.png$").match(part.fileName).hasMatch()) << part.fileName;
  EXPECT_EQ(part.contentType, "image/png");
  const QImage sent = ui::ImageCodec::imageWithData(part.data);
  EXPECT_EQ(sent.size(), picture.size());
  // The bytes are JPEG, starting with the FF D8 marker, even though the part is named and typed as
  // PNG.
  EXPECT_TRUE(part.data.startsWith("\xFF\xD8")) << "JPEG bytes";
  // The pixel's red channel must stay within 12 of the original 200, which rules out a very low
  // encoding quality.
  EXPECT_LT(qAbs(QColor(sent.pixel(10, 10)).red() - 200), 12) << "a sane quality, not a smudge";
  QFile kept(ui::ImageCodec::documentsFolder() + "/image.png");
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  // The file kept in the documents folder holds exactly the uploaded bytes, so the picture was
  // encoded a single time.
  EXPECT_EQ(kept.readAll(), part.data) << "encoded once";
  EXPECT_EQ(post->header("Authorization"), "Token tok-1");
  EXPECT_TRUE(centre->blackView());
  EXPECT_EQ(hintOn(*centre), "正在上传图片中...");
}

TEST_F(AvatarTest, TheAvatarIsStoredAndAnnouncedOnlyAfterAnAcceptedPut) {
  pickFromLibrary();
  // The upload answers with a plain-text path ending in a newline; the PUT below carries that path
  // without the newline.
  ASSERT_TRUE(screen.http().respond("POST", "/files/upload", FakeHttp::Reply::text("avatars/2025/101.jpg\n", "text/plain")));
  const auto* put = screen.http().findLast("PUT", "/users/101");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->jsonBody, Value(Value::Map{{"avatar", "avatars/2025/101.jpg"}}));
  EXPECT_TRUE(user().avatar().isNothing()) << "not before the PUT is answered";
  EXPECT_TRUE(centre->blackView());

  // A reply with a non-zero code shows its msg as the hint, keeps the old avatar and removes the
  // overlay.
  ASSERT_TRUE(screen.http().respond("PUT", "/users/101", FakeHttp::Reply::json({{"code", 2}, {"msg", "头像不合规"}})));
  EXPECT_EQ(hintOn(*centre), "头像不合规");
  EXPECT_TRUE(user().avatar().isNothing());
  EXPECT_FALSE(centre->blackView());

  pickFromLibrary();
  ASSERT_TRUE(screen.http().respond("POST", "/files/upload", FakeHttp::Reply::text("avatars/2025/101.jpg", "text/plain")));
  ASSERT_TRUE(screen.http().respond("PUT", "/users/101", FakeHttp::Reply::json({{"code", 0}})));
  EXPECT_EQ(user().avatar(), Value("avatars/2025/101.jpg"));
  EXPECT_EQ(hintOn(*centre), "头像上传成功");
  // The row shows the image server address, then the stored path, then ".s".
  EXPECT_EQ(centre->pictureImage()->imageUrl(), ToolUtils::imageServerAddress() + "avatars/2025/101.jpg.s");
  EXPECT_FALSE(centre->blackView());
}

TEST_F(AvatarTest, OnlyAPlainRelativePathIsTaken) {
  const struct {
    const char* body;
    bool taken;
  } cases[] = {{"a/b_c-1.jpg", true},
               {"http://evil.example/x.jpg", false},
               {"/etc/passwd", false},
               {"a/../b.jpg", false},
               {"a//b.jpg", false},
               {"{\"code\":1}", false},
               {"<html>error</html>", false},
               {"a b.jpg", false},
               {"a.jpg?x=1", false},
               {"", false}};
  // Only a path of plain segments passes: a scheme, a leading slash, "..", an empty segment, a
  // space, a query, a JSON or HTML body, or an empty body is refused.
  for (const auto& c : cases) EXPECT_EQ(UserViewController::isPlainRelativePath(c.body), c.taken) << c.body;

  pickFromLibrary();
  // An HTML error page fails the path check, so no PUT is sent; the student gets the failure hint
  // and the overlay goes away.
  ASSERT_TRUE(screen.http().respond("POST", "/files/upload", FakeHttp::Reply::text("<html>502</html>", "text/html")));
  EXPECT_EQ(screen.http().count("PUT", "/users/"), 0);
  EXPECT_EQ(hintOn(*centre), "头像上传失败，请稍后再试");
  EXPECT_FALSE(centre->blackView());
}

TEST_F(AvatarTest, OneUploadAtATimeEvenWhenTheOverlayIsTappedAway) {
  pickFromLibrary();
  // Tapping the overlay removes it, but the upload keeps running, so the row must not open a
  // second sheet and the picker count stays at 1.
  ASSERT_TRUE(screen.tap(centre->blackView()));
  EXPECT_FALSE(centre->blackView());
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kPicture)));
  EXPECT_FALSE(screen.alert()) << "no second pick while the first uploads";
  EXPECT_EQ(pickers, 1);
  // The upload's end removes nothing more and frees the row.
  ASSERT_TRUE(screen.http().respond("POST", "/files/upload", FakeHttp::Reply::withStatus(500)));
  // Even a failed upload clears the uploading flag, which is what lets the row open the sheet
  // again.
  EXPECT_FALSE(centre->isUploading());
  ASSERT_TRUE(screen.tap(centre->rowButton(UserViewController::kPicture)));
  EXPECT_TRUE(screen.alert());
}

TEST_F(AvatarTest, AForbiddenUploadSignsOut) {
  pickFromLibrary();
  // A 403 on the upload clears the stored token, signing the student out, and removes the overlay.
  ASSERT_TRUE(screen.http().respond("POST", "/files/upload", FakeHttp::Reply::withStatus(403)));
  EXPECT_TRUE(user().token().isNothing());
  EXPECT_FALSE(centre->blackView());
}

}  // namespace
