// Remote pictures: memory first, then the data folder's disk cache, then one
// request however many views ask at once.
#include "FakeHttp.h"
#include "platform/core/Settings.h"
#include "platform/core/TestClock.h"
#include "platform/net/ImageLoader.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Encodes a solid square (4×4 unless told otherwise) as real PNG bytes in memory, so the loader
// has to decode a genuine picture rather than accept any body.
QByteArray pngBytes(QColor color, int size = 4) {
  QImage image(size, size, QImage::Format_ARGB32);
  image.fill(color);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

// Serves those bytes as image/png, the one type a picture reply carries in these tests.
FakeHttp::Reply picture(QColor color) {
  FakeHttp::Reply reply;
  reply.contentType = "image/png";
  reply.body = pngBytes(color);
  return reply;
}

class ImageLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    // The disk cache lives under the data folder, so pointing it at a fresh temporary directory
    // makes every test start with an empty disk cache; TearDown restores the previous folder.
    savedDataDir = platform::Settings::current().dataDir;
    platform::Settings::current().dataDir = dir.path();
    // The loader is one shared instance for the whole process, so state left by an earlier test is
    // cleared before this one runs.
    loader.reset();
  }
  void TearDown() override {
    loader.reset();
    FakeHttp::uninstall();
    platform::Settings::current().dataDir = savedDataDir;
  }
  // Answers are delivered on the loop, so the callback can only have run once the test clock's
  // pending work has been drained; the expectation names the URL when it did not.
  QImage loadNow(const QString& url) {
    QImage result;
    bool called = false;
    loader.load(url, [&](const QImage& image) {
      result = image;
      called = true;
    });
    clock.runPending();
    EXPECT_TRUE(called) << url.toStdString();
    return result;
  }

  QTemporaryDir dir;
  QString savedDataDir;
  platform::TestClock clock;
  std::shared_ptr<FakeHttp> http = FakeHttp::install();
  net::ImageLoader& loader = net::ImageLoader::shared();
  const QString url = "http://127.0.0.1:8000/upload/avatar/7.jpg";
};

TEST_F(ImageLoaderTest, FetchesOnceThenServesFromMemoryThenFromDisk) {
  http->on("GET", url).reply(picture(Qt::red));

  const QImage first = loadNow(url);
  ASSERT_FALSE(first.isNull());
  EXPECT_EQ(first.pixelColor(0, 0), QColor(Qt::red));
  // The loader asks for no particular content type, and an empty accepted list lets any type
  // through on a 2xx reply.
  EXPECT_TRUE(http->last().acceptedContentTypes.isEmpty());
  EXPECT_TRUE(QFile::exists(loader.diskPath(url)));
  EXPECT_TRUE(loader.diskPath(url).startsWith(dir.path() + "/images/"));
  EXPECT_FALSE(loader.cachedImage(url).isNull());

  EXPECT_EQ(loadNow(url).pixelColor(0, 0), QColor(Qt::red));
  // Once the memory copy is dropped, the third load can only be served from the disk file.
  loader.clearMemoryCache();
  EXPECT_TRUE(loader.cachedImage(url).isNull());
  EXPECT_EQ(loadNow(url).pixelColor(0, 0), QColor(Qt::red));
  // One request across three loads shows that neither the memory hit nor the disk hit touched the
  // network.
  EXPECT_EQ(http->count(), 1) << http->describe().toStdString();
}

TEST_F(ImageLoaderTest, AnswersComeOnTheLoopEvenFromMemory) {
  http->on("GET", url).reply(picture(Qt::blue));
  loadNow(url);
  bool called = false;
  loader.load(url, [&](const QImage&) { called = true; });
  // Even a memory hit must not call back inside load itself.
  EXPECT_FALSE(called);
  clock.runPending();
  EXPECT_TRUE(called);
}

TEST_F(ImageLoaderTest, ConcurrentLoadsShareOneRequest) {
  int answers = 0;
  for (int i = 0; i < 3; ++i) {
    loader.load(url, [&](const QImage& image) { answers += image.isNull() ? 0 : 1; });
  }
  // Three loads made before any answer share one request; answering it with respond(0, …) hands
  // the picture to all three callbacks.
  EXPECT_EQ(http->count(), 1);
  http->respond(0, picture(Qt::green));
  EXPECT_EQ(answers, 3);
}

TEST_F(ImageLoaderTest, FailuresAndNonPicturesAnswerANullImageAndAreNotCached) {
  const struct {
    const char* name;
    FakeHttp::Reply reply;
  } cases[] = {
      {"404", FakeHttp::Reply::withStatus(404, "<html>missing</html>")},
      {"not a picture", FakeHttp::Reply::text("<html>oops</html>", "text/html")},
      {"timed out", FakeHttp::Reply::timedOut()},
  };
  for (const auto& c : cases) {
    http->reset();
    http->on("GET", url).reply(c.reply);
    EXPECT_TRUE(loadNow(url).isNull()) << c.name;
    // A failed or non-picture answer must leave no file behind, or a later load would serve it
    // from disk.
    EXPECT_FALSE(QFile::exists(loader.diskPath(url))) << c.name;
  }
  // An empty URL and a relative path also get a null image, and still through the callback.
  EXPECT_TRUE(loadNow("").isNull());
  EXPECT_TRUE(loadNow("upload/relative.jpg").isNull());
}

TEST_F(ImageLoaderTest, NoCallbackForAnOwnerThatIsGone) {
  auto view = std::make_shared<int>(0);
  bool called = false;
  loader.load(url, [&](const QImage&) { called = true; }, view);
  // The owner is released before the answer arrives, so its callback is skipped while the picture
  // is still cached.
  view.reset();
  http->respond(0, picture(Qt::red));
  EXPECT_FALSE(called);
  EXPECT_FALSE(loader.cachedImage(url).isNull()) << "the picture is still worth keeping";
}

}  // namespace
