// The image picker (no camera on the desktop; a picked file delivers a
// "public.image" with the original picture), the pasteboard, and image bytes:
// JPEG at a quality, pictures from bytes and files, the documents folder.
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/ui/ImageCodec.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Pasteboard.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ui::ImageCodec;
using ui::ImagePicker;

namespace {

// Red runs 0 to 252 across, green 0 to 235 down, blue is x*y mod 256, so pixels differ by place;
// at (10, 10) the colour is (40, 50, 100), which lets a test check content as well as size.
QImage sample() {
  QImage img(64, 48, QImage::Format_RGB32);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) img.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
  return img;
}

// The avatar screen's side of the picker.
class AvatarScreen : public ui::ImagePickerDelegate {
 public:
  // Each media the picker delivers, in order; the tests expect at most one.
  std::vector<ui::PickedMedia> picked;
  int cancelled = 0;
  // Set only by the dismissal's completion, so it shows when that completion has run.
  bool dismissedAndUploaded = false;
  void imagePickerDidFinishPicking(ImagePicker& picker, const ui::PickedMedia& media) override {
    picked.push_back(media);
    // The completion does not run within the pick itself: the test sees it only after the clock
    // moves on by 0.5.
    picker.dismiss(true, [this] { dismissedAndUploaded = true; });
  }
  void imagePickerDidCancel(ImagePicker& picker) override {
    ++cancelled;
    // Counts first, then keeps the base class's handling of a cancel.
    ImagePickerDelegate::imagePickerDidCancel(picker);
  }
};

class PickerTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  QTemporaryDir dir;
  std::shared_ptr<AvatarScreen> screen = std::make_shared<AvatarScreen>();
  QString answer;  // what the stand-in dialog picks ("" cancels)
  void SetUp() override {
    // Replaces the real dialog: with `answer` empty the picker is cancelled, otherwise it is
    // handed that file as if the user chose it.
    ImagePicker::setChooserForTesting([this](ImagePicker& p) {
      if (answer.isEmpty()) p.cancel();
      else p.pickFile(answer);
    });
  }
  // The chooser captures `this`, so it is cleared before the fixture goes away.
  void TearDown() override { ImagePicker::setChooserForTesting({}); }
  // The caller may drop the returned pointer; the picker is kept alive while presented.
  std::shared_ptr<ImagePicker> presentLibrary() {
    auto picker = ImagePicker::create();
    picker->setSourceType(ImagePicker::SourceType::PhotoLibrary);
    picker->setAllowsEditing(true);
    picker->setDelegate(screen);
    picker->present(true);
    return picker;
  }
};

TEST_F(PickerTest, ThereIsNoCameraOnTheDesktop) {
  EXPECT_FALSE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::Camera));
  EXPECT_TRUE(ImagePicker::isSourceTypeAvailable(ImagePicker::SourceType::PhotoLibrary));
  auto picker = ImagePicker::create();
  picker->setSourceType(ImagePicker::SourceType::Camera);
  picker->setDelegate(screen);
  picker->present(true);
  // Running what the presentation queued is what reaches the delegate: with no camera it gets
  // exactly one cancel.
  clock.runPending();
  EXPECT_EQ(screen->cancelled, 1);
  EXPECT_FALSE(picker->isPresented());
}

TEST_F(PickerTest, APickedPictureArrivesAsAnImageAndTheDismissalCompletesLater) {
  answer = dir.filePath("photo.png");
  ASSERT_TRUE(sample().save(answer));
  std::weak_ptr<ImagePicker> weak = presentLibrary();  // the presentation keeps it
  clock.runPending();
  ASSERT_EQ(screen->picked.size(), 1u);
  EXPECT_EQ(screen->picked[0].mediaType, "public.image");
  EXPECT_EQ(screen->picked[0].originalImage.size(), QSize(64, 48));
  EXPECT_EQ(screen->picked[0].originalImage.pixel(10, 10), sample().pixel(10, 10));
  EXPECT_FALSE(screen->dismissedAndUploaded);
  // Half a second on the test clock is enough for the dismissal to finish and call its completion.
  clock.advance(0.5);
  EXPECT_TRUE(screen->dismissedAndUploaded);
  EXPECT_TRUE(weak.expired());  // nothing keeps a dismissed picker
}

TEST_F(PickerTest, CancellingOrPickingANonPictureChangesNothing) {
  // `answer` is still empty here, so this first presentation cancels.
  presentLibrary();
  clock.runPending();
  answer = dir.filePath("notes.txt");
  QFile f(answer);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("not a picture");
  f.close();
  // A file that is not a picture also ends in a cancel, which makes two in all.
  presentLibrary();
  clock.runPending();
  EXPECT_EQ(screen->cancelled, 2);
  EXPECT_TRUE(screen->picked.empty());
  // No pick happened, so no dismissal completion runs however long the clock advances.
  clock.advance(1.0);
  EXPECT_FALSE(screen->dismissedAndUploaded);
}

TEST(Pasteboard, CopiesTextAndSaysWhenThereIsNone) {
  ASSERT_TRUE(ui::Pasteboard::setString("100234"));
  EXPECT_EQ(ui::Pasteboard::string(), "100234");
  // While unavailable, writing fails and reading gives a null string; the text set before comes
  // back once it is available again.
  ui::Pasteboard::setAvailableForTesting(false);
  EXPECT_FALSE(ui::Pasteboard::isAvailable());
  EXPECT_FALSE(ui::Pasteboard::setString("x"));
  EXPECT_TRUE(ui::Pasteboard::string().isNull());
  ui::Pasteboard::setAvailableForTesting(true);
  EXPECT_EQ(ui::Pasteboard::string(), "100234");
}

TEST(ImageCodec, JpegQualityRoundTripAndTheDocumentsFolder) {
  const QImage img = sample();
  // A quality near zero still yields a JPEG, only a smaller one than quality 1.
  const QByteArray worst = ImageCodec::jpegData(img, 0.00002);
  const QByteArray best = ImageCodec::jpegData(img, 1.0);
  ASSERT_FALSE(worst.isEmpty());
  ASSERT_FALSE(best.isEmpty());
  EXPECT_TRUE(worst.startsWith("\xFF\xD8"));  // a JPEG whatever the file is named
  EXPECT_LT(worst.size(), best.size());
  // A quality above 1 gives the same bytes as 1.0.
  EXPECT_EQ(ImageCodec::jpegData(img, 7.0), best);  // clamped
  EXPECT_TRUE(ImageCodec::jpegData(QImage(), 1.0).isEmpty());
  EXPECT_EQ(ImageCodec::imageWithData(best).size(), img.size());
  EXPECT_TRUE(ImageCodec::imageWithData("<html>error</html>").isNull());

  QTemporaryDir dir;
  auto& settings = platform::Settings::current();
  const QString before = settings.dataDir;
  settings.dataDir = dir.filePath("data");
  EXPECT_EQ(ImageCodec::documentsFolder(), QDir::cleanPath(dir.filePath("data")));
  ASSERT_TRUE(ImageCodec::ensureDocumentsFolder());
  const QString path = ImageCodec::documentsFolder() + "/image.png";
  ASSERT_TRUE(ImageCodec::writeFile(path, worst));
  // Writing to an existing path succeeds and replaces it; reading it back then gives the full 64 x
  // 48 image.
  ASSERT_TRUE(ImageCodec::writeFile(path, best));  // each pick replaces the file
  EXPECT_EQ(ImageCodec::imageWithContentsOfFile(path).size(), img.size());
  EXPECT_TRUE(ImageCodec::imageWithContentsOfFile(dir.filePath("missing.png")).isNull());
  settings.dataDir = before;
}

}  // namespace
