// View controllers on their own: lazy loading, lifetimes around requests,
// child controllers, background touches; and the system alert and sheet.
#include "ScreenDriver.h"
#include "test_controller_log.h"

#include "platform/net/HttpClient.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <QImage>
#include <gtest/gtest.h>

using lifecycle::Screen;
using lifecycle::list;
using lifecycle::takeAppearance;

namespace {

class ControllerTest : public ::testing::Test {
 protected:
  // Empties the shared log so each test sees only its own callbacks and not the dealloc entries of
  // the previous test's screens.
  void SetUp() override { lifecycle::take(); }
  ScreenDriver screen;
};

// ---- Lazy loading ----

TEST_F(ControllerTest, TheViewLoadsOnFirstNeedAndSeesPropertiesSetBefore) {
  auto s = Screen::make("S");
  // Set before the view exists; viewDidLoad copies it into titleSeenAtLoad, and the test checks
  // that copy.
  s->titleText = "设置";
  EXPECT_FALSE(s->isViewLoaded());
  EXPECT_TRUE(takeAppearance().isEmpty());

  auto v = s->view();
  EXPECT_TRUE(s->isViewLoaded());
  EXPECT_EQ(s->titleSeenAtLoad, "设置");
  EXPECT_EQ(v->frame(), QRectF(0, 0, 375, 667)) << "a plain view of the screen's size";
  // A second call must not load again; the log holds a single viewDidLoad.
  s->view();
  EXPECT_EQ(takeAppearance(), list({"S.viewDidLoad"})) << "loads once";
}

TEST_F(ControllerTest, PushingOntoAStackThatIsNotShownLoadsNothing) {
  auto root = Screen::make("R");
  auto nav = ui::NavigationController::create(root);
  auto next = Screen::make("N");
  nav->pushViewController(next, false);
  EXPECT_FALSE(root->isViewLoaded());
  EXPECT_FALSE(next->isViewLoaded());
  EXPECT_TRUE(takeAppearance().isEmpty());

  screen.show(nav);
  // The root lies under the pushed screen, so showing the stack loads only N.
  EXPECT_FALSE(root->isViewLoaded()) << "only the top screen is needed";
  EXPECT_EQ(takeAppearance(), list({"N.viewDidLoad", "N.willAppear", "N.didAppear"}));
  nav->popViewControllerAnimated(false);
  screen.runPending();
  // The pop needs runPending before it finishes. R loads first, then the callbacks of the leaving
  // N and the arriving R interleave, will before did.
  EXPECT_EQ(takeAppearance(), list({"R.viewDidLoad", "N.willDisappear", "R.willAppear", "N.didDisappear", "R.didAppear"}));
}

// ---- Lifetimes around requests ----

class RequestingScreen : public Screen {
 public:
  RequestingScreen() : Screen("requesting") {}
  int replies = 0;
  // The usual guard: a weak capture and the screen as the request's owner.
  void load() {
    // Weak, so the reply handler does not keep the screen alive.
    std::weak_ptr<RequestingScreen> weakSelf = weakSelfAs<RequestingScreen>();
    net::HttpRequest r;
    r.url = "http://127.0.0.1:8080/kemoraapi/v1/users/remind";
    net::HttpClient::shared().send(
        r,
        [weakSelf](const net::HttpResponse&) {
          // lock fails once the screen is gone, so the count is never touched on a destroyed
          // screen.
          if (auto self = weakSelf.lock()) ++self->replies;
        },
        [](const net::HttpError&, const net::HttpResponse&) {}, lifetime());
  }
};

TEST_F(ControllerTest, AReplyAfterItsScreenIsGoneDoesNothing) {
  auto root = Screen::make("R");
  auto nav = screen.showInNavigation(root);
  auto page = std::make_shared<RequestingScreen>();
  nav->pushViewController(page, false);
  page->load();
  std::weak_ptr<RequestingScreen> weakPage = page;
  // The test drops its own reference; the navigation stack now holds the only one until the pop.
  page.reset();

  nav->popViewControllerAnimated(false);
  screen.runPending();
  // The screen is freed after the pop even though its request is still pending.
  EXPECT_TRUE(weakPage.expired()) << "the pending request does not keep the screen";
  // respond succeeding shows that a matching GET was still waiting for its answer after the screen
  // died.
  EXPECT_TRUE(screen.http().respond("GET", "/users/remind", FakeHttp::Reply::json({{"code", 0}})));
  screen.runPending();  // would crash or count on a dead screen if the guard failed
  // Exactly one request was sent in all.
  EXPECT_EQ(screen.http().count(), 1);
}

class ThrowAwayScreen : public ui::ViewController {
 public:
  // Points to a counter owned by the test; it must be set before reloadTable, because both
  // handlers increment it.
  int* done = nullptr;
  // A screen made only to run its reload: the handlers hold it until one runs.
  void reloadTable() {
    // The strong self captured in both handlers is what keeps this controller alive after the
    // test's last reference goes out of scope.
    auto self = sharedSelfAs<ThrowAwayScreen>();
    net::HttpRequest r;
    r.url = "http://127.0.0.1:8080/kemoraapi/v1/users/jobs/v2";
    net::HttpClient::shared().send(
        r, [self](const net::HttpResponse&) { ++*self->done; },
        [self](const net::HttpError&, const net::HttpResponse&) { ++*self->done; });
  }
};

TEST_F(ControllerTest, AThrowAwayControllerLivesUntilItsRequestIsDone) {
  int done = 0;
  std::weak_ptr<ThrowAwayScreen> weak;
  {
    auto c = std::make_shared<ThrowAwayScreen>();
    c->done = &done;
    weak = c;
    c->reloadTable();
  }
  EXPECT_FALSE(weak.expired()) << "the request keeps it";
  // reloadTable never touches the view, so nothing has loaded.
  EXPECT_FALSE(weak.lock()->isViewLoaded());
  // Five seconds pass without an answer, and the controller is still held.
  screen.advance(5);
  EXPECT_FALSE(weak.expired());
  ASSERT_TRUE(screen.http().respond("GET", "/users/jobs/v2", FakeHttp::Reply::json({{"jobs", platform::Value::List{}}})));
  screen.runPending();
  // Only the success handler ran, once. The controller then expiring shows that nothing holds
  // either handler once a reply is handled.
  EXPECT_EQ(done, 1);
  EXPECT_TRUE(weak.expired()) << "and lets it go when done";
}

// ---- Child controllers ----

class ParentScreen : public Screen {
 public:
  ParentScreen() : Screen("parent") {}
  // Made with the parent; a child's view loads only when first needed, which for ranks is the
  // first transition.
  std::shared_ptr<Screen> tasks = Screen::make("tasks");
  std::shared_ptr<Screen> ranks = Screen::make("ranks");
  std::shared_ptr<ui::View> content;
  std::shared_ptr<ui::ViewController> current;
  // Both children are added, but only the tasks view goes into content; ranks stays a child with
  // no view on screen until a transition brings it in.
  void viewDidLoad() override {
    Screen::viewDidLoad();
    content = ui::View::create(QRectF(20, 100, 300, 400));
    view()->addSubview(content);
    addChildViewController(tasks);
    addChildViewController(ranks);
    fit(tasks);
    content->addSubview(tasks->view());
    tasks->didMoveToParentViewController(this);
    current = tasks;
  }
  // Fills content exactly: same size, origin zero.
  void fit(const std::shared_ptr<ui::ViewController>& child) { child->view()->setFrame(QRectF(0, 0, 300, 400)); }
  // The target is sized before the transition so it arrives at 300 x 400. The completion keeps
  // from as current if the transition did not finish.
  void show(const std::shared_ptr<ui::ViewController>& from, const std::shared_ptr<ui::ViewController>& to) {
    fit(to);
    // Lasts 0.1 seconds. The completion captures this raw, so the parent must outlive the
    // transition.
    transitionFromViewController(from, to, 0.1, [this, from, to](bool finished) {
      lifecycle::log() << QStringLiteral("transition finished=%1").arg(finished);
      current = finished ? to : from;
    });
  }
};

TEST_F(ControllerTest, ChildTransitionCrossDissolvesAndForwardsAppearance) {
  auto parent = std::make_shared<ParentScreen>();
  screen.show(parent);
  // Both screens load first; after that, at each step the parent's callback comes before its shown
  // child's.
  EXPECT_EQ(takeAppearance(), list({"parent.viewDidLoad", "tasks.viewDidLoad", "parent.willAppear", "tasks.willAppear",
                                    "parent.didAppear", "tasks.didAppear"}));
  EXPECT_EQ(parent->tasks->parentViewController(), parent);

  parent->show(parent->tasks, parent->ranks);
  // Starting the transition loads ranks and sends both will callbacks at once; the did callbacks
  // wait for the end.
  EXPECT_EQ(takeAppearance(), list({"ranks.viewDidLoad", "tasks.willDisappear", "ranks.willAppear"}));
  // Halfway through the 0.1 seconds, the ranks view's presented alpha must lie strictly between 0
  // and 1, showing a cross-dissolve.
  screen.advance(0.05);
  const qreal alpha = parent->ranks->view()->presentedAlpha();
  EXPECT_GT(alpha, 0.0);
  EXPECT_LT(alpha, 1.0);
  // 0.05 + 0.06 = 0.11 seconds passes the 0.1 duration, so the transition completes.
  screen.advance(0.06);
  EXPECT_EQ(takeAppearance(), list({"tasks.didDisappear", "ranks.didAppear", "transition finished=1"}));
  EXPECT_EQ(parent->current, parent->ranks);
  EXPECT_EQ(parent->ranks->view()->superview(), parent->content);
  EXPECT_EQ(parent->ranks->view()->frame(), QRectF(0, 0, 300, 400));
  // The from view is removed from content when the transition completes.
  EXPECT_EQ(parent->tasks->view()->superview(), nullptr);

  // Leaving the parent takes the shown child with it, and only that one.
  parent->beginAppearanceTransition(false, false);
  parent->endAppearanceTransition();
  // Tasks is no longer shown, so it gets nothing.
  EXPECT_EQ(takeAppearance(), list({"parent.willDisappear", "ranks.willDisappear", "parent.didDisappear", "ranks.didDisappear"}));
}

TEST_F(ControllerTest, TransitionFromTheHiddenChildLeavesTheShownOneOnScreen) {
  auto parent = std::make_shared<ParentScreen>();
  screen.show(parent);
  takeAppearance();
  // The first tap on the tasks half while tasks already shows.
  parent->show(parent->ranks, parent->tasks);
  // 0.2 seconds passes the 0.1 duration.
  screen.advance(0.2);
  // Neither child gets appearance callbacks, since tasks never left and ranks never came; only the
  // completion logs.
  EXPECT_EQ(takeAppearance(), list({"transition finished=1"}));
  EXPECT_EQ(parent->tasks->view()->superview(), parent->content);
  // Tasks is left fully opaque, not faded out.
  EXPECT_EQ(parent->tasks->view()->alpha(), 1.0);
}

TEST_F(ControllerTest, RemovingAChildDetachesIt) {
  auto parent = std::make_shared<ParentScreen>();
  // Asking for the view runs viewDidLoad, which adds both children.
  parent->view();
  auto ranks = parent->ranks;
  // willMoveToParentViewController(nullptr) first, then the removal, as a child is detached.
  ranks->willMoveToParentViewController(nullptr);
  ranks->removeFromParentViewController();
  EXPECT_EQ(ranks->parentViewController(), nullptr);
  // Only tasks remains a child.
  EXPECT_EQ(parent->childViewControllers().size(), 1u);
}

// ---- Touches on the background ----

TEST_F(ControllerTest, ATapOnTheBareBackgroundReachesTheScreen) {
  auto s = Screen::make("S");
  screen.showInNavigation(s);
  auto button = ui::Button::create(QRectF(100, 100, 100, 44));
  button->setTitle("登 录");
  int taps = 0;
  button->onTouchUpInside([&] { ++taps; });
  s->view()->addSubview(button);

  ASSERT_TRUE(screen.tapText("登 录"));
  EXPECT_EQ(taps, 1);
  // The button consumed the touch, so the screen's touchesBegan did not run.
  EXPECT_EQ(s->backgroundTouches, 0) << "the button took that one";
  // (300, 500) lies outside the button, on bare background, so it reaches the screen's
  // touchesBegan.
  ASSERT_TRUE(screen.tapAt(QPointF(300, 500)));
  EXPECT_EQ(s->backgroundTouches, 1);
}

TEST_F(ControllerTest, TheDriverRefusesToTapHiddenOrCoveredViews) {
  auto s = Screen::make("S");
  screen.show(s);
  auto hidden = ui::Button::create(QRectF(10, 10, 100, 44));
  hidden->setHidden(true);
  s->view()->addSubview(hidden);
  auto under = ui::Button::create(QRectF(10, 100, 100, 44));
  s->view()->addSubview(under);
  // Spans y 90 to 190 over the second button (y 100 to 144), and is added last, so it sits on top.
  auto cover = ui::View::create(QRectF(0, 90, 375, 100));
  s->view()->addSubview(cover);

  // The result converts to false on refusal and carries a reason; for a hidden view the reason
  // mentions "hidden".
  auto r = screen.tap(hidden);
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("hidden"), std::string::npos) << r.message();
  // For a covered view the reason contains "would reach", naming where the touch would land
  // instead.
  r = screen.tap(under);
  EXPECT_FALSE(r);
  EXPECT_NE(std::string(r.message()).find("would reach"), std::string::npos) << r.message();
  EXPECT_FALSE(screen.tapText("nothing shows this"));
}

// ---- System alert and action sheet ----

TEST_F(ControllerTest, TheSystemAlertShowsItsMessageOverEverythingAndReportsTheButton) {
  auto s = Screen::make("S");
  screen.show(s);
  // Fills the whole screen under the alert, so any refused tap on it shows the alert covers
  // everything.
  auto below = ui::Button::create(QRectF(0, 0, 375, 667));
  s->view()->addSubview(below);
  int chosen = -1;
  ui::AlertController::alert("今日兑换已开始", [&](int i) { chosen = i; })->show();
  EXPECT_TRUE(screen.isShowing("今日兑换已开始"));
  EXPECT_FALSE(screen.tap(below)) << "the alert covers the screen";
  auto panel = screen.alert();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->buttonTitles(), QStringList{"确定"});
  // Saves a picture of the screen with the alert shown, under the name "system-alert".
  screen.snapshot("system-alert");

  ASSERT_TRUE(screen.tapText("确定"));
  // The alert's only button has index 0.
  EXPECT_EQ(chosen, 0);
  EXPECT_FALSE(screen.isShowing("今日兑换已开始"));
  EXPECT_EQ(screen.alert(), nullptr);
  // Once the alert is dismissed, the button below can be tapped again.
  EXPECT_TRUE(screen.tap(below));
}

// One run's entry: the title to tap and the index the callback must report for it.
struct SheetCase {
  const char* title;
  int index;
};

class ActionSheetTest : public ControllerTest, public ::testing::WithParamInterface<SheetCase> {};

TEST_P(ActionSheetTest, ReportsTheIndexOfTheEntryTapped) {
  auto s = Screen::make("S");
  screen.show(s);
  int chosen = -1;
  // Indices follow the sheet's own order: 拍照 0 as the destructive entry, 从手机相册上传 1, and 取消 last at
  // 2, though it is passed first.
  auto sheet = ui::AlertController::actionSheet({}, "取消", "拍照", {"从手机相册上传"}, [&](int i) { chosen = i; });
  sheet->showInView(s->view());
  EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
  EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
  EXPECT_EQ(sheet->cancelButtonIndex(), 2);
  // Only the first run saves a picture, so the three runs do not write the same image three times.
  if (GetParam().index == 0) screen.snapshot("action-sheet");

  ASSERT_TRUE(screen.tapText(QString::fromUtf8(GetParam().title)));
  EXPECT_EQ(chosen, GetParam().index);
  EXPECT_FALSE(sheet->isVisible());
  // Every entry, cancel included, dismisses the sheet.
  EXPECT_FALSE(screen.isShowing("取消"));
}

INSTANTIATE_TEST_SUITE_P(Entries, ActionSheetTest,
                         ::testing::Values(SheetCase{"拍照", 0}, SheetCase{"从手机相册上传", 1}, SheetCase{"取消", 2}));

}  // namespace

// ---- Typing through the driver ----

namespace {

class FormScreen : public Screen, public ui::TextFieldDelegate {
 public:
  FormScreen() : Screen("form") {}
  std::shared_ptr<ui::TextField> mobile;
  int returns = 0;
  void viewDidLoad() override {
    Screen::viewDidLoad();
    mobile = ui::TextField::create(QRectF(20, 200, 300, 40));
    mobile->setKeyboardType(ui::KeyboardType::NumberPad);
    // The screen is its own field delegate, taken from shared_from_this, so it must already be
    // owned by a shared_ptr when its view loads; the test uses make_shared.
    mobile->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    view()->addSubview(mobile);
  }
  // Counts each return and gives up focus, which the test then checks.
  bool textFieldShouldReturn(ui::TextField& field) override {
    ++returns;
    field.resignFirstResponder();
    return true;
  }
};

TEST_F(ControllerTest, TheDriverTypesIntoAFieldAndPressesReturn) {
  auto form = std::make_shared<FormScreen>();
  screen.show(form);
  // type succeeds even though the number pad refuses the letters, and it leaves the field focused.
  ASSERT_TRUE(screen.type(form->mobile, "138abc0013"));
  EXPECT_EQ(form->mobile->text(), "1380013") << "a number pad admits digits only";
  EXPECT_TRUE(form->mobile->isFirstResponder());
  EXPECT_TRUE(screen.isShowing("1380013"));
  // Replaces the whole content: the result is "139", not the old digits followed by 139.
  ASSERT_TRUE(screen.replaceText(form->mobile, "139"));
  EXPECT_EQ(form->mobile->text(), "139");
  // Pressing return goes through textFieldShouldReturn on the screen.
  ASSERT_TRUE(screen.pressReturn(form->mobile));
  EXPECT_EQ(form->returns, 1);
  EXPECT_FALSE(form->mobile->isFirstResponder());
}

}  // namespace

namespace {

TEST_F(ControllerTest, TheDriverDragsAScrollViewAndSavesWhatShows) {
  auto s = Screen::make("S");
  screen.show(s);
  // 300 high over 1200 of content, so there are 900 points to scroll.
  auto scroll = ui::ScrollView::create(QRectF(0, 100, 375, 300));
  scroll->setContentSize(QSizeF(375, 1200));
  auto label = ui::Label::create(QRectF(20, 20, 300, 30));
  label->setText("第一行");
  scroll->addSubview(label);
  s->view()->addSubview(scroll);

  // Drags the content 150 points up.
  ASSERT_TRUE(screen.drag(scroll, QPointF(0, -150)));
  // Lets any movement after the drag finish before the offset is read; the check only asks for
  // more than 100.
  screen.settle();
  EXPECT_GT(scroll->contentOffset().y(), 100);

  // snapshot returns the saved file's path, and an empty path means nothing was written.
  const QString path = screen.snapshot("driver-scrolled");
  ASSERT_FALSE(path.isEmpty());
  // Loading the file back checks that a readable image was written.
  QImage image(path);
  EXPECT_FALSE(image.isNull());
}

}  // namespace
