// The pieces nothing calls: the item archive, image scaling, the
// introduction pages and the demonstration screen.
#include "test_launch_shell.h"

#include "platform/core/Settings.h"
#include "shell/FileManager.h"
#include "shell/ImageCompress.h"
#include "shell/TestViewController.h"
#include "shell/WizardViewController.h"

#include <QFile>
#include <QPainter>

namespace {

// The picture names are derived from the answer, so items with different answers differ in every
// field the equality check at the single-item read compares.
ItemObj item(const QString& group, const QString& chapter, const QString& answer) {
  ItemObj i;
  i.setSuperName(group);
  i.setZhangStr(chapter);
  i.setAnswer(answer);
  i.setPicture("p_" + answer);
  i.setPictureResult("r_" + answer);
  return i;
}

class ArchiveTest : public TabShellTest {
 protected:
  FileManager& files = FileManager::shareFileManager();
  // createFolder() runs first so the archive's directory exists. The file is then overwritten with
  // exactly the given bytes, so the reader can be fed contents no writer produces.
  void writeRaw(const QByteArray& bytes) {
    files.createFolder();
    QFile f(files.archivePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
};

// With no file, the list read is empty and the root read is monostate.
TEST_F(ArchiveTest, NothingStoredReadsEmpty) {
  EXPECT_TRUE(files.archivePath().startsWith(platform::Settings::current().dataDir));
  EXPECT_TRUE(files.archivePath().endsWith("/Documents/Achiver/itemObj.achiver"));
  EXPECT_TRUE(files.readObjsBy("a", "1").empty());
  EXPECT_TRUE(std::holds_alternative<std::monostate>(files.readObj()));
}

// readObjsBy matches both the group and the chapter: x and z match ("a", "1"), y differs in group
// and w in chapter. They come back in stored order. description() shows only the group, the result
// picture and the chapter.
TEST_F(ArchiveTest, ListsFilterInStoredOrderAndAWriteReplacesTheFile) {
  ASSERT_TRUE(files.storgaeObjects({std::make_shared<ItemObj>(item("a", "1", "x")),
                                    std::make_shared<ItemObj>(item("b", "1", "y")),
                                    std::make_shared<ItemObj>(item("a", "1", "z")),
                                    std::make_shared<ItemObj>(item("a", "2", "w"))}));
  auto found = files.readObjsBy("a", "1");
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0]->answer(), "x");
  EXPECT_EQ(found[1]->answer(), "z");
  EXPECT_EQ(found[0]->description(), "superName = a,pictureResult = r_x,zhang = 1");

  // A single-object write replaces the file, so the four earlier items are gone, and readObj()
  // returns the item itself rather than a list.
  ASSERT_TRUE(files.storgaeObject(item("c", "9", "only")));
  auto root = files.readObj();
  auto* single = std::get_if<std::shared_ptr<ItemObj>>(&root);
  ASSERT_TRUE(single);
  EXPECT_EQ(**single, item("c", "9", "only"));
  EXPECT_TRUE(files.readObjsBy("a", "1").empty()) << "storing again keeps only the second";
  // A single stored item is found as a list of one.
  ASSERT_EQ(files.readObjsBy("c", "9").size(), 1u);
}

// Each file must read as nothing. A list with one valid item and one non-object entry yields no
// items at all, not the valid one, and a root with a different $class is rejected too.
TEST_F(ArchiveTest, TheReaderChecksWhatTheFileHolds) {
  const QByteArray bad[] = {
      "",
      "not json at all",
      "[1,2,3]",
      R"({"$archiver":"other","root":[]})",
      R"({"$archiver":"kemora-archive","root":42})",
      R"({"$archiver":"kemora-archive","root":[{"$class":"ItemObj","superName":"a","zhangStr":"1"},"junk"]})",
      R"({"$archiver":"kemora-archive","root":{"$class":"Other","superName":"a","zhangStr":"1"}})",
  };
  for (const QByteArray& bytes : bad) {
    writeRaw(bytes);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(files.readObj())) << bytes.toStdString();
    EXPECT_TRUE(files.readObjsBy("a", "1").empty()) << bytes.toStdString();
  }
  // Fields of the wrong type read as empty texts, without failing the item.
  writeRaw(R"({"$archiver":"kemora-archive","root":[{"$class":"ItemObj","superName":"a","zhangStr":"1","answer":5}]})");
  auto found = files.readObjsBy("a", "1");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(found[0]->answer().isEmpty());
}

// Filling 100x100 from 200x100 keeps the scale at 1 and crops the middle columns 50 to 150, so x
// 2, 50 and 97 are all green and neither side band shows. Scaling to width 50 gives 50x25, since
// 100 * 50 / 200 = 25.
TEST(ImageCompressTest, FillingASquareKeepsTheMiddleAndScalingToAWidthKeepsProportions) {
  // 200 x 100: red, green (the middle 100), blue.
  const ui::Image source = ui::Image::render(QSizeF(200, 100), true, 1.0, [](QPainter& p) {
    p.fillRect(QRectF(0, 0, 50, 100), Qt::red);
    p.fillRect(QRectF(50, 0, 100, 100), Qt::green);
    p.fillRect(QRectF(150, 0, 50, 100), Qt::blue);
  });
  const ui::Image square = ImageCompress::imageCompressForSize(source, QSizeF(100, 100));
  ASSERT_FALSE(square.isNull());
  EXPECT_EQ(square.size(), QSizeF(100, 100));
  EXPECT_EQ(square.scale(), 1.0);
  for (int x : {2, 50, 97}) EXPECT_EQ(square.pixels().pixelColor(x, 50), QColor(Qt::green)) << x;

  // At the source's own size nothing is cropped, so the red band is still at x 10.
  const ui::Image same = ImageCompress::imageCompressForSize(source, QSizeF(200, 100));
  EXPECT_EQ(same.pixels().pixelColor(10, 50), QColor(Qt::red));

  const ui::Image narrow = ImageCompress::imageCompressForWidth(source, 50);
  EXPECT_EQ(narrow.size(), QSizeF(50, 25));
  EXPECT_TRUE(ImageCompress::imageCompressForWidth(ui::Image(), 50).isNull());
}

// The fixture is its own wizard delegate and counts how often finishing is reported.
class WizardTest : public TabShellTest, public WizardViewControllerDelegate {
 protected:
  int finishes = 0;
  void showWizardViewFinish() override { ++finishes; }
};

// 320x480 picks the first list, 320x568 the second, and 375x667 and larger the third. The screen
// size is shared settings, so it is restored afterwards.
TEST_F(WizardTest, ThePagesFollowTheScreen) {
  const QSize saved = platform::Settings::current().screen;
  const QStringList a = {"a1"}, b = {"b1"}, c = {"c1"};
  const struct {
    QSize screen;
    QStringList expected;
  } cases[] = {{QSize(320, 480), a}, {QSize(320, 568), b}, {QSize(375, 667), c}, {QSize(414, 736), c}};
  for (const auto& k : cases) {
    platform::Settings::current().screen = k.screen;
    EXPECT_EQ(WizardViewController::initWithImages(a, b, c)->images(), k.expected);
  }
  platform::Settings::current().screen = saved;
}

// Three pages give a content width of 3w. The finish comes only after scrolling past the last
// page, and then after a delay: not yet at 0.4 s, done by 0.6 s, and never again.
TEST_F(WizardTest, TheLastPageFinishesOnceAndRemembersTheVersion) {
  auto wizard = WizardViewController::initWithImages({}, {}, {"guide_1", "guide_2", "guide_3"});
  // The no-op deleter lets the delegate pointer share the fixture without ever deleting the test
  // object.
  std::shared_ptr<WizardViewControllerDelegate> me(this, [](auto*) {});
  wizard->setDelegate(me);
  screen.show(wizard);
  const qreal w = ui::screenWidth();
  EXPECT_EQ(wizard->scrollView()->contentSize(), QSizeF(3 * w, ui::screenHeight()));
  EXPECT_EQ(wizard->page()->numberOfPages(), 3);
  EXPECT_TRUE(wizard->isFirst());

  wizard->scrollView()->setContentOffset(QPointF(w, 0));
  EXPECT_EQ(wizard->page()->currentPage(), 1);
  screen.advance(1.0);
  EXPECT_EQ(finishes, 0);
  wizard->scrollView()->setContentOffset(QPointF(2 * w, 0));
  wizard->scrollView()->setContentOffset(QPointF(2 * w + 1, 0));
  screen.advance(0.4);
  EXPECT_EQ(finishes, 0);
  screen.advance(0.2);
  EXPECT_EQ(finishes, 1);
  // Finishing stores true under shownKey() and stops further scrolling.
  EXPECT_TRUE(platform::UserDefaults::standard().boolean(WizardViewController::shownKey()));
  EXPECT_FALSE(wizard->scrollView()->isScrollEnabled());
  screen.advance(2.0);
  EXPECT_EQ(finishes, 1);

  // The settings view shows a picker; tapping an option closes it and stores a non-empty string
  // under "test".
  wizard->showSettingView();
  EXPECT_TRUE(screen.isShowing("选择环境"));
  ASSERT_TRUE(screen.tapText("测试环境"));
  EXPECT_FALSE(screen.isShowing("选择环境"));
  EXPECT_FALSE(platform::UserDefaults::standard().string("test").isEmpty());
}

// runPending() runs the queued start-up work before the frames are read. The chest animation runs
// from 1 s, stops by 1.6 s and ends on the open chest image, while the guide figures keep looping.
TEST_F(WizardTest, TheDemonstrationScreenPlaysItsAnimations) {
  auto demo = std::make_shared<TestViewController>();
  screen.show(demo);
  screen.runPending();
  EXPECT_EQ(demo->stretchButton()->frame(), QRectF(20, 64, ui::screenWidth() - 40, ui::screenHeight() * 0.1));
  EXPECT_EQ(demo->leftImageView()->animationImages().size(), 10u);
  EXPECT_EQ(demo->rightImageView()->animationImages().back().name(), "guide_right_10");
  EXPECT_TRUE(demo->leftImageView()->isAnimating());
  screen.advance(1.0);
  EXPECT_TRUE(demo->baoxiangImageView()->isAnimating());
  screen.advance(0.6);
  EXPECT_FALSE(demo->baoxiangImageView()->isAnimating());
  EXPECT_EQ(demo->baoxiangImageView()->imageName(), "chest_box_open");
  screen.advance(5.0);
  EXPECT_TRUE(demo->leftImageView()->isAnimating()) << "the guide figures repeat without end";
  EXPECT_FALSE(demo->huluImageView()->isAnimating());
  screen.snapshot("demo-screen");
  // An empty list of missing image names shows that every image this screen asks for was found.
  EXPECT_TRUE(ui::Image::missingNames().isEmpty()) << ui::Image::missingNames().join(", ");
}

}  // namespace
