// The screen helpers every screen carries: hints, the loading indicator,
// texts from the session record, form fields and the re-login.
#include "test_helpers_fixture.h"

#include "ScreenReads.h"

#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStore.h"
#include "platform/net/FailingRequest.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/HUD.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/Color.h"
#include "shell/Alert.h"
#include "shell/BaseViewController.h"
#include "shell/KMLabelb67f2d.h"
#include "shell/KMlabel.h"

#include <QNetworkCookie>

namespace {

// A bare screen that hosts hints, indicators and re-login calls.
class HelperScreen : public ui::ViewController {};

// Stands for a tab root class by the name the re-login looks for.
class NamedRoot : public ui::ViewController {
 public:
  explicit NamedRoot(QString name) : name_(std::move(name)) {}
  QString className() const override { return name_; }

 private:
  QString name_;
};

// Collects every HUD under the root view, at any depth, that carries the given tag. The tests use
// it to count hints and loading indicators.
std::vector<std::shared_ptr<ui::HUD>> hudsTagged(ui::View& root, int tag) {
  std::vector<std::shared_ptr<ui::HUD>> out;
  for (const auto& hud : root.descendantsOfType<ui::HUD>())
    if (hud->tag() == tag) out.push_back(hud);
  return out;
}

}  // namespace

// ---- Hint ----

class HintTest : public ShellTest {};

TEST_F(HintTest, NewerHintReplacesOlderAtOnceAndVanishesAfterTwoSeconds) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::showHintMessageView(*page, "第一条");
  screen().advance(1.0);
  // A hint shown one second after the first removes the first at once. Exactly one hint HUD
  // remains, in text mode with a bold 16-point detail label.
  Alert::showHintMessageView(*page, "第二条");

  auto hints = hudsTagged(*page->view(), Alert::kHintTag);
  ASSERT_EQ(hints.size(), 1u);
  EXPECT_EQ(hints.front()->detailsLabelText(), "第二条");
  EXPECT_EQ(ui::Font::pointSize(hints.front()->detailsLabelFont()), 16);
  EXPECT_TRUE(hints.front()->detailsLabelFont().bold());
  EXPECT_EQ(hints.front()->mode(), ui::HUD::Mode::Text);

  // The second hint appeared at 1.0 s. It is still up 1.9 s later, and by 2.4 s after it appeared
  // the two-second display and its fade have both ended.
  screen().advance(1.9);
  EXPECT_TRUE(screen().isShowing("第二条"));
  screen().advance(0.5);  // 2 s, then the fade
  EXPECT_TRUE(hudsTagged(*page->view(), Alert::kHintTag).empty());
  EXPECT_FALSE(screen().isShowing("第二条"));
}

TEST_F(HintTest, NoTextShowsNothing) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  // An empty string, a null value and an absent value all show nothing. A number, by contrast, is
  // shown as its text.
  Alert::showHintMessageView(*page, QString());
  Alert::showHintMessageView(*page, platform::Value::null());
  Alert::showHintMessageView(*page, platform::Value());
  EXPECT_EQ(page->view()->viewWithTag(Alert::kHintTag), nullptr);

  // A reply's number "msg" still reads as text.
  Alert::showHintMessageView(*page, platform::Value(404));
  screen().advance(0.5);
  EXPECT_TRUE(screen().isShowing("404"));
}

TEST_F(HintTest, TapsPassThroughTheHint) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  // A full-screen button lies under the hint. The single tap in the middle must reach it, so the
  // hint does not take touches.
  auto button = ui::Button::create(QRectF(0, 0, 375, 667));
  int taps = 0;
  button->onTouchUpInside([&] { ++taps; });
  page->view()->addSubview(button);
  Alert::showHintMessageView(*page, "提示");
  screen().advance(0.5);
  ASSERT_TRUE(screen().tapAt(QPointF(187, 333)));
  EXPECT_EQ(taps, 1);
}

TEST_F(HintTest, AFadingHintStaysAboveWhatTheScreenAddsAfterIt) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::showHintMessageView(*page, "超时！未作答。");
  auto hint = hudsTagged(*page->view(), Alert::kHintTag).front();
  // The request it announces shows the loading indicator; a reply then
  // lays a label over the middle of the page.
  Alert::showLoadingView(*page, "提交答案中");
  screen().advance(0.5);
  EXPECT_GT(screen_reads::readableLightPixels(screen(), *hint->detailsLabel()), 30) << "above the loading indicator";
  auto label = ui::Label::create(QRectF(0, 200, 375, 267));
  label->setBackgroundColor(ui::white());
  label->setText("第二题");
  page->view()->addSubview(label);
  // Showing the indicator again brings it forward, but not above the hint.
  Alert::showLoadingView(*page, "加载中...");  // shown again: brought forward, still below the hint
  screen().advance(1.4);
  EXPECT_GT(screen_reads::readableLightPixels(screen(), *hint->detailsLabel()), 30) << "above the page's label";
  // To the end of its fade.
  screen().advance(0.2);
  // At 2.1 s the hint is fading (alpha below 1). It is still the top subview, even though a label
  // and the indicator were added after it.
  EXPECT_LT(hint->presentedAlpha(), 1.0);
  EXPECT_EQ(page->view()->subviews().back(), hint);
  // By 2.6 s the hint has left its superview, and from then on newly added views go on top again.
  screen().advance(0.5);
  EXPECT_FALSE(hint->superview());
  // Without a hint, what comes later lies on top again.
  auto later = ui::View::create(QRectF(0, 0, 10, 10));
  page->view()->addSubview(later);
  EXPECT_EQ(page->view()->subviews().back(), later);
}

// ---- Loading indicator ----

class LoadingTest : public ShellTest {};

TEST_F(LoadingTest, OneIndicatorPerRootViewReusedAcrossShows) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  // One indicator exists per root view: it is found by tag and reused. Here it shows the
  // indeterminate spinner.
  Alert::showLoadingView(*page, "取题中...");
  screen().advance(0.5);
  auto first = hudsTagged(*page->view(), Alert::kLoadingTag);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_TRUE(first.front()->isShowing());
  EXPECT_EQ(first.front()->mode(), ui::HUD::Mode::Indeterminate);
  EXPECT_TRUE(screen().isShowing("取题中..."));

  // The screen covers itself meanwhile (a dark overlay); the indicator,
  // reused, comes above it.
  auto overlay = ui::View::create(page->view()->bounds());
  overlay->setBackgroundColor(ui::black(1));
  page->view()->addSubview(overlay);
  // The second show reuses the same HUD, takes the new label text and moves above the black
  // overlay added in between.
  Alert::showLoadingView(*page, "提交答案中");
  screen().advance(0.5);
  auto second = hudsTagged(*page->view(), Alert::kLoadingTag);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.front(), first.front());
  EXPECT_EQ(second.front()->labelText(), "提交答案中");
  EXPECT_EQ(page->view()->subviews().back(), second.front());
  EXPECT_TRUE(screen().isShowing("提交答案中"));

  // Another screen gets its own.
  auto other = std::make_shared<HelperScreen>();
  other->view();
  // A different root view gets its own indicator, and the first page's count stays at one.
  Alert::showLoadingView(*other, "加载中...");
  EXPECT_EQ(hudsTagged(*other->view(), Alert::kLoadingTag).size(), 1u);
  EXPECT_EQ(hudsTagged(*page->view(), Alert::kLoadingTag).size(), 1u);
}

TEST_F(LoadingTest, ShowWithoutTextOnlyHidesAndTheIndicatorStays) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::showLoadingView(*page, "加载中...");
  screen().advance(0.5);
  // Showing with no text only hides the indicator. The HUD stays in the view for later reuse.
  Alert::showLoadingView(*page, QString());
  screen().advance(0.5);
  auto huds = hudsTagged(*page->view(), Alert::kLoadingTag);
  ASSERT_EQ(huds.size(), 1u);
  EXPECT_FALSE(huds.front()->isShowing());
  EXPECT_FALSE(screen().isShowing("加载中..."));
}

TEST_F(LoadingTest, HideNowAfterDelayAndWithoutIndicator) {
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  // Hiding when no indicator exists does nothing and creates none.
  Alert::hideLoadingView(*page, true);  // never shown: nothing happens
  EXPECT_EQ(page->view()->viewWithTag(Alert::kLoadingTag), nullptr);

  Alert::showLoadingView(*page, "加载中...");
  screen().advance(0.5);
  // With a one-second delay, the indicator is still showing at 0.9 s and gone by 1.4 s. Without
  // animation or delay it goes at once.
  Alert::hideLoadingView(*page, true, 1.0);
  screen().advance(0.9);
  EXPECT_TRUE(screen().isShowing("加载中..."));
  screen().advance(0.5);
  EXPECT_FALSE(screen().isShowing("加载中..."));

  Alert::showLoadingView(*page, "取题中...");
  screen().advance(0.5);
  Alert::hideLoadingView(*page, false);
  EXPECT_FALSE(screen().isShowing("取题中..."));
}

// ---- Texts from the session record ----

class RecordTextsTest : public ShellTest {};

TEST_F(RecordTextsTest, KemoraNumberAppendsTheCheckDigit) {
  const struct {
    long long uid;
    const char* number;
  } cases[] = {{7, "72"}, {12345, "123456"}, {1203, "12030"}, {10, "101"}, {100, "1001"}};
  for (const auto& c : cases) {
    user().setUid(QString::number(c.uid));
    EXPECT_EQ(Alert::getKemoraNo(), QString::fromLatin1(c.number)) << "uid " << c.uid;
  }
}

TEST_F(RecordTextsTest, GradeNameFromTheGradeList) {
  // The list mixes numeric and string ids. The lookup therefore has to match whether the grade and
  // the id are given as a number or as text.
  platform::Value grades = platform::Value::fromJson(
      QStringLiteral(R"([{"id": 1, "name": "一年级"}, {"id": "3", "name": "三年级"}, {"id": 7, "name": "初一"}])"));
  user().setGrades(grades);
  user().setGrade("3");
  EXPECT_EQ(Alert::getGrade(), "三年级");
  user().setGrade(7);
  EXPECT_EQ(Alert::getGrade(), "初一");
  // A grade missing from the list reads as the fallback name; with no list at all the result is
  // empty.
  user().setGrade("5");
  EXPECT_EQ(Alert::getGrade(), "其他");
  user().setGrades(platform::Value());
  EXPECT_EQ(Alert::getGrade(), "");
}

TEST_F(RecordTextsTest, RepliesParseToMapOrListOrNothing) {
  // Replies are parsed as JSON: arrays give lists and objects give maps. An empty reply, a null
  // string or an HTML error page all give an absent value.
  EXPECT_TRUE(Alert::getDict(R"([1, 2])").isList());
  EXPECT_TRUE(Alert::getDict(R"({"code": 0})").isMap());
  EXPECT_TRUE(Alert::getDict("").isAbsent());
  EXPECT_TRUE(Alert::getDict(QString()).isAbsent());
  EXPECT_TRUE(Alert::getDict("<html>502 Bad Gateway</html>").isAbsent());
}

// ---- Form fields ----

class FormFieldTest : public ShellTest {};

TEST_F(FormFieldTest, PasswordFieldsTypeInTheSystemFaceOthersInTheHouseFace) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  // The last argument picks the kind of field. 0 gives the default keyboard with text in the
  // system font; 1 gives a number pad in the house font.
  auto password = Alert::DIYTextfieldWithY(*page, 100, "请输入新密码", 0);
  auto phone = Alert::DIYTextfieldWithY(*page, 200, "请输入手机号", 1);
  EXPECT_EQ(password->font().families().value(0), ui::Font::systemFamily());
  EXPECT_EQ(phone->font().families().value(0), ui::Font::houseFamily());
  EXPECT_NEAR(ui::Font::pointSize(phone->font()), d(36), 0.6);
  for (const auto& field : {password, phone}) {
    // Both kinds show their placeholder in the house font at half opacity, whatever font the typed
    // text uses.
    const ui::TextAttributes a = field->attributedPlaceholder().attributesAt(0);
    ASSERT_TRUE(a.font && a.color);
    EXPECT_EQ(a.font->families().value(0), ui::Font::houseFamily());
    EXPECT_NEAR(a.color->alphaF(), 0.5, 0.01);
    EXPECT_EQ(field->textColor(), QColor(164, 105, 42));
  }
  EXPECT_EQ(password->keyboardType(), ui::KeyboardType::Default);
  EXPECT_EQ(phone->keyboardType(), ui::KeyboardType::NumberPad);
}

TEST_F(FormFieldTest, ContainerFieldAndClearButtonFollowTheRootView) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  auto field = Alert::DIYTextfieldWithY(*page, 150, "请输入手机号", 1);
  page->view()->layoutIfNeeded();
  auto container = std::dynamic_pointer_cast<ui::Button>(field->superview());
  ASSERT_TRUE(container);
  EXPECT_EQ(container->superview(), page->view());
  EXPECT_EQ(container->currentBackgroundImageName(), "bg01_register");
  // The container height scales a 52-point design for a 568-point screen to the 667-point screen,
  // about 61.06.
  const qreal h = 667 * 52.0 / 568.0;
  EXPECT_TRUE(sameRect(container->frame(), QRectF(20, 150, 335, h)));
  // The field sits 20 in from the container's left and 40 in from its right, making it 335 - 60 =
  // 275 wide.
  EXPECT_TRUE(sameRect(field->frame(), QRectF(20, 0, 335 - 20 - 40, h)));
  auto clear = container->subviewsOfType<ui::Button>();
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear.front()->currentImageName(), "clear");
  // The clear button runs from x 248 to 10 short of the container's right edge, so it is 77 wide,
  // with a 15-point inset top and bottom.
  EXPECT_TRUE(sameRect(clear.front()->frame(), QRectF(248, 15, 335 - 248 - 10, h - 30)));
}

TEST_F(FormFieldTest, TitledFieldPutsItsTitleOverTheLeftOfTheContainer) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  auto field = Alert::DIYTextfieldWithY(*page, 120, "昵称", "请输入昵称", 0, true);
  page->view()->layoutIfNeeded();
  auto container = std::dynamic_pointer_cast<ui::Button>(field->superview());
  ASSERT_TRUE(container);
  // The titled variant also gives the container a highlighted background image.
  EXPECT_EQ(container->backgroundImage(ui::ControlState::Highlighted).name(), "kit_click_1");
  auto titles = page->view()->subviewsOfType<KMLabelb67f2d>();
  ASSERT_EQ(titles.size(), 1u);
  EXPECT_EQ(titles.front()->text(), "昵称");
  const QRectF c = container->frame();
  // The title starts 7 points into the container and ends at 35% of the container's right edge, at
  // the container's full height.
  EXPECT_TRUE(sameRect(titles.front()->frame(), QRectF(c.x() + 7, c.y(), c.right() * 0.35 - (c.x() + 7), c.height())));
  // The text field leaves 100 points on the left for the title and 40 on the right.
  EXPECT_TRUE(sameRect(field->frame(), QRectF(100, 0, c.width() - 140, c.height())));
}

TEST_F(FormFieldTest, ReturnGivesUpTheKeyboard) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  auto field = Alert::DIYTextfieldWithY(*page, 150, "请输入手机号", 1);
  page->view()->layoutIfNeeded();
  // Typing makes the field first responder, and return then resigns it.
  ASSERT_TRUE(screen().type(field, "138"));
  EXPECT_TRUE(field->isFirstResponder());
  ASSERT_TRUE(screen().pressReturn(field));
  EXPECT_FALSE(field->isFirstResponder());
}

// ---- Re-login ----

class ReLoginTest : public ShellTest {
 protected:
  // The five stacks of the shell: study, rewards, exchange, discovery, me.
  std::shared_ptr<ui::TabBarController> showTabs() {
    auto tabs = std::make_shared<ui::TabBarController>();
    const QStringList roots = {"StudyViewController", "RewardViewController", "ExchangeViewController",
                               "FindViewController", "MyViewController"};
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (const QString& name : roots) stacks.push_back(ui::NavigationController::create(std::make_shared<NamedRoot>(name)));
    tabs->setViewControllers(stacks);
    screen().show(tabs);
    return tabs;
  }
  static std::shared_ptr<ui::NavigationController> stack(ui::TabBarController& tabs, int i) {
    return std::dynamic_pointer_cast<ui::NavigationController>(tabs.viewControllers().at(i));
  }
  void signIn() {
    // Fills the record, a stored message and a cookie, so the re-login has something to clear in
    // each store.
    user().setToken("tok-123");
    user().setUid("12345");
    user().setMobilenumber("13800000000");
    user().setAccid("kmim12345");
    platform::UserDefaults::standard().setObject("你有新消息", "message");
    net::CookieStore::shared().setCookies({QNetworkCookie("sid", "abc")}, QUrl("http://127.0.0.1:8080/"));
  }
};

TEST_F(ReLoginTest, ResetsTheStoredSessionCookiesAndMessagingLogin) {
  signIn();
  auto& im = services::IMClient::shared();
  im.registerApp("key", "devPush");
  // The messaging client is logged in first, so the test can check that re-login logs it out.
  im.login("kmim12345", "im-token", {});
  screen().runPending();
  ASSERT_TRUE(im.isLoggedIn());
  ASSERT_GT(net::CookieStore::shared().cookieCount(), 0);

  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::reLogin(*page);
  screen().runPending();

  auto& store = platform::UserDefaults::standard();
  // The mobile number is kept as oldMobile and the ABC key reads "ABC". The message, token, record
  // fields and cookies are all gone.
  EXPECT_EQ(store.string("oldMobile"), "13800000000");
  EXPECT_EQ(store.string("ABC"), "ABC");
  EXPECT_FALSE(store.contains("message"));
  EXPECT_FALSE(store.contains("token"));
  EXPECT_TRUE(user().token().textOr("").isEmpty());
  EXPECT_TRUE(user().mobilenumber().textOr("").isEmpty());
  EXPECT_EQ(net::CookieStore::shared().cookieCount(), 0);
  EXPECT_FALSE(im.isLoggedIn());
}

TEST_F(ReLoginTest, OnlyTheRefusalOfARequestThatNamedASessionSignsTheStudentOut) {
  // What a refused request carried decides, not whether someone is signed in
  // when the refusal comes: a request sent signed out and refused after a
  // new sign-in ends nothing.
  struct Case {
    const char* authorization;  // nullptr: no header
    bool signsOut;
  };
  // Only a header carrying a real token signs the student out. A missing header, "(null)", or a
  // token made only of blanks does not.
  const Case cases[] = {
      {"Token tok-123", true}, {nullptr, false}, {"Token (null)", false}, {"Token ", false}, {"Token  ", false},
  };
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  // Every request to this path gets a 403 with a detail body. Each case therefore fails once with
  // the same reply, and only the header differs.
  screen().http().onPath("GET", "/kemoraapi/v1/users/remind").always().status(403, platform::Value{{"detail", "no"}});
  for (const Case& c : cases) {
    // ABC is reset to XYZ before each case. A sign-out leaves "ABC" there, so the stored value
    // shows whether one happened.
    platform::UserDefaults::standard().setObject("XYZ", "ABC");
    user().clearData();
    net::HttpRequest request;
    request.url = "http://127.0.0.1:8080/kemoraapi/v1/users/remind";
    if (c.authorization) request.headers.insert("Authorization", QString::fromUtf8(c.authorization));
    int failures = 0;
    net::HttpClient::shared().send(request, {}, [&](const net::HttpError& error, const net::HttpResponse&) {
      ++failures;
      // The failing request can be read only while its handler runs, which is when the re-login is
      // called.
      ASSERT_NE(net::failingRequest(), nullptr);
      EXPECT_EQ(net::failingRequest()->url, request.url);
      if (error.text.contains("forbidden")) Alert::reLogin(*page);
    });
    // Signing in before the reply arrives means a session exists at refusal time in every case.
    // Whether someone is signed in then cannot be what decides.
    signIn();  // before the refusal arrives
    screen().runPending();
    ASSERT_EQ(failures, 1);
    EXPECT_EQ(net::failingRequest(), nullptr) << "only while the handler runs";
    const char* shown = c.authorization ? c.authorization : "(no header)";
    EXPECT_EQ(user().token().textOr("").isEmpty(), c.signsOut) << shown;
    EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), c.signsOut ? "ABC" : "XYZ") << shown;
  }
}

TEST_F(ReLoginTest, WithoutMobileNumberKeepsTheOldOne) {
  // With no mobile number in the record, the stored oldMobile is left as it was, while ABC is
  // still written.
  platform::UserDefaults::standard().setObject("13900000000", "oldMobile");
  user().setToken("tok");
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::reLogin(*page);
  EXPECT_EQ(platform::UserDefaults::standard().string("oldMobile"), "13900000000");
  EXPECT_EQ(platform::UserDefaults::standard().string("ABC"), "ABC");
}

TEST_F(ReLoginTest, MessagingLoginStillUnderWayIsCancelled) {
  auto& im = services::IMClient::shared();
  im.registerApp("key", "devPush");
  im.login("kmim12345", "im-token", {});
  auto page = std::make_shared<HelperScreen>();
  screen().show(page);
  Alert::reLogin(*page);
  // The re-login comes while the messaging login is still under way; one second later the client
  // is not logged in.
  screen().advance(1.0);
  EXPECT_FALSE(im.isLoggedIn());
}

TEST_F(ReLoginTest, FromAnExchangeScreenReturnsThatStackToItsRootAndSelectsStudy) {
  signIn();
  auto tabs = showTabs();
  tabs->setSelectedIndex(2);
  auto exchange = stack(*tabs, 2);
  auto detail = std::make_shared<HelperScreen>();
  auto order = std::make_shared<HelperScreen>();
  exchange->pushViewController(detail, false);
  exchange->pushViewController(order, false);
  screen().settle();

  // The screen sits two deep in the exchange stack. Re-login pops that stack to its root and
  // selects the study tab, index 0.
  Alert::reLogin(*order);
  screen().settle();
  EXPECT_EQ(exchange->viewControllers().size(), 1u);
  EXPECT_EQ(tabs->selectedIndex(), 0);
  EXPECT_EQ(screen().topViewController()->className(), "StudyViewController");
}

TEST_F(ReLoginTest, FromAStudyScreenTheStudyStackReturnsToItsRoot) {
  signIn();
  auto tabs = showTabs();
  auto study = stack(*tabs, 0);
  auto answering = std::make_shared<HelperScreen>();
  study->pushViewController(answering, false);
  // Another tab's pushed screen stays where it is.
  auto mine = stack(*tabs, 4);
  mine->pushViewController(std::make_shared<HelperScreen>(), false);
  screen().settle();

  Alert::reLogin(*answering);
  screen().settle();
  EXPECT_EQ(study->viewControllers().size(), 1u);
  EXPECT_EQ(mine->viewControllers().size(), 2u);
  EXPECT_EQ(tabs->selectedIndex(), 0);
}

TEST_F(ReLoginTest, TheRegisteredTabControllerTakesTheStudyTabBack) {
  // A registered tab host is asked to take the study tab back, and the recording host counts one
  // such request.
  auto host = std::make_shared<RecordingTabHost>();
  KMTabBarHost::setCurrent(host);
  auto page = std::make_shared<HelperScreen>();
  screen().showInNavigation(page);
  Alert::reLogin(*page);
  EXPECT_EQ(host->studyReturns, 1);
}

TEST_F(ReLoginTest, AScreenInNoStackPopsNothing) {
  // A screen that was never pushed (a claim made by a page never shown):
  // every tab stack keeps its screens; only the study tab is chosen again.
  signIn();
  auto host = std::make_shared<RecordingTabHost>();
  KMTabBarHost::setCurrent(host);
  auto tabs = showTabs();
  // Each non-study stack gets one pushed screen. The page itself is loaded but never pushed, so no
  // stack holds it.
  for (int i = 1; i < 5; ++i) stack(*tabs, i)->pushViewController(std::make_shared<HelperScreen>(), false);
  screen().settle();
  auto page = std::make_shared<HelperScreen>();
  page->view();

  Alert::reLogin(*page);
  screen().settle();
  for (int i = 1; i < 5; ++i) EXPECT_EQ(stack(*tabs, i)->viewControllers().size(), 2u) << i;
  EXPECT_EQ(host->studyReturns, 1);
  // The session is still cleared even though no stack was popped.
  EXPECT_TRUE(user().token().isNothing());
}

TEST_F(FormFieldTest, BottomFieldIgnoresItsTopAndEndsTwentyPointsAboveTheScreensEdge) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  // With false, the field ignores its y of 100 and is d(90) high, ending 20 points above the
  // bottom of the 667-point screen. With true, the container starts at x 50.
  auto field = Alert::DIYTextfieldWithY(*page, 100, "说点什么", 0, false);
  auto shortField = Alert::DIYTextfieldWithY(*page, 100, "请输入手机号", 0, true);
  // The last two arguments inset the short field 20 from the left and 200 from the right, giving a
  // width of 375 - 220 = 155 and centred text.
  auto code = Alert::DIYShortTextfieldWithY(*page, 300, "验证码", 1, 20.f, 200.f);
  page->view()->layoutIfNeeded();
  EXPECT_TRUE(sameRect(field->superview()->frame(), QRectF(d(32), 667 - d(90) - 20, d(550), d(90))));
  EXPECT_TRUE(sameRect(field->frame(), QRectF(20, 0, d(550) - 60, d(90))));
  EXPECT_NEAR(shortField->superview()->frame().x(), 50, 0.01);
  auto codeBox = std::dynamic_pointer_cast<ui::Button>(code->superview());
  ASSERT_TRUE(codeBox);
  EXPECT_EQ(codeBox->currentBackgroundImageName(), "bg02_register");
  EXPECT_TRUE(sameRect(codeBox->frame(), QRectF(20, 300, 375 - 220, 667 * 52.0 / 568.0)));
  EXPECT_EQ(code->textAlignment(), ui::TextAlignment::Center);
}

TEST_F(FormFieldTest, SubmitButtonCaptionAndExplanationLine) {
  auto page = std::make_shared<BaseViewController>();
  screen().show(page);
  // The submit button gets normal and highlighted backgrounds and a caption stroked in the field
  // text colour, set in the house font.
  auto submit = Alert::DIYSubmitButtonWithY(*page, 400, "提 交", 40, 40);
  EXPECT_EQ(submit->currentBackgroundImageName(), "kit_1");
  EXPECT_EQ(submit->backgroundImage(ui::ControlState::Highlighted).name(), "kit_click_1");
  ASSERT_TRUE(submit->attributedTitle(ui::ControlState::Normal));
  const ui::TextAttributes a = submit->attributedTitle(ui::ControlState::Normal)->attributesAt(0);
  ASSERT_TRUE(a.strokeColor);
  EXPECT_EQ(a.strokeColor->rgb(), QColor(164, 105, 42).rgb());
  EXPECT_EQ(submit->titleFont().families().value(0), ui::Font::houseFamily());

  // The explanation line is a left-aligned label with a dark stroke at d(50), d(160).
  Alert::initAlertViewWithNsstring(*page, "请输入手机收到的验证码");
  auto lines = page->view()->subviewsOfType<KMlabel>();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(sameRect(lines[0]->frame(), QRectF(d(50), d(160), d(690), d(60))));
  EXPECT_EQ(lines[0]->strokeColor(), QColor(14, 43, 46));
  EXPECT_EQ(lines[0]->textAlignment(), ui::TextAlignment::Left);

  // The black view covers the whole 375 by 667 root view, and releaseView takes it off again.
  auto black = Alert::addBlackView(*page);
  EXPECT_EQ(black->superview(), page->view());
  EXPECT_TRUE(sameRect(black->frame(), QRectF(0, 0, 375, 667)));
  Alert::releaseView(black);
  EXPECT_EQ(black->superview(), nullptr);
}

TEST_F(FormFieldTest, SmallBuilders) {
  // An empty name gives the fallback text, at most 100 wide, placed at the given origin.
  auto nameless = Alert::zishiyingLabelWithX(5, 6, "", 14);
  EXPECT_EQ(nameless->text(), "没有名字");
  EXPECT_LE(nameless->frame().width(), 100);
  EXPECT_EQ(nameless->frame().topLeft(), QPointF(5, 6));

  auto badge = Alert::DIYButtonWithFrame(QRectF(0, 0, 20, 20), "3", 12);
  EXPECT_EQ(badge->titleFont(), ui::Font::helveticaBold(12));
  EXPECT_TRUE(badge->attributedTitle(ui::ControlState::Normal));
  EXPECT_FALSE(badge->adjustsImageWhenHighlighted());

  // Gender "1" selects the female icon. The corner radius is half of the 46-point side, so with
  // clipping the avatar is a circle.
  user().setGender("1");
  auto avatar = Alert::DIYTouxiangImageWithFrame(QRectF(0, 0, 46, 46));
  EXPECT_EQ(avatar->imageName(), "female_icon");
  EXPECT_EQ(avatar->cornerRadius(), 23);
  EXPECT_TRUE(avatar->clipsToBounds());

  auto table = Alert::DIYSimpleTableView();
  EXPECT_FALSE(table->bounces());
  EXPECT_EQ(table->separatorStyle(), ui::TableView::SeparatorStyle::None);

  // The scaled image comes back at exactly the requested size.
  const ui::Image scaled = Alert::scale(ui::Image::named("lv_bg"), QSizeF(140, 140));
  EXPECT_EQ(scaled.size(), QSizeF(140, 140));
}
