// Text fields and text views show their text through native widgets kept over
// their nodes. A snapshot paints the view tree, not those widgets, so the
// nodes must draw their text then; the window's own paint must not, since the
// widget already shows it there.
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QFont>
#include <gtest/gtest.h>

namespace {

const QColor kTextColor(220, 0, 0);
const QColor kPlaceholderColor(0, 0, 220);

bool nativeColorNear(QColor c, QColor want) {
  return std::abs(c.red() - want.red()) <= 40 && std::abs(c.green() - want.green()) <= 40 &&
         std::abs(c.blue() - want.blue()) <= 40;
}

int pixelsOf(const QImage& image, const QRectF& rect, QColor want) {
  const QImage img = image.convertToFormat(QImage::Format_ARGB32);
  const QRect r = rect.toAlignedRect().intersected(img.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (nativeColorNear(img.pixelColor(x, y), want)) ++n;
  return n;
}

QFont bigFont() {
  QFont f;
  f.setPixelSize(24);
  f.setBold(true);
  return f;
}

struct Shown {
  const char* what;
  std::shared_ptr<ui::View> view;
  QColor color;
};

class SnapshotNative : public ::testing::Test {
 protected:
  ui::Window window;
  std::shared_ptr<ui::View> root = ui::View::create();
  std::vector<Shown> shown;

  void SetUp() override {
    window.setRootView(root);
    root->setBackgroundColor(Qt::white);

    auto typed = field(QRectF(20, 20, 300, 44));
    typed->typeText(QStringLiteral("hello"));
    shown.push_back({"typed text", typed, kTextColor});

    auto secure = field(QRectF(20, 80, 300, 44));
    secure->setSecureTextEntry(true);
    secure->typeText(QStringLiteral("secret"));
    shown.push_back({"secure dots", secure, kTextColor});

    auto empty = field(QRectF(20, 140, 300, 44));
    ui::AttributedString placeholder(QStringLiteral("phone"));
    ui::TextAttributes a;
    a.color = kPlaceholderColor;
    a.font = bigFont();
    placeholder.addAttributes(a);
    empty->setAttributedPlaceholder(placeholder);
    shown.push_back({"placeholder", empty, kPlaceholderColor});

    auto notes = ui::TextView::create(QRectF(20, 200, 300, 80));
    notes->setFont(bigFont());
    notes->setTextColor(kTextColor);
    notes->setText(QStringLiteral("notes"));
    root->addSubview(notes);
    shown.push_back({"text view", notes, kTextColor});

    window.show();
    window.layoutAndSync();
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
  }

  void TearDown() override {
    ui::TextField::endEditing(*root);
  }

  std::shared_ptr<ui::TextField> field(const QRectF& frame) {
    auto f = ui::TextField::create(frame);
    f->setFont(bigFont());
    f->setTextColor(kTextColor);
    root->addSubview(f);
    return f;
  }
};

TEST_F(SnapshotNative, SnapshotShowsWhatTheNativeWidgetsShow) {
  for (const auto& s : shown) {
    ASSERT_NE(s.view->nativeWidget(), nullptr) << s.what;
    ASSERT_TRUE(s.view->nativeWidget()->isVisible()) << s.what;
  }
  const QImage shot = ui::snapshot(root);
  for (const auto& s : shown) {
    SCOPED_TRACE(s.what);
    EXPECT_GT(pixelsOf(shot, s.view->frame(), s.color), 20);
    // Nothing spills outside the node's frame.
    EXPECT_EQ(pixelsOf(shot, s.view->frame().adjusted(0, s.view->frame().height(), 0, 10), s.color), 0);
  }
}

TEST_F(SnapshotNative, WindowPaintLeavesTheTextToTheNativeWidget) {
  // The window's paint path (what grab() renders): drawing the text there as
  // well would double it under the widget.
  const QImage painted = window.grab();
  for (const auto& s : shown) {
    SCOPED_TRACE(s.what);
    EXPECT_EQ(pixelsOf(painted, s.view->presentedRectInRoot(), s.color), 0);
  }
  // A snapshot taken meanwhile does not change that.
  ui::snapshot(root);
  EXPECT_EQ(pixelsOf(window.grab(), shown.front().view->presentedRectInRoot(), kTextColor), 0);
}

}  // namespace
