// Web views on the test engine: loads finish on the next loop turn, the size
// scripts answer from a measure of the text, scripts answer asynchronously and
// never after their view is gone, the navigation policy, failures.
#include "platform/core/TestClock.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/WebAddressPolicy.h"
#include "platform/ui/WebEngineTest.h"
#include "platform/ui/WebView.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using ui::WebEngineTest;
using ui::WebView;

namespace {

// A page chain as the answering screen builds it: when a page has loaded,
// read its size, resize the page and note it.
class PageScreen : public ui::WebViewDelegate {
 public:
  // Records each delegate callback in arrival order, so tests can compare the exact sequence of
  // start, finish and fail entries.
  std::vector<std::string> calls;
  // Error strings from failed loads, one for each fail entry in calls.
  std::vector<QString> failures;
  // Every address the navigation hook was asked about, including the ones it refused.
  std::vector<QUrl> asked;
  // Answer the navigation hook gives; tests set it to false to check that a refusal stops both a
  // link and a direct request.
  bool allow = true;
  bool webViewShouldStartLoad(WebView&, const QUrl& url, ui::WebNavigationType) override {
    asked.push_back(url);
    return allow;
  }
  void webViewDidStartLoad(WebView&) override { calls.push_back("start"); }
  void webViewDidFinishLoad(WebView&) override { calls.push_back("finish"); }
  void webViewDidFailLoad(WebView&, const QString& error) override {
    calls.push_back("fail");
    failures.push_back(error);
  }
};

// Fixture for the view tests: each test gets a fresh delegate and a test clock whose deferred work
// it drains explicitly with runPending.
class WebTest : public ::testing::Test {
 protected:
  // Checks made before a runPending call rely on the engine not having delivered anything yet;
  // runPending is what lets loads and answers arrive.
  platform::TestClock clock;
  // The fixture keeps its own reference, so the recorded calls stay readable after a view has been
  // reset.
  std::shared_ptr<PageScreen> screen = std::make_shared<PageScreen>();
  // Every view created afterwards uses the test engine, which the first test confirms through
  // engine().kind().
  void SetUp() override { WebView::setDefaultEngine(WebView::Engine::Test); }
  // Empties the static page table filled by setPage, so registered pages do not carry into the
  // next test.
  void TearDown() override { WebEngineTest::clearPages(); }
  // Builds a view set up like the answering screen's: not opaque, clear background, no bouncing,
  // hidden. The default 690 px width is the width most size cases expect back from scrollWidth.
  std::shared_ptr<WebView> makeView(qreal width = 690, qreal height = 33) {
    auto v = WebView::create(QRectF(0, 5, width, height));
    v->setDelegate(screen);
    v->setOpaque(false);
    v->setBackgroundColor(Qt::transparent);
    v->setBounces(false);
    v->setHidden(true);
    return v;
  }
  // Evaluates a script and runs the loop until it answers.
  platform::Value answer(WebView& v, const QString& script) {
    // The callback writes through a reference, so out must still be empty right after
    // evaluateJavaScript returns; a value there means the engine answered synchronously.
    std::optional<platform::Value> out;
    v.evaluateJavaScript(script, [&](const platform::Value& r) { out = r; });
    EXPECT_FALSE(out.has_value()) << "the answer must not come synchronously";
    // Draining the clock delivers the answer; if none came, an empty Value is returned, so the
    // caller's comparison fails instead of the test throwing.
    clock.runPending();
    return out.value_or(platform::Value());
  }
};

// The load is only queued: no callbacks arrive and isLoading stays true until the loop turns; then
// start and finish both arrive, in that order.
TEST_F(WebTest, ALoadFinishesOnTheNextLoopTurn) {
  auto v = makeView();
  EXPECT_EQ(v->engine().kind(), ui::WebEngine::Kind::Test);
  v->loadHTMLString("<html><body>hi</body></html>");
  EXPECT_TRUE(screen->calls.empty());
  EXPECT_TRUE(v->isLoading());
  clock.runPending();
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_TRUE(v->hasFinishedLoad());
  EXPECT_FALSE(v->isLoading());
  // Transparency follows from setOpaque(false) and the clear background set in makeView, and the
  // engine must report it too.
  EXPECT_TRUE(v->isTransparent());
  EXPECT_TRUE(static_cast<WebEngineTest&>(v->engine()).isTransparent());
}

// One size case: width is given to the view, and height is the scrollHeight the measure must
// report for that width.
struct SizeCase {
  const char* name;
  const char* html;
  qreal width;
  double height;
};

class SizeAnswers : public WebTest, public ::testing::WithParamInterface<SizeCase> {};

// scrollWidth always echoes the view width, while scrollHeight depends on the text, its blocks and
// its wrapping at that width.
TEST_P(SizeAnswers, ComeFromTheTextAndTheViewWidth) {
  const auto& c = GetParam();
  auto v = makeView(c.width);
  v->loadHTMLString(QString::fromUtf8(c.html));
  clock.runPending();
  EXPECT_DOUBLE_EQ(answer(*v, "document.body.scrollWidth").doubleValue(), c.width) << c.name;
  EXPECT_DOUBLE_EQ(answer(*v, "document.body.scrollHeight").doubleValue(), c.height) << c.name;
}

// 12-px text: 16-px lines; Latin letters 6.6 px, Chinese 12 px wide.
INSTANTIATE_TEST_SUITE_P(
    Pages, SizeAnswers,
    ::testing::Values(
        SizeCase{"one short line", "<html><body style='font-size:12px;'>1 + 1 = ?</body></html>", 690, 16},
        SizeCase{"no text at all", "<html><body></body></html>", 690, 0},
        SizeCase{"the question page's least height",
                 "<html><head><title>Tavrelin</title></head><body><div style='color:#fff;font-size:12px;width:100%;"
                 "min-height:32px;'>A. 3</div></body></html>",
                 690, 32},
        SizeCase{"two blocks", "<body style='font-size:12px;'><div>first</div><div>second</div></body>", 300, 32},
        SizeCase{"a line break", "<body style='font-size:12px;'>up<br/>down</body>", 300, 32},
        // 60 Chinese characters of 12 px = 720 px: three lines in 300 px.
        SizeCase{"wrapping Chinese",
                 "<body style='font-size:12px;'>"
                 "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十"
                 "一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十</body>",
                 300, 48},
        SizeCase{"scripts and styles do not count",
                 "<html><head><script>var a = 'long long long long long';</script><style>p{}</style></head>"
                 "<body style='font-size:12px;'>x</body></html>",
                 690, 16},
        SizeCase{"a picture takes a block", "<body style='font-size:12px;'>see<img src='p.png'></body>", 690, 116}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// Even at 1 px, where a single letter cannot fit on a line, one character must still measure above
// zero. visibleText decodes entities, collapses runs of spaces, trims each block and puts each
// block on its own line.
TEST_F(WebTest, NonEmptyTextNeverMeasuresZero) {
  for (qreal w : {1.0, 10.0, 690.0}) {
    EXPECT_GT(WebEngineTest::measureHeight("<body>x</body>", w), 0) << w;
  }
  EXPECT_EQ(WebEngineTest::visibleText("<p>a &amp; b</p>\n<p>  c   d </p>"), "a & b\nc d");
}

// A style-setting script returns nothing and leaves the height at one 16 px line; both scripts are
// still recorded, so the engine counts two evaluations.
TEST_F(WebTest, StyleScriptsHaveNoEffectAndAnswerNothing) {
  auto v = makeView();
  v->loadHTMLString("<body style='font-size:12px;'>text</body>");
  clock.runPending();
  const auto r = answer(*v, "document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#FFFFFF'");
  EXPECT_TRUE(r.isNothing());
  EXPECT_DOUBLE_EQ(answer(*v, "document.body.scrollHeight").doubleValue(), 16);
  EXPECT_EQ(static_cast<WebEngineTest&>(v->engine()).evaluatedScripts().size(), 2);
}

// The view is dropped before the loop turns, so the queued load and the pending answer must both
// be discarded rather than reach a callback that holds references into this test.
TEST_F(WebTest, AnAnswerNeverReachesAViewThatIsGone) {
  auto v = makeView();
  v->loadHTMLString("<body>x</body>");
  bool answered = false;
  v->evaluateJavaScript("document.body.scrollHeight", [&](const platform::Value&) { answered = true; });
  v.reset();
  clock.runPending();
  EXPECT_FALSE(answered);
  EXPECT_TRUE(screen->calls.empty());  // nor the load
}

// A second load issued before the loop turns replaces the first: only one start and finish pair is
// reported, and the view keeps the second string.
TEST_F(WebTest, ANewerLoadReplacesOneInFlight) {
  auto v = makeView();
  v->loadHTMLString("<body>first</body>");
  v->loadHTMLString("<body>second</body>");
  clock.runPending();
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(v->html(), "<body>second</body>");
}

// loadRequest asks the delegate first, then loads the page registered for that address with
// setPage; the view then reports that address as its url.
TEST_F(WebTest, AddressesGoThroughTheNavigationPolicy) {
  auto v = makeView(375, 600);
  const QUrl agreement("http://127.0.0.1:8080/agreement.html");
  WebEngineTest::setPage(agreement, "<body>用户协议</body>");
  v->loadRequest(agreement);
  clock.runPending();
  EXPECT_EQ(screen->asked, (std::vector<QUrl>{agreement}));
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"start", "finish"}));
  EXPECT_EQ(v->url(), agreement);

  // A link in the page asks too; a refusal keeps the page.
  screen->allow = false;
  // followLink makes the engine navigate as a link in the page would. With allow false, the
  // delegate is asked, so asked grows to 2, but no new start is reported and the engine keeps the
  // agreement address.
  const QUrl link("http://127.0.0.1:8080/promos/active/appsrecomm?page=2");
  static_cast<WebEngineTest&>(v->engine()).followLink(link);
  clock.runPending();
  EXPECT_EQ(screen->asked.size(), 2u);
  EXPECT_EQ(screen->calls.size(), 2u);
  EXPECT_EQ(static_cast<WebEngineTest&>(v->engine()).url(), agreement);
  // A refused address is not loaded at all.
  v->loadRequest(link);
  // Even after this refused request, calls still holds only the first start and finish pair, so no
  // load began.
  clock.runPending();
  EXPECT_EQ(screen->calls.size(), 2u);
}

// The failure registered for the address arrives as start then fail, with the registered text
// passed through unchanged, and the view does not count the load as finished.
TEST_F(WebTest, AFailedLoadIsReportedSoTheScreenCanGoOn) {
  auto v = makeView();
  const QUrl broken("http://127.0.0.1:8080/agreement.html");
  WebEngineTest::setFailure(broken, "无法连接服务器");
  v->loadRequest(broken);
  clock.runPending();
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"start", "fail"}));
  EXPECT_EQ(screen->failures, (std::vector<QString>{"无法连接服务器"}));
  EXPECT_FALSE(v->hasFinishedLoad());
  // An empty address also ends in a fail callback, so the screen hears of the failure and can go
  // on instead of waiting.
  v->loadRequest(QUrl());
  clock.runPending();
  EXPECT_EQ(screen->calls.back(), "fail");
}

// The header becomes a subview at its own frame, the view clips to its bounds, and the header's
// 200 px add to scrollHeight; removing the header detaches it and brings the height back to one 16
// px line.
TEST_F(WebTest, AContentHeaderSitsAboveThePageAndCountsInItsHeight) {
  auto v = makeView(300, 400);
  auto header = ui::View::create(QRectF(0, 0, 300, 200));
  v->setContentHeader(header);
  v->loadHTMLString("<body style='font-size:12px;'>intro</body>");
  clock.runPending();
  EXPECT_EQ(header->superview(), v);
  EXPECT_EQ(header->frame(), QRectF(0, 0, 300, 200));
  EXPECT_TRUE(v->clipsToBounds());
  EXPECT_DOUBLE_EQ(answer(*v, "document.body.scrollHeight").doubleValue(), 200 + 16);
  v->setContentHeader(nullptr);
  EXPECT_EQ(header->superview(), nullptr);
  EXPECT_DOUBLE_EQ(answer(*v, "document.body.scrollHeight").doubleValue(), 16);
}

}  // namespace

namespace {

// An address and whether WebAddressPolicy must allow it.
struct AddressCase {
  const char* url;
  bool allowed;
};

class PageAddresses : public ::testing::TestWithParam<AddressCase> {};

// What a page may fetch: the local MathJax, the local services, data; nothing
// else from outside.
TEST_P(PageAddresses, OnlyLocalContentAndTheServicesMayLoad) {
  // The Latin-1 conversion is enough here because every case address is plain ASCII.
  const auto& c = GetParam();
  EXPECT_EQ(ui::WebAddressPolicy::isAllowed(QUrl(QString::fromLatin1(c.url))), c.allowed) << c.url;
}

INSTANTIATE_TEST_SUITE_P(
    Guard, PageAddresses,
    ::testing::Values(AddressCase{"file:///usr/share/javascript/mathjax/MathJax.js?config=TeX-AMS-MML_HTMLorMML", true},
                      AddressCase{"file:///usr/share/javascript/mathjax/jax/output/HTML-CSS/jax.js", true},
                      AddressCase{"file:///usr/share/javascript/mathjax/../../../../etc/passwd", false},
                      AddressCase{"file:///etc/passwd", false},
                      AddressCase{"http://127.0.0.1:8000/questions/p.png", true},
                      AddressCase{"http://localhost:8080/agreement.html", true},
                      AddressCase{"data:image/png;base64,AAAA", true},
                      AddressCase{"http://cdn.mathjax.org/mathjax/latest/MathJax.js", false},
                      AddressCase{"https://example.com/track.gif", false},
                      AddressCase{"ftp://127.0.0.1/x", false}));

// A snapshot shows what the page shows (the dialogs' and explanation pages'
// text), in the page's colour and alignment, on the page's own background.
TEST_F(WebTest, ASnapshotShowsThePagesText) {
  // Each case gives the page, whether the view stays transparent, the expected glyph colour, and
  // the third of the width where the text should appear.
  struct Case {
    const char* what;
    QString html;
    bool transparent;
    QColor text;
    Qt::Alignment side;  // where the text sits across the page
  };
  const Case cases[] = {
      {"dialog body", "<html><body style=\"text-align:center;color:#a86d28;font-size:20px;\">WWWW</body></html>", true,
       QColor(0xa8, 0x6d, 0x28), Qt::AlignHCenter},
      {"opaque page, default style", "<html><body><p>WWWW</p><p>WWWW</p></body></html>", false, Qt::black,
       Qt::AlignLeft},
      {"right-aligned, background colour apart", "<body style='background-color:#00ff00;text-align:right;color:#0000ff'>WW</body>",
       true, QColor(0, 0, 255), Qt::AlignRight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto v = makeView(300, 80);
    // makeView hides the view, so it is shown again before the snapshot.
    v->setHidden(false);
    if (!c.transparent) {
      v->setOpaque(true);
      v->setBackgroundColor(Qt::white);
    }
    v->loadHTMLString(c.html);
    clock.runPending();
    // Converting to ARGB32 keeps the alpha channel that the corner check reads.
    const QImage shot = ui::snapshot(*v).convertToFormat(QImage::Format_ARGB32);
    // Counts the pixels inside r, edges included, for which match returns true.
    auto count = [&](const QRect& r, auto match) {
      int n = 0;
      for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x) n += match(shot.pixelColor(x, y)) ? 1 : 0;
      return n;
    };
    // A pixel counts as text when it is nearly opaque and each channel is within 40 of the
    // expected colour, which allows for antialiased glyph edges.
    auto isText = [&](QColor p) {
      return p.alpha() > 200 && std::abs(p.red() - c.text.red()) < 40 && std::abs(p.green() - c.text.green()) < 40 &&
             std::abs(p.blue() - c.text.blue()) < 40;
    };
    // The 300 px width splits into three 100 px columns; text must show in the column that matches
    // the alignment and in no other.
    const QRect left(0, 0, 100, 80), middle(100, 0, 100, 80), right(200, 0, 100, 80);
    const QRect& at = c.side == Qt::AlignLeft ? left : c.side == Qt::AlignRight ? right : middle;
    EXPECT_GT(count(at, isText), 20);
    for (const QRect* r : {&left, &middle, &right})
      if (r != &at) EXPECT_EQ(count(*r, isText), 0);
    // Between the glyphs: the page's own background.
    const QColor corner = shot.pixelColor(0, 79);
    EXPECT_EQ(corner.alpha(), c.transparent ? 0 : 255);
  }
}

}  // namespace
