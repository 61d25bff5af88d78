// The modal dialog: backdrop, a panel sized to its page, one or two buttons
// whose taps go to the delegate, and a failed page that still gets its way out.
#include "test_helpers_fixture.h"

#include "platform/ui/WebEngineTest.h"
#include "platform/ui/Color.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/ViewController.h"
#include "shell/AlertView.h"

namespace {

// An empty controller whose view hosts the dialog, so tests can check which view the dialog stays
// attached to.
class PlainScreen : public ui::ViewController {};

// Counts taps per delegate method, so a test can tell which button reached which method and how
// many times.
class Answers : public AlertViewDelegate {
 public:
  void clickLeft() override { ++left; }
  void clickRight() override { ++right; }
  int left = 0;
  int right = 0;
};

// The text contains a <b> tag, so the dialog shows it as HTML in a web view, and its rendered
// height drives the layout.
constexpr const char* kText = "你选择的年级是<b>三年级</b>，确定后不能修改。";

}  // namespace

class AlertViewTest : public ShellTest {
 protected:
  // Uses the same text, alignment, colour and size as renderedHeight(), so the measured height
  // matches the one the dialog lays out with. A null title skips setTitleString and selects the
  // layout without a title, and the delegate is set before the dialog joins the page.
  std::shared_ptr<AlertView> present(const QStringList& titles, const QString& title) {
    page_ = std::make_shared<PlainScreen>();
    screen().show(page_);
    auto alert = AlertView::initWithFrame(ui::mainScreenBounds(), kText, "center", "#a86d28", 13);
    alert->setTitleArray(titles);
    if (!title.isNull()) alert->setTitleString(title);
    alert->setDelegate(answers_);
    page_->view()->addSubview(alert);
    return alert;
  }
  // The rendered size the test engine reports for the dialog's page.
  static qreal renderedHeight() {
    // The width is the 375-point test screen minus a d(132) margin on each side, the same content
    // width cw that the layout tests expect for the web view.
    return ui::WebEngineTest::measureHeight(AlertView::pageHtml(kText, "center", "#a86d28", 13), 375 - 2 * ui::d(132));
  }
  std::shared_ptr<PlainScreen> page_;
  std::shared_ptr<Answers> answers_ = std::make_shared<Answers>();
};

TEST_F(AlertViewTest, OnlyTheBackdropUntilThePageHasLoaded) {
  auto alert = present({"确定"}, QString());
  EXPECT_TRUE(sameRect(alert->blackView()->frame(), QRectF(0, 0, 375, 667)));
  EXPECT_NEAR(alert->blackView()->backgroundColor().alphaF(), 0.8, 0.01);
  EXPECT_TRUE(alert->webView()->isHidden());
  EXPECT_EQ(alert->leftButton(), nullptr);
  EXPECT_EQ(alert->panelView(), nullptr);
  EXPECT_TRUE(alert->webView()->html().startsWith(
      "<html><body style=\"text-align:center;color:#a86d28;font-size:13px;\">"));
}

// Traced with the rendered height ch: the panel starts at d(318), d(132) above the text at d(450),
// and ends at d(638)+ch. The buttons start at d(470)+ch, d(20) below the text, and end at
// d(581)+ch, inside the panel.
TEST_F(AlertViewTest, TwoButtonsWithTitleFollowTheRenderedText) {
  auto alert = present({"取消", "确定"}, "提示");
  screen().advance(0.1);
  ASSERT_TRUE(alert->isLaidOut());
  const qreal cw = 375 - 2 * d(132);
  const qreal ch = renderedHeight();
  ASSERT_GT(ch, 0);
  EXPECT_TRUE(sameRect(alert->webView()->frame(), QRectF(d(132), d(450), cw, ch)));
  EXPECT_FALSE(alert->webView()->isHidden());
  EXPECT_TRUE(sameRect(alert->panelView()->frame(), QRectF(d(100), d(318), d(550), ch + d(320))));
  EXPECT_EQ(alert->panelView()->image().capInsets(), ui::EdgeInsets(25, 10, 25, 10));
  EXPECT_TRUE(sameRect(alert->titleLabel()->frame(), QRectF(d(132), d(350), cw, d(100))));
  EXPECT_EQ(alert->titleLabel()->text(), "提示");
  ASSERT_TRUE(alert->leftButton() && alert->rightButton());
  EXPECT_TRUE(sameRect(alert->leftButton()->frame(), QRectF(d(135), d(470) + ch, d(220), d(111))));
  EXPECT_TRUE(sameRect(alert->rightButton()->frame(), QRectF(d(395), d(470) + ch, d(220), d(111))));
  EXPECT_EQ(alert->rightButton()->image(ui::ControlState::Normal).name(), "select_grade_rightbt");
  EXPECT_EQ(alert->rightButton()->kmlabel()->text(), "确定");
  // The text sits above the panel.
  const auto& subs = alert->subviews();
  // The web view comes later in subviews than the panel, so it is drawn over it.
  EXPECT_GT(std::find(subs.begin(), subs.end(), alert->webView()), std::find(subs.begin(), subs.end(), alert->panelView()));

  EXPECT_FALSE(screen().snapshot("shell-dialog-two-buttons").isEmpty());

  // The taps go right, left, right, which yields 2 and 1: each tap reaches its delegate method
  // exactly once.
  ASSERT_TRUE(screen().tap(alert->rightButton()));
  ASSERT_TRUE(screen().tap(alert->leftButton()));
  ASSERT_TRUE(screen().tap(alert->rightButton()));
  EXPECT_EQ(answers_->left, 1);
  EXPECT_EQ(answers_->right, 2);
  EXPECT_EQ(alert->superview(), page_->view());  // the owner closes it, not the dialog
}

TEST_F(AlertViewTest, OneButtonCentredWithoutTitle) {
  auto alert = present({"知道了"}, QString());
  screen().advance(0.1);
  const qreal ch = renderedHeight();
  // With one button and no title, the panel starts at d(418) and ends at d(418)+ch+d(220) =
  // d(638)+ch, the same bottom as the layout with a title.
  EXPECT_EQ(alert->rightButton(), nullptr);
  EXPECT_EQ(alert->titleLabel(), nullptr);
  ASSERT_TRUE(alert->leftButton());
  EXPECT_NEAR(alert->leftButton()->frame().center().x(), 187.5, 0.01);
  EXPECT_EQ(alert->leftButton()->image(ui::ControlState::Normal).name(), "select_grade_leftbt");
  // Without a title the panel starts 32d above the text and is 220d taller.
  EXPECT_TRUE(sameRect(alert->panelView()->frame(), QRectF(d(100), d(450) - d(32), d(550), ch + d(220))));
  ASSERT_TRUE(screen().tap(alert->leftButton()));
  EXPECT_EQ(answers_->left, 1);
  EXPECT_EQ(answers_->right, 0);
}

// The failure is delivered by hand before the load finishes; the layout must still produce a panel
// taller than its fixed d(320) share, with both buttons inside it.
TEST_F(AlertViewTest, FailedPageStillGetsAPanelAndItsButtons) {
  auto alert = present({"取消", "确定"}, "提示");
  alert->webViewDidFailLoad(*alert->webView(), "无法打开网页");
  screen().advance(0.1);  // the late finish of the original load changes nothing
  ASSERT_TRUE(alert->isLaidOut());
  ASSERT_TRUE(alert->panelView());
  EXPECT_GT(alert->panelView()->frame().height(), d(320));
  ASSERT_TRUE(alert->leftButton() && alert->rightButton());
  EXPECT_GT(alert->leftButton()->frame().y(), alert->panelView()->frame().y());
  EXPECT_LT(alert->leftButton()->frame().bottom(), alert->panelView()->frame().bottom());
  // Exactly two buttons shows that the load finishing late did not lay out a second pair.
  EXPECT_EQ(alert->subviewsOfType<ComButtom>().size(), 2u);
  ASSERT_TRUE(screen().tap(alert->leftButton()));
  EXPECT_EQ(answers_->left, 1);
}

// Clearing the delegate with {} still lets the tap land, but neither counter moves.
TEST_F(AlertViewTest, NoDelegateMakesTheButtonsDoNothing) {
  auto alert = present({"确定"}, QString());
  alert->setDelegate({});
  screen().advance(0.1);
  ASSERT_TRUE(screen().tap(alert->leftButton()));
  EXPECT_EQ(answers_->left, 0);
}

// Each 0.8-alpha backdrop passes a fifth of what lies under it: white 255 becomes about 51 under
// one and about 10 under two, within 3 either way.
TEST_F(AlertViewTest, SecondDialogDimsTheScreenAgain) {
  auto first = present({"确定"}, QString());
  page_->view()->setBackgroundColor(ui::white());
  screen().advance(0.1);
  // A corner no panel covers: each backdrop lets a fifth of what is under it through.
  const QColor once = ui::snapshot(page_->view()).pixelColor(5, 5);
  // The second dialog gets no titles or delegate; only its backdrop matters for the pixel read at
  // (5, 5).
  auto second = AlertView::initWithFrame(ui::mainScreenBounds(), "再确认一次", "left", "#a86d28", 12);
  page_->view()->addSubview(second);
  screen().advance(0.1);
  const QColor twice = ui::snapshot(page_->view()).pixelColor(5, 5);
  EXPECT_NEAR(once.red(), 255 * 0.2, 3);
  EXPECT_NEAR(twice.red(), 255 * 0.2 * 0.2, 3);
}
