// Phone and QQ binding: the QQ number's length rules, the two confirmations
// (a panel closed by its overlay counts as a cancel), the wording for a
// phone number, the PUT, and the personal centre's "绑定成功" shown once.
#include "ProfileFixture.h"

#include "platform/ui/TextField.h"
#include "profile/AddQQMobileViewController.h"
#include "profile/UserViewController.h"
#include "shell/MakerInfo.h"

#include "platform/core/Settings.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QFontMetricsF>

using namespace profile_test;

namespace {

class BindingTest : public ProfileTest {
 protected:
  std::shared_ptr<AddQQMobileViewController> openBinding(int type) {
    screen.http().onMatch("GET", "/points/mall/direct/qq").always().json(Value::Map{});
    centre = std::make_shared<UserViewController>();
    auto page = std::make_shared<AddQQMobileViewController>();
    page->setType(type);
    root = std::make_shared<ui::ViewController>();
    nav = screen.showInNavigation(root);
    nav->pushViewController(centre, false);
    nav->pushViewController(page, false);
    screen.settle();
    return page;
  }
  ::testing::AssertionResult submit(const std::shared_ptr<AddQQMobileViewController>& page, const QString& number) {
    auto typed = screen.replaceText(page->numberField(), number);
    if (!typed) return typed;
    return screen.tap(page->confirmButton());
  }
  std::shared_ptr<UserViewController> centre;
};

TEST_F(BindingTest, AQQNumberNeedsEightToTenCharacters) {
  auto page = openBinding(AddQQMobileViewController::kQQ);
  EXPECT_TRUE(screen.isShowing("QQ"));
  const struct {
    const char* number;
    const char* hint;  // null: the first panel opens
  } cases[] = {{"", "QQ号码不能为空"},
               {"1234", "QQ号码格式不正确"},
               {"12345678901", "QQ号码格式不正确"},
               {"123456", nullptr},
               {"12345678", nullptr},
               {"1234567890", nullptr}};
  for (const auto& c : cases) {
    ASSERT_TRUE(submit(page, c.number));
    if (QString(c.number) == "123456") {
      EXPECT_EQ(hintOn(*page), "QQ号码异常，请联系知岛客服QQ：" + MakerInfo::serviceQQ());
      EXPECT_FALSE(page->panel());
    } else if (c.hint) {
      EXPECT_EQ(hintOn(*page), c.hint) << c.number;
      EXPECT_FALSE(page->panel());
    } else {
      ASSERT_TRUE(page->panel()) << c.number;
      EXPECT_TRUE(screen.isShowingPart(QString("你确定绑定QQ %1 吗？").arg(c.number)));
      page->clearView();
    }
  }
  EXPECT_EQ(count("PUT", "/users/"), 0);
}

TEST_F(BindingTest, TheNumberIsSentOnlyAfterTwoConfirmations) {
  auto page = openBinding(AddQQMobileViewController::kQQ);
  auto tapPanel = [&](int tag) { return screen.tap(page->panel()->viewWithTag(tag)); };

  // "取消" on either panel closes it and sends nothing.
  ASSERT_TRUE(submit(page, "12345678"));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kCancelTag));
  EXPECT_FALSE(page->panel());
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  EXPECT_TRUE(screen.isShowing("绑定二次确认"));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kCancelTag));

  // Closing the second panel by its overlay is no confirmation either.
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  ASSERT_TRUE(screen.tapAt(QPointF(5, 5)));  // the dark overlay around the panel
  EXPECT_FALSE(page->panel());
  EXPECT_TRUE(page->queren().isNull());
  ASSERT_TRUE(screen.tap(page->confirmButton()));
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  EXPECT_EQ(count("PUT", "/users/"), 0) << "the first panel again asks for a second confirmation";
  EXPECT_TRUE(screen.isShowing("绑定二次确认"));

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
  ASSERT_TRUE(tapPanel(AddQQMobileViewController::kGoOnTag));
  screen.settle();
  const auto* put = screen.http().find("PUT", "/users/101");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->jsonBody, Value(Value::Map{{"qq", "12345678"}}));
  EXPECT_EQ(user().qq(), Value("12345678"));
  EXPECT_EQ(top(), centre);
  EXPECT_EQ(hintOn(*centre), "绑定成功");

  // Later returns from other screens do not repeat it.
  screen.advance(3);
  nav->pushViewController(std::make_shared<ui::ViewController>(), false);
  screen.settle();
  nav->popViewControllerAnimated(false);
  screen.settle();
  EXPECT_TRUE(hintOn(*centre).isNull());
}

TEST_F(BindingTest, APhoneNumberIsAnyTextAndItsPanelsSpeakOfThePhone) {
  auto page = openBinding(AddQQMobileViewController::kMobile);
  EXPECT_TRUE(screen.isShowing("编辑电话号码"));
  EXPECT_TRUE(screen.isShowing("请输入你的电话号码"));
  ASSERT_TRUE(submit(page, ""));
  EXPECT_EQ(hintOn(*page), "电话号码不能为空");
  ASSERT_TRUE(submit(page, "110"));
  ASSERT_TRUE(page->panel());
  EXPECT_TRUE(screen.isShowingPart("手机号 110"));
  for (const QString& text : screen.visibleTexts()) EXPECT_FALSE(text.contains("QQ")) << text;
  ASSERT_TRUE(screen.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  for (const QString& text : screen.visibleTexts()) EXPECT_FALSE(text.contains("QQ")) << text;

  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 2}, {"msg", "该号码已被绑定"}});
  ASSERT_TRUE(screen.tap(page->panel()->viewWithTag(AddQQMobileViewController::kGoOnTag)));
  screen.settle();
  EXPECT_EQ(hintOn(*page), "该号码已被绑定");
  EXPECT_TRUE(user().mobilenumber().isNothing());
  EXPECT_EQ(top(), page);
  EXPECT_EQ(screen.http().last().jsonBody, Value(Value::Map{{"mobilenumber", "110"}}));
}

// The explanation, the number field and the confirm button lie apart at
// every width (their places mix points and design units), and each takes
// its own taps, up to its edges.
TEST_F(BindingTest, TheExplanationFieldAndButtonNeverOverlap) {
  struct KeepScreen {
    QSize saved = platform::Settings::current().screen;
    ~KeepScreen() { platform::Settings::current().screen = saved; }
  } keepScreen;
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    for (const int type : {AddQQMobileViewController::kMobile, AddQQMobileViewController::kQQ}) {
      SCOPED_TRACE(QStringLiteral("%1 points, kind %2").arg(size.width()).arg(type).toStdString());
      platform::Settings::current().screen = size;
      screen.restart();
      SetUp();
      auto page = openBinding(type);
      ASSERT_EQ(ui::screenWidth(), size.width());
      auto onWindow = [](const ui::View& v) { return v.convertRectToView(v.bounds(), nullptr); };
      std::vector<std::pair<const char*, QRectF>> parts = {
          {"field", onWindow(*page->numberField()->superview())}, {"button", onWindow(*page->confirmButton())}};
      if (type == AddQQMobileViewController::kMobile) {
        auto explanation = screen.viewWithText("请输入你的电话号码");
        ASSERT_TRUE(explanation);
        parts.insert(parts.begin(), {"explanation", onWindow(*explanation)});
      }
      for (size_t i = 0; i < parts.size(); ++i) {
        EXPECT_GE(parts[i].second.top(), 64) << parts[i].first << " under the navigation bar";
        for (size_t j = i + 1; j < parts.size(); ++j)
          EXPECT_FALSE(parts[i].second.intersects(parts[j].second)) << parts[i].first << " and " << parts[j].first;
      }

      // The field's edges take the keyboard; the button's edges its action.
      const QRectF field = onWindow(*page->numberField());
      for (const QPointF& p : {QPointF(field.center().x(), field.top() + 1), QPointF(field.center().x(), field.bottom() - 1)}) {
        page->numberField()->resignFirstResponder();
        ASSERT_TRUE(screen.tapAt(p));
        EXPECT_TRUE(page->numberField()->isFirstResponder()) << p.y();
        EXPECT_TRUE(hintOn(*page).isNull()) << p.y();
      }
      const QRectF button = onWindow(*page->confirmButton());
      for (const QPointF& p : {QPointF(button.center().x(), button.top() + 1), button.center()}) {
        ASSERT_TRUE(screen.replaceText(page->numberField(), ""));
        ASSERT_TRUE(screen.tapAt(p));
        EXPECT_EQ(hintOn(*page), type == AddQQMobileViewController::kMobile ? "电话号码不能为空" : "QQ号码不能为空") << p.y();
        screen.advance(3);
      }
      if (type == AddQQMobileViewController::kMobile && size.width() == 320) screen.snapshot("profile-binding-phone-320");
    }
  }
}

// The phone's first confirmation ends with the red warning that a binding
// cannot be undone. With a whole mobile number its first line wraps, yet at
// every width the three lines fit the message, the buttons lie under it
// inside the panel, and on the window the red line is drawn whole: as wide
// as its text and as tall as its glyphs, inside the panel and above the
// buttons.
TEST_F(BindingTest, ThePhoneWarningShowsWholeOnTheWindowAtEveryWidth) {
  struct KeepScreen {
    QSize saved = platform::Settings::current().screen;
    ~KeepScreen() { platform::Settings::current().screen = saved; }
  } keepScreen;
  const QString warning = "手机号一旦绑定将无法修改！";
  for (const QSize size : {QSize(320, 568), QSize(375, 667), QSize(414, 736)}) {
    SCOPED_TRACE(size.width());
    platform::Settings::current().screen = size;
    screen.restart();
    SetUp();
    auto page = openBinding(AddQQMobileViewController::kMobile);
    ASSERT_EQ(ui::screenWidth(), size.width());
    ASSERT_TRUE(submit(page, "13912345678"));
    auto panel = page->panel();
    ASSERT_TRUE(panel);
    auto message = std::dynamic_pointer_cast<ui::Label>(screen.viewWithText("你确定绑定手机号 13912345678 吗？\n" + warning));
    ASSERT_TRUE(message);
    ASSERT_EQ(message->superview(), panel);

    const qreal needed = message->sizeThatFits(QSizeF(message->diy_width(), 9999)).height();
    EXPECT_LE(needed, message->diy_height() + 0.01) << message->renderedLineCount() << " lines";
    auto cancel = panel->viewWithTag(AddQQMobileViewController::kCancelTag);
    auto goOn = panel->viewWithTag(AddQQMobileViewController::kGoOnTag);
    ASSERT_TRUE(cancel && goOn);
    EXPECT_LT(cancel->left(), goOn->left()) << "取消 left of 继续";
    for (const auto& button : {cancel, goOn}) {
      EXPECT_GE(button->top(), message->bottom());
      EXPECT_LE(button->bottom(), panel->diy_height());
    }
    const QRectF panelShown = panel->convertRectToView(panel->bounds(), nullptr);
    EXPECT_GE(panelShown.top(), 0);
    EXPECT_LE(panelShown.bottom(), ui::screenHeight());

    // The red pixels on the window: where the warning's glyphs are drawn.
    const QImage image = screen.windowPixels(1.0);
    QRect red;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() > 190 && c.green() < 90 && c.blue() < 90) red |= QRect(x, y, 1, 1);
      }
    ASSERT_FALSE(red.isEmpty());
    const QFontMetricsF metrics(message->font());
    EXPECT_GE(red.width(), 0.9 * metrics.horizontalAdvance(warning)) << "the whole line, not cut short";
    EXPECT_GE(red.height(), 0.7 * message->font().pixelSize()) << "glyphs not cut at the label's bottom";
    EXPECT_TRUE(panelShown.contains(red)) << "drawn inside the panel";
    const QRectF buttonsShown = cancel->convertRectToView(cancel->bounds(), nullptr);
    EXPECT_LE(red.bottom(), buttonsShown.top()) << "above the buttons";
    if (size.width() == 320) screen.snapshot("profile-binding-phone-warning-320");
    page->clearView();
  }
}

}  // namespace
