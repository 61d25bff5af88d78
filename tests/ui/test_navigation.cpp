// Navigation stacks, tab switches and presentations: what each screen is told,
// in which order and when, and what ends up on screen.
#include "ScreenDriver.h"
#include "test_controller_log.h"

#include "platform/ui/Animation.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

using lifecycle::Screen;
using lifecycle::list;
using lifecycle::takeAppearance;

namespace {

// Fixture for every test in this file; TabTest and SwipeBackTest derive from it.
class NavigationTest : public ::testing::Test {
 protected:
  // Empties the lifecycle log so entries left by earlier tests, such as late deallocs, do not
  // reach the expectations.
  void SetUp() override { lifecycle::take(); }
  // Shows controllers in the window, advances animation time, runs queued loop work and simulates
  // touches.
  ScreenDriver screen;
};

// ---- Push and pop ----

TEST_F(NavigationTest, PushRunsTheCallbacksDuringTheCallInThePlatformsOrder) {
  auto a = Screen::make("A");
  auto nav = screen.showInNavigation(a);
  // Showing the first screen loads its view and runs both appearance callbacks inside the call.
  EXPECT_EQ(takeAppearance(), list({"A.viewDidLoad", "A.willAppear", "A.didAppear"}));

  auto b = Screen::make("B");
  nav->pushViewController(b, false);
  // A non-animated push runs everything inside the call: the new screen loads first, then the
  // will-callbacks, then the did-callbacks, each time the leaving screen before the arriving one.
  EXPECT_EQ(takeAppearance(), list({"B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(screen.topViewController(), b);
  EXPECT_EQ(b->navigationController(), nav);
  // Only the top screen's view is in the stack's content.
  EXPECT_EQ(b->view()->superview(), nav->contentView());
  // The covered screen's view is taken out of the hierarchy, not just hidden underneath.
  EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(NavigationTest, AnimatedPushSlidesInFromTheRightAndEndsWithTheDidCallbacks) {
  auto a = Screen::make("A");
  auto nav = screen.showInNavigation(a);
  // Discards the callbacks from showing A so the next expectation sees only the push.
  takeAppearance();
  auto b = Screen::make("B");
  nav->pushViewController(b, true);
  // An animated push delivers only the load and the will-callbacks during the call; the
  // did-callbacks wait for the slide to end.
  EXPECT_EQ(takeAppearance(), list({"B.viewDidLoad", "A.willDisappear", "B.willAppear"}));
  // presentedFrame is where the view is drawn at this moment; on the 375-point wide screen, x
  // above 300 means the slide has barely begun.
  EXPECT_GT(b->view()->presentedFrame().x(), 300);  // still off to the right
  EXPECT_TRUE(nav->isTransitioning());

  // Two steps of 0.2 seconds cover the slide; after the first, the view is partway in and no
  // callback has run yet.
  screen.advance(0.2);
  const qreal midway = b->view()->presentedFrame().x();
  EXPECT_GT(midway, 0);
  EXPECT_LT(midway, 375);
  EXPECT_TRUE(takeAppearance().isEmpty());

  screen.advance(0.2);
  EXPECT_EQ(takeAppearance(), list({"A.didDisappear", "B.didAppear"}));
  EXPECT_EQ(b->view()->presentedFrame().x(), 0);
  EXPECT_FALSE(nav->isTransitioning());
  EXPECT_EQ(a->view()->superview(), nullptr);
}

TEST_F(NavigationTest, PopChangesTheStackAtOnceButTellsTheScreensFromTheLoop) {
  auto a = Screen::make("A");
  auto nav = screen.showInNavigation(a);
  nav->pushViewController(Screen::make("B"), false);
  takeAppearance();

  // The pop returns the removed screen and updates the stack at once, but every callback is
  // deferred to the run loop.
  auto popped = nav->popViewControllerAnimated(false);
  ASSERT_TRUE(popped);
  EXPECT_EQ(std::static_pointer_cast<Screen>(popped)->name(), "B");
  EXPECT_EQ(nav->viewControllers().size(), 1u);
  EXPECT_EQ(nav->topViewController(), a);
  EXPECT_TRUE(takeAppearance().isEmpty()) << "nothing runs inside the pop itself";

  // Dropping the last outside reference lets B deallocate, which the log records once the queued
  // work runs.
  popped.reset();
  screen.runPending();
  auto entries = lifecycle::take();
  EXPECT_TRUE(entries.contains("B.dealloc")) << "the stack let it go";
  // Where the dealloc falls among the appearance callbacks is not pinned down, so it is removed
  // before the order is compared.
  entries.removeAll("B.dealloc");
  EXPECT_EQ(entries, list({"B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear"}));
}

TEST_F(NavigationTest, TheScreenBelowAppearsOnlyAfterTheReplyHandlerThatPoppedHasFinished) {
  // A login reply stores the token, pops the login screen, and only then
  // stores the instant-messaging token; the screen below checks both.
  auto gate = Screen::make("gate");
  auto nav = screen.showInNavigation(gate);
  auto login = Screen::make("login");
  nav->pushViewController(login, false);

  bool token = false, imToken = false;
  bool bothSeenByGate = false;
  // If appearance callbacks ran inside the pop, the gate would see imToken still false here.
  gate->onWillAppear = [&] { bothSeenByGate = token && imToken; };
  // Fakes the JSON reply for the POST so runPending can deliver it.
  screen.http().onPath("POST", "/kemoraapi/v1/auth").json({{"token", "t"}});
  // The handler holds login weakly so the pending request does not keep the screen alive.
  std::weak_ptr<Screen> weakLogin = login;
  net::HttpRequest request;
  request.method = "POST";
  request.url = "http://127.0.0.1:8080/kemoraapi/v1/auth";
  net::HttpClient::shared().send(
      request,
      [weakLogin, &token, &imToken](const net::HttpResponse&) {
        auto self = weakLogin.lock();
        if (!self) return;
        token = true;
        self->navigationController()->popViewControllerAnimated(false);
        // Set after the pop returns; the expectation below needs this to happen before
        // gate.willAppear runs.
        imToken = true;
      },
      {}, login->lifetime());
  // From here on, only the stack holds login, so popping it is what lets it go.
  login.reset();
  takeAppearance();

  // Delivers the reply first, then the callbacks the pop queued.
  screen.runPending();
  EXPECT_TRUE(bothSeenByGate);
  EXPECT_EQ(takeAppearance(), list({"login.willDisappear", "gate.willAppear", "login.didDisappear", "gate.didAppear"}));
}

TEST_F(NavigationTest, AnimatedPopSlidesTheTopScreenAwayToTheRight) {
  auto a = Screen::make("A");
  auto nav = screen.showInNavigation(a);
  auto b = Screen::make("B");
  nav->pushViewController(b, false);
  takeAppearance();

  nav->popViewControllerAnimated(true);
  // Like a plain pop, the animated one starts from the loop; afterwards only the will-callbacks
  // have run.
  screen.runPending();
  EXPECT_EQ(takeAppearance(), list({"B.willDisappear", "A.willAppear"}));
  screen.advance(0.2);
  EXPECT_GT(b->view()->presentedFrame().x(), 0);
  // 0.2 + 0.3 seconds is past the end of the slide, so the did-callbacks have run and B's view is
  // detached.
  screen.advance(0.3);
  EXPECT_EQ(takeAppearance(), list({"B.didDisappear", "A.didAppear"}));
  EXPECT_EQ(b->view()->superview(), nullptr);
  EXPECT_EQ(a->view()->presentedFrame().x(), 0);
}

TEST_F(NavigationTest, PopToAndPopToRootTellOnlyTheLeavingTopAndTheArrivingScreen) {
  auto root = Screen::make("R");
  auto nav = screen.showInNavigation(root);
  auto s1 = Screen::make("S1"), s2 = Screen::make("S2"), s3 = Screen::make("S3");
  nav->pushViewController(s1, false);
  nav->pushViewController(s2, false);
  nav->pushViewController(s3, false);
  takeAppearance();

  // Returns the removed screens bottom to top; only the leaving top S3 and the arriving S1 are
  // told, and S2, never on screen, gets nothing.
  auto popped = nav->popToViewController(s1, false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(popped[0], s2);
  EXPECT_EQ(popped[1], s3);
  screen.runPending();
  EXPECT_EQ(takeAppearance(), list({"S3.willDisappear", "S1.willAppear", "S3.didDisappear", "S1.didAppear"}));

  // s2 was popped above and can be pushed again.
  nav->pushViewController(s2, false);
  takeAppearance();
  popped = nav->popToRootViewControllerAnimated(false);
  ASSERT_EQ(popped.size(), 2u);
  EXPECT_EQ(nav->viewControllers(), std::vector<std::shared_ptr<ui::ViewController>>{root});
  screen.runPending();
  EXPECT_EQ(takeAppearance(), list({"S2.willDisappear", "R.willAppear", "S2.didDisappear", "R.didAppear"}));

  // Nothing to pop: nothing happens.
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
  EXPECT_TRUE(nav->popToRootViewControllerAnimated(false).empty());
  EXPECT_TRUE(nav->popToViewController(s3, false).empty()) << "not in the stack";
  screen.runPending();
  EXPECT_TRUE(takeAppearance().isEmpty());
}

TEST_F(NavigationTest, StackSnapshotNeighboursAndClassTests) {
  class Special : public Screen {
   public:
    Special() : Screen("special") {}
  };
  auto root = Screen::make("R");
  // Never shown, so no view reaches the screen; the stack can still be queried and changed.
  auto nav = ui::NavigationController::create(root);
  auto special = std::make_shared<Special>();
  auto last = Screen::make("L");
  nav->pushViewController(special, false);
  nav->pushViewController(last, false);

  // viewControllers returns a copy, so the pop below leaves this one at three.
  auto stack = nav->viewControllers();
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(nav->viewControllerBelow(last.get()), special);
  EXPECT_EQ(nav->viewControllerBelow(root.get()), nullptr);
  int specials = 0;
  for (auto& c : stack)
    if (std::dynamic_pointer_cast<Special>(c)) ++specials;
  EXPECT_EQ(specials, 1);
  // The snapshot does not follow later changes.
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(stack.size(), 3u);
  EXPECT_EQ(nav->viewControllers().size(), 2u);
  EXPECT_TRUE(nav->isNavigationBarHidden());
  nav->setNavigationBarHidden(false);
  // Asking to show the bar has no effect; it stays hidden.
  EXPECT_TRUE(nav->isNavigationBarHidden()) << "screens draw their own bar";
  EXPECT_TRUE(nav->isInteractivePopGestureEnabled());
  nav->setInteractivePopGestureEnabled(false);
  EXPECT_FALSE(nav->isInteractivePopGestureEnabled());
}

TEST_F(NavigationTest, APushDuringASlideEndsTheSlideFirst) {
  auto a = Screen::make("A");
  auto nav = screen.showInNavigation(a);
  takeAppearance();
  auto b = Screen::make("B"), c = Screen::make("C");
  nav->pushViewController(b, true);
  screen.advance(0.1);
  // A non-animated push during a running slide first completes B's push, did-callbacks included,
  // before C's sequence begins.
  nav->pushViewController(c, false);
  EXPECT_EQ(takeAppearance(), list({"B.viewDidLoad", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear",
                                    "C.viewDidLoad", "B.willDisappear", "C.willAppear", "B.didDisappear",
                                    "C.didAppear"}));
  // Runs out the remaining time and queued work; nothing is left over from the interrupted slide.
  screen.settle();
  EXPECT_TRUE(takeAppearance().isEmpty());
  // Only C's view remains in the content view; A's and B's were removed.
  EXPECT_EQ(nav->contentView()->subviews().size(), 1u);
  EXPECT_EQ(nav->contentView()->subviews()[0], c->view());
}

TEST_F(NavigationTest, OverlaysOnTheStacksViewStayAboveEveryPushedScreen) {
  auto nav = screen.showInNavigation(Screen::make("A"));
  auto letter = ui::View::create(QRectF(100, 100, 80, 80));
  letter->setBackgroundColor(Qt::red);
  // Added to the stack's own view, beside the content view rather than inside it.
  nav->view()->addSubview(letter);
  auto b = Screen::make("B");
  nav->pushViewController(b, false);
  auto views = nav->view()->subviews();
  ASSERT_EQ(views.size(), 2u);
  // Pushed screens go into contentView, so the overlay stays last and is drawn above them.
  EXPECT_EQ(views.back(), letter);
  EXPECT_TRUE(b->view()->isDescendantOfView(nav->contentView().get()));
}

// One swipe case: whether the gesture is on, how many screens the stack holds, where the drag
// starts, and whether it should pop.
struct SwipeCase {
  const char* name;
  bool enabled;
  int stackSize;
  qreal startX;
  bool pops;
};

class SwipeBackTest : public NavigationTest, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(SwipeBackTest, ADragFromTheLeftEdgePopsOnlyWhenSwitchedOnAndSomethingIsBelow) {
  const auto& c = GetParam();
  auto nav = screen.showInNavigation(Screen::make("R"));
  // Pushes stackSize - 1 screens above the root, so a stackSize of 1 leaves the root alone.
  for (int i = 1; i < c.stackSize; ++i) nav->pushViewController(Screen::make("S"), false);
  nav->setInteractivePopGestureEnabled(c.enabled);
  auto top = nav->topViewController();
  // Covers the whole top screen so the press lands on a view and the tap shows that movement is
  // needed to pop.
  auto grip = ui::View::create(QRectF(0, 0, 375, 667));  // what the finger lands on
  top->view()->addSubview(grip);
  ASSERT_TRUE(screen.press(grip));
  screen.release();
  screen.settle();
  EXPECT_EQ(int(nav->viewControllers().size()), c.stackSize) << "a tap alone never pops";
  // A drag from x = startX, 120 points to the right.
  auto strip = ui::View::create(QRectF(c.startX - 1, 300, 2, 2));
  top->view()->addSubview(strip);
  ASSERT_TRUE(screen.drag(strip, QPointF(120, 5)));
  screen.settle();
  // Only "from the edge" pops; gesture off, root alone, or a mid-screen start leave the stack as
  // it was.
  EXPECT_EQ(int(nav->viewControllers().size()), c.pops ? c.stackSize - 1 : c.stackSize) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SwipeBackTest,
                         ::testing::Values(SwipeCase{"from the edge", true, 2, 5, true},
                                           SwipeCase{"switched off", false, 2, 5, false},
                                           SwipeCase{"root alone", true, 1, 5, false},
                                           SwipeCase{"from the middle", true, 2, 150, false}),
                         [](const auto& info) {
                           // Test names may hold only letters, digits and underscores, so e.g.
                           // "from the edge" becomes "from_the_edge".
                           std::string n = info.param.name;
                           for (auto& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// ---- Tabs ----

class TabTest : public NavigationTest {
 protected:
  // Builds five tabs, each a navigation stack around a root named T0 to T4, and keeps the roots so
  // tests can check them directly.
  std::shared_ptr<ui::TabBarController> makeTabs() {
    tabs = std::make_shared<ui::TabBarController>();
    std::vector<std::shared_ptr<ui::ViewController>> stacks;
    for (int i = 0; i < 5; ++i) {
      roots.push_back(Screen::make(QStringLiteral("T%1").arg(i)));
      stacks.push_back(ui::NavigationController::create(roots.back()));
    }
    tabs->setViewControllers(stacks);
    return tabs;
  }
  std::shared_ptr<ui::TabBarController> tabs;
  std::vector<std::shared_ptr<Screen>> roots;
};

TEST_F(TabTest, OnlyTheShownTabsRootLoadsItsView) {
  makeTabs();
  // Creating the tabs loads no view; only showing them does.
  EXPECT_FALSE(roots[0]->isViewLoaded());
  screen.show(tabs);
  EXPECT_EQ(takeAppearance(), list({"T0.viewDidLoad", "T0.willAppear", "T0.didAppear"}));
  for (int i = 1; i < 5; ++i) EXPECT_FALSE(roots[size_t(i)]->isViewLoaded()) << i;
  // A root in an unselected tab still reaches the tab controller through its stack.
  EXPECT_EQ(roots[2]->tabBarController(), tabs);
}

TEST_F(TabTest, SwitchingTabsTellsBothTopScreensAndReselectingTellsNobody) {
  makeTabs();
  screen.show(tabs);
  auto pushed = Screen::make("P");
  std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0])->pushViewController(pushed, false);
  takeAppearance();

  tabs->setSelectedIndex(3);
  // The leaving side is the top of tab 0's stack, P, not its root; T3 loads on its first
  // selection.
  EXPECT_EQ(takeAppearance(), list({"T3.viewDidLoad", "P.willDisappear", "T3.willAppear", "P.didDisappear", "T3.didAppear"}));
  EXPECT_EQ(screen.topViewController(), roots[3]);

  // Reselecting the current tab and out-of-range indices (7, and -1 with five tabs) change nothing
  // and queue no callbacks.
  tabs->setSelectedIndex(3);
  tabs->setSelectedIndex(7);
  tabs->setSelectedIndex(-1);
  screen.runPending();
  EXPECT_TRUE(takeAppearance().isEmpty());
  EXPECT_EQ(tabs->selectedIndex(), 3);

  tabs->setSelectedIndex(0);
  EXPECT_EQ(takeAppearance(), list({"T3.willDisappear", "P.willAppear", "T3.didDisappear", "P.didAppear"}));
}

TEST_F(TabTest, ContentFillsTheWholeViewAndTheApplicationsBarSitsOnTop) {
  makeTabs();
  screen.show(tabs);
  auto bar = ui::View::create(QRectF(0, 667 - 52, 375, 52));
  tabs->view()->addSubview(bar);
  // The content fills the whole 375 by 667 window; no room is reserved for a tab bar.
  EXPECT_EQ(tabs->contentView()->frame(), QRectF(0, 0, 375, 667));
  EXPECT_EQ(roots[0]->view()->frame(), QRectF(0, 0, 375, 667));
  tabs->setSelectedIndex(1);
  // Switching tabs keeps the application's bar last, drawn above the content.
  EXPECT_EQ(tabs->view()->subviews().back(), bar);
  EXPECT_TRUE(tabs->isTabBarHidden());
}

// ---- Presentation ----

TEST_F(TabTest, PresentingFromAPushedScreenCoversTheWholeWindowIncludingTheBar) {
  makeTabs();
  screen.show(tabs);
  auto bar = ui::Button::create(QRectF(0, 667 - 52, 375, 52));
  int barTaps = 0;
  bar->onTouchUpInside([&] { ++barTaps; });
  tabs->view()->addSubview(bar);
  auto nav0 = std::static_pointer_cast<ui::NavigationController>(tabs->viewControllers()[0]);
  auto pushed = Screen::make("P");
  nav0->pushViewController(pushed, false);
  takeAppearance();

  auto welcome = Screen::make("W");
  auto stack = ui::NavigationController::create(welcome);
  welcome->view()->setBackgroundColor(QColor(45, 92, 93));
  bool completed = false;
  // A non-animated presentation runs its callbacks and completion inside the call.
  pushed->presentViewController(stack, false, [&] { completed = true; });
  EXPECT_TRUE(completed);
  EXPECT_EQ(takeAppearance(), list({"W.viewDidLoad", "P.willDisappear", "W.willAppear", "P.didDisappear", "W.didAppear"}));
  EXPECT_EQ(pushed->presentedViewController(), stack);
  // The presenter is the tab controller at the root of the chain, not the pushed screen that
  // asked.
  EXPECT_EQ(welcome->presentingViewController(), tabs) << "presented from the root of the chain";
  EXPECT_EQ(screen.topViewController(), welcome);
  EXPECT_EQ(stack->view()->frame(), QRectF(0, 0, 375, 667));

  // The bar under the presentation can be neither seen nor tapped.
  bar->setTitle("学习");
  // The title gives isShowing text to look for; the presentation covers the bar, so it is neither
  // visible nor tappable.
  EXPECT_FALSE(screen.isShowing("学习"));
  EXPECT_FALSE(screen.tap(bar));
  EXPECT_EQ(barTaps, 0);
}

TEST_F(TabTest, DismissFromInsideThePresentedStackBringsThePresentersScreenBack) {
  makeTabs();
  screen.show(tabs);
  auto welcome = Screen::make("W");
  auto stack = ui::NavigationController::create(welcome);
  roots[0]->presentViewController(stack, false);
  auto login = Screen::make("L");
  stack->pushViewController(login, false);
  takeAppearance();

  bool completed = false;
  login->dismissViewController(false, [&] { completed = true; });
  // Dismissing from inside the presented stack clears the presenter's link at once; completion and
  // callbacks wait for the loop.
  EXPECT_EQ(roots[0]->presentedViewController(), nullptr) << "the model changes at once";
  EXPECT_FALSE(completed);
  EXPECT_TRUE(takeAppearance().isEmpty()) << "callbacks come from the loop";
  screen.runPending();
  EXPECT_TRUE(completed);
  // Only the stack's top, L, and the screen returned to, T0, are told; W below L gets nothing.
  EXPECT_EQ(takeAppearance(), list({"L.willDisappear", "T0.willAppear", "L.didDisappear", "T0.didAppear"}));
  EXPECT_EQ(stack->view()->superview(), nullptr);
  EXPECT_EQ(screen.topViewController(), roots[0]);
}

TEST_F(TabTest, APoppedScreenMayDismissItsPresentedStackFromViewWillDisappear) {
  // The welcome stack: a pager with a login screen on top. The login screen
  // pops itself after signing in; its viewWillDisappear hands the token to
  // the pager, which dismisses the whole presented stack.
  makeTabs();
  screen.show(tabs);
  auto pager = Screen::make("pager");
  auto stack = ui::NavigationController::create(pager);
  roots[0]->presentViewController(stack, false);
  auto login = Screen::make("login");
  stack->pushViewController(login, false);
  std::weak_ptr<Screen> weakPager = pager;
  // Holds the pager weakly so this callback does not keep it alive once the stack lets it go.
  login->onWillDisappear = [weakPager] {
    if (auto p = weakPager.lock()) p->dismissViewController(false);
  };
  std::weak_ptr<Screen> weakLogin = login;
  // After these resets, only the navigation and presentation chain holds these screens, so each
  // deallocates once removed.
  login.reset();
  pager.reset();
  stack.reset();
  lifecycle::take();

  weakLogin.lock()->navigationController()->popViewControllerAnimated(false);
  screen.runPending();
  // The dismissal asked for inside login.willDisappear waits until the pop has finished,
  // pager.didAppear included, then runs its own sequence; each screen deallocates only after its
  // own didDisappear.
  EXPECT_EQ(lifecycle::take(),
            list({"login.willDisappear", "pager.willAppear", "login.didDisappear", "login.dealloc", "pager.didAppear",
                  "pager.willDisappear", "T0.willAppear", "pager.didDisappear", "T0.didAppear", "pager.dealloc"}));
  EXPECT_EQ(screen.topViewController(), roots[0]);
  EXPECT_TRUE(screen.presentedControllers().empty());
}

TEST_F(TabTest, TheStudyTabMayPresentFromItsOwnViewWillAppear) {
  makeTabs();
  auto welcome = Screen::make("W");
  // The check keeps later appearances of T0 from presenting again.
  roots[0]->onWillAppear = [&] {
    if (!roots[0]->presentedViewController()) roots[0]->presentViewController(ui::NavigationController::create(welcome), false);
  };
  screen.show(tabs);
  // The presentation waits for the tab's own appearance to finish.
  EXPECT_EQ(takeAppearance(), list({"T0.viewDidLoad", "T0.willAppear", "W.viewDidLoad", "T0.didAppear",
                                    "T0.willDisappear", "W.willAppear", "T0.didDisappear", "W.didAppear"}));
  EXPECT_EQ(screen.topViewController(), welcome);
}

TEST_F(TabTest, APresentationMadeBeforeTheWindowShowsComesOnScreenWithIt) {
  makeTabs();
  auto w = Screen::make("W");
  // Presented before the window shows: W loads but is not told it appears.
  tabs->presentViewController(w, false);
  EXPECT_EQ(takeAppearance(), list({"W.viewDidLoad"})) << "nothing is on screen yet";
  screen.show(tabs);
  // T0 loads but never appears, since W covers it from the start.
  EXPECT_EQ(takeAppearance(), list({"T0.viewDidLoad", "W.willAppear", "W.didAppear"}));
  EXPECT_EQ(w->view()->superview(), screen.root());
  EXPECT_EQ(screen.root()->subviews().back(), w->view());
  EXPECT_EQ(screen.topViewController(), w);
}

TEST_F(TabTest, AnimatedPresentationSlidesUpAndDismissalSlidesDown) {
  makeTabs();
  screen.show(tabs);
  takeAppearance();
  auto w = Screen::make("W");
  bool presented = false;
  roots[0]->presentViewController(w, true, [&] { presented = true; });
  EXPECT_EQ(takeAppearance(), list({"W.viewDidLoad", "T0.willDisappear", "W.willAppear"}));
  // The slide up starts below y = 600 on the 667-point tall screen and reaches 0 after 0.4
  // seconds; completion runs only then.
  EXPECT_GT(w->view()->presentedFrame().y(), 600);
  screen.advance(0.2);
  EXPECT_GT(w->view()->presentedFrame().y(), 0);
  EXPECT_FALSE(presented);
  screen.advance(0.2);
  EXPECT_TRUE(presented);
  EXPECT_EQ(w->view()->presentedFrame().y(), 0);
  EXPECT_EQ(takeAppearance(), list({"T0.didDisappear", "W.didAppear"}));

  w->dismissViewController(true);
  // Dismissal, like a pop, starts its callbacks from the loop.
  screen.runPending();
  EXPECT_EQ(takeAppearance(), list({"W.willDisappear", "T0.willAppear"}));
  screen.advance(0.2);
  EXPECT_GT(w->view()->presentedFrame().y(), 0);
  screen.advance(0.3);
  EXPECT_EQ(takeAppearance(), list({"W.didDisappear", "T0.didAppear"}));
  EXPECT_EQ(w->view()->superview(), nullptr);
}

TEST_F(TabTest, DismissingTheLowerOfTwoPresentationsTakesBothAway) {
  makeTabs();
  screen.show(tabs);
  auto first = Screen::make("F"), second = Screen::make("S");
  roots[0]->presentViewController(first, false);
  first->presentViewController(second, false);
  EXPECT_EQ(screen.presentedControllers().size(), 2u);
  takeAppearance();

  // Dismissing from the lower presenter removes both presentations; only the visible S and the
  // returning T0 are told, and F, covered throughout, gets nothing.
  roots[0]->dismissViewController(false);
  screen.runPending();
  EXPECT_EQ(takeAppearance(), list({"S.willDisappear", "T0.willAppear", "S.didDisappear", "T0.didAppear"}));
  EXPECT_TRUE(screen.presentedControllers().empty());
  EXPECT_EQ(first->view()->superview(), nullptr);
  EXPECT_EQ(second->view()->superview(), nullptr);
}

}  // namespace
