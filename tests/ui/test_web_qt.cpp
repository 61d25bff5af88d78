// THE REAL BROWSER TESTS: the tests that run Chromium (QtWebEngine),
// offscreen, with the sandbox off (CTest sets QTWEBENGINE_DISABLE_SANDBOX and
// the Chromium flags). A question page with TeX loads the local MathJax (the
// bundle made from Debian's files), reports that it has loaded, typesets its
// formula (no TeX left in its text) and is measured after that. Formulas come
// out at the size Debian's own MathJax.js gives them (within 10 %), and one
// wider than its page breaks at the page's width. Then, shown in a window
// inside a scroll view under a transparent button, the page passes the wheel
// on to the scroll view and the button gets its tap. It waits on a real Qt
// event loop (at most 20 s per step), not on the test clock.
//
// The second opens the user agreement in a window as registration does, from
// a web host in a temporary folder, and reads the window's own pixels (Qt's
// grab draws the page's widget where the screen shows it): a page that loads
// shows, a hint over it is seen above it, and a page that cannot load says so.
//
// A page asked for while its window awaits its first frame (the study tab's
// comment rows at a returning student's start) has nothing of the engine
// until that frame is painted, then loads and shows as any other.
//
// The answer review pages through a session in a window: the questions on
// either side of the one shown are loaded and laid out before the student
// swipes, so that a swipe back, or one given up halfway, shows no empty page
// at any step, whereas the engine takes its time over a page made anew.
#include "PageScripts.h"
#include "ReviewReads.h"
#include "platform/core/Settings.h"
#include "platform/ui/Font.h"
#include "platform/ui/Button.h"
#include "platform/ui/HUD.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/RootViewController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"
#include "profile/XieyiViewController.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "study/LookResultViewController.h"
#include "study/QuestionPageMeasure.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFontInfo>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <utility>

using ui::WebView;

namespace {

using namespace page_scripts;

// Runs Qt's loop until `done` holds (at most 20 s).
bool waitFor(const std::function<bool()>& done) {
  QElapsedTimer t;
  t.start();
  while (!done() && t.elapsed() < kStepTimeoutMs) {
    QEventLoop loop;
    QTimer::singleShot(50, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
}

void settleFor(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// A page loaded as the screens load one, in a transparent view `width`
// wide; null when it did not load within 20 s.
std::shared_ptr<WebView> loadedPage(const QString& html, double width) {
  auto view = std::make_shared<WebView>(QRectF(0, 0, width, 33), WebView::Engine::Qt);
  auto waiter = std::make_shared<LoadWaiter>();
  view->setDelegate(waiter);
  view->setOpaque(false);
  view->setBackgroundColor(Qt::transparent);
  view->loadHTMLString(html);
  QTimer::singleShot(kStepTimeoutMs, &waiter->loop, &QEventLoop::quit);
  if (!waiter->loaded) waiter->loop.exec();
  return waiter->loaded.value_or(false) ? view : nullptr;
}

// A page loaded as the screens load one, in a view `width` wide, and its
// size as the screens measure it (once its formulas are typeset); its
// visible text in `text`.
QSizeF typesetSize(const QString& html, double width, QString* text = nullptr) {
  auto view = loadedPage(html, width);
  if (!view) return QSizeF();
  std::optional<QSizeF> size;
  QuestionPageMeasure::measure(view, [&](QSizeF s) { size = s; });
  if (!waitFor([&] { return size.has_value(); })) return QSizeF();
  if (text) *text = evaluate(*view, "document.body.innerText").text();
  return *size;
}

int pixelsNear(const QImage& image, const QRect& rect, QColor want, int tolerance) {
  const QRect r = rect.intersected(image.rect());
  int n = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    for (int x = r.left(); x <= r.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - want.red()) <= tolerance && std::abs(c.green() - want.green()) <= tolerance &&
          std::abs(c.blue() - want.blue()) <= tolerance)
        ++n;
    }
  }
  return n;
}

TEST(RealWebEngine, AQuestionPageWithTeXLoadsTheLocalMathJaxAndMeasuresItsHeight) {
  if (!QFile::exists("/usr/share/javascript/mathjax/MathJax.js")) GTEST_SKIP() << "libjs-mathjax is not installed";
  QTemporaryDir data;  // the bundle is written there
  const QString savedData = platform::Settings::current().dataDir;
  platform::Settings::current().dataDir = data.path();
  ui::Window window;
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  window.setRootView(root);
  auto scroll = ui::ScrollView::create(QRectF(0, 0, 375, 667));
  scroll->setContentSize(QSizeF(375, 2000));
  root->addSubview(scroll);
  auto view = std::make_shared<WebView>(QRectF(0, 5, 345, 33), WebView::Engine::Qt);
  scroll->addSubview(view);
  ASSERT_EQ(view->engine().kind(), ui::WebEngine::Kind::Qt);
  auto waiter = std::make_shared<LoadWaiter>();
  view->setDelegate(waiter);
  view->setOpaque(false);
  view->setBackgroundColor(Qt::transparent);

  const QString page = ToolUtils::getHtmlString(QStringLiteral("求 \\(x^2\\) 的值"));
  ASSERT_TRUE(page.contains(ToolUtils::mathJaxScriptUrl()));
  view->loadHTMLString(page);
  QTimer::singleShot(kStepTimeoutMs, &waiter->loop, &QEventLoop::quit);
  if (!waiter->loaded) waiter->loop.exec();
  ASSERT_TRUE(waiter->loaded.has_value()) << "the page did not report within 20 s";
  ASSERT_TRUE(*waiter->loaded) << "the page failed to load";
  EXPECT_TRUE(view->hasFinishedLoad());

  // The local script was allowed to load (nothing else from outside is),
  // and the formula is typeset before the page is measured.
  EXPECT_EQ(evaluate(*view, "typeof MathJax").text(), "object");
  std::optional<QSizeF> measured;
  QuestionPageMeasure::measure(view, [&](QSizeF s) { measured = s; });
  ASSERT_TRUE(waitFor([&] { return measured.has_value(); })) << "the page was not measured within 20 s";
  EXPECT_EQ(evaluate(*view, "MathJax.Hub.getAllJax().length").integerValue(), 1);
  EXPECT_GT(evaluate(*view, "document.querySelectorAll('.MathJax_CHTML').length").integerValue(), 0);
  // Nor is typesetting held up by MathJax's pauses between its phases
  // (four of 50 ms by default; the page is hidden until it is measured).
  EXPECT_EQ(evaluate(*view, "MathJax.Hub.processSectionDelay").integerValue(), 0);
  const QString shown = evaluate(*view, "document.body.innerText").text();
  EXPECT_FALSE(shown.contains('$') || shown.contains("x^2")) << shown.toStdString();
  const double height = evaluate(*view, "document.body.scrollHeight").doubleValue();
  const double width = evaluate(*view, "document.body.scrollWidth").doubleValue();
  EXPECT_DOUBLE_EQ(measured->height(), height);
  EXPECT_GT(height, 0);
  EXPECT_GT(width, 0);
  // As the screens do: the page's view takes the page's size.
  view->setFrame(QRectF(0, 5, width, height));

  // Shown in the window, the page gives the wheel to the scroll view around
  // it and the tap to the transparent button laid over it (the answering
  // screen's option areas).
  auto area = ui::Button::create(view->frame());
  int taps = 0;
  area->onTouchUpInside([&] { ++taps; });
  scroll->addSubview(area);
  window.makeKeyAndVisible();
  window.layoutAndSync();
  {
    QEventLoop settle;  // the widget measures the page it now shows
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
  }
  QWidget* widget = view->nativeWidget();
  ASSERT_NE(widget, nullptr);
  ASSERT_TRUE(widget->inherits("QWebEngineView"));
  EXPECT_EQ(widget->parentWidget(), &window);
  QWidget* input = widget->focusProxy() ? widget->focusProxy() : widget;
  const QPointF at(20, 10);
  QWheelEvent wheel(at, input->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(input, &wheel);
  EXPECT_DOUBLE_EQ(scroll->contentOffset().y(), ui::ScrollView::kWheelNotch);
  scroll->setContentOffset(QPointF(0, 0));
  window.layoutAndSync();
  QMouseEvent press(QEvent::MouseButtonPress, at, input->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(input, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, input->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(input, &release);
  EXPECT_EQ(taps, 1);

  // Web views and their pages go before the application object.
  view->removeFromSuperview();
  view.reset();
  platform::Settings::current().dataDir = savedData;
}

// A page that names no font (an option "-3", as the screens build it) sets
// its Latin letters and digits in the face the painted text around it uses,
// as a phone's web view sets them in the system's sans face; a page that
// asks for a serif still gets one. Told by the width of a probe text set in
// the page's own face against the same text in a named face.
TEST(RealWebEngine, APageWithoutAFontSetsItsDigitsInThePaintedTextsFace) {
  auto view = loadedPage(ToolUtils::getHtmlString(QStringLiteral("-3")), 345);
  ASSERT_TRUE(view) << "the page did not load within 20 s";

  const QString painted = QFontInfo(ui::Font::system(17)).family();
  ASSERT_EQ(painted, ui::Font::systemFamily());
  // The probe goes inside the option's text, so it inherits what the page
  // sets there; a family of '' leaves the page's own. Large and on one line,
  // so that faces of close widths differ by several pixels (the digits of
  // the machine's sans and serif faces have the same widths; i and m not).
  auto width = [&](const QString& family) {
    const QString probe = QStringLiteral(
        "(function(){var host=document.body.querySelector('div')||document.body;"
        "var s=document.createElement('span');s.textContent='-3 iiii mmmm';s.style.fontFamily=\"%1\";"
        "s.style.fontSize='48px';s.style.whiteSpace='nowrap';host.appendChild(s);"
        "var w=s.getBoundingClientRect().width;s.remove();return w;})()");
    return evaluate(*view, probe.arg(family)).doubleValue();
  };
  const double own = width(QString()), sans = width("'" + painted + "'"), serif = width("serif");
  ASSERT_GT(sans, 0);
  EXPECT_NEAR(own, sans, 0.01) << "the page's own face is not " << painted.toStdString();
  EXPECT_GT(std::abs(serif - sans), 1) << "a page asking for a serif gets one";
  EXPECT_NEAR(width("sans-serif"), sans, 0.01);
  view.reset();
}

// Chinese on a page that names no language is set in the simplified forms
// of the Chinese face, as the painted screens set it, not in the Japanese
// forms that font matching gives Han text of no language (直 and 内 differ).
// Told by the page's own pixels against the same page naming zh-CN, and
// naming ja, where the forms must differ.
TEST(RealWebEngine, APageWithoutALanguageSetsChineseInItsSimplifiedForms) {
  auto drawn = [](const QString& lang) {
    QString html = ToolUtils::getHtmlString(QString::fromUtf8("直内"));
    if (!lang.isEmpty()) html.replace(QStringLiteral("<html>"), QStringLiteral("<html lang='%1'>").arg(lang));
    auto view = loadedPage(html, 200);
    if (!view) return QImage();
    // Large and dark on white, so that the forms differ by many pixels; the
    // language is left as the page has it.
    evaluate(*view, "document.body.style.cssText='margin:0;background:#fff';"
                    "var d=document.body.querySelector('div');d.style.color='#000';d.style.fontSize='80px';"
                    "d.style.lineHeight='100px';0");
    view->setFrame(QRectF(0, 0, 200, 100));
    QWidget* widget = view->engine().nativeWidget();
    if (!widget) return QImage();
    widget->resize(200, 100);
    widget->show();
    // Read once the page has painted its text at the new size and two
    // readings in a row agree.
    QImage image, last;
    waitFor([&] {
      last = std::exchange(image, widget->grab().toImage().convertToFormat(QImage::Format_RGB32));
      return image == last && pixelsNear(image, image.rect(), Qt::black, 64) > 500;
    });
    widget->hide();
    return image;
  };
  auto difference = [](const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
      for (int x = 0; x < std::min(a.width(), b.width()); ++x)
        if (std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y))) > 64) ++n;
    return n;
  };
  const QImage own = drawn(QString()), chinese = drawn(QStringLiteral("zh-CN")), japanese = drawn(QStringLiteral("ja"));
  ASSERT_FALSE(own.isNull() || chinese.isNull() || japanese.isNull()) << "a page did not load within 20 s";
  ASSERT_GT(pixelsNear(own, own.rect(), Qt::black, 64), 500) << "the text shows";
  ASSERT_GT(difference(chinese, japanese), 100) << "the two forms differ where they are drawn";
  EXPECT_EQ(difference(own, chinese), 0) << "the page's own Chinese is in the simplified forms";
}

TEST(RealWebEngine, FormulasKeepDebiansSizesAndOneWiderThanItsPageBreaksAtItsWidth) {
  if (!QFile::exists("/usr/share/javascript/mathjax/MathJax.js")) GTEST_SKIP() << "libjs-mathjax is not installed";
  QTemporaryDir data;
  const QString savedData = platform::Settings::current().dataDir;
  platform::Settings::current().dataDir = data.path();
  const QString debian = QStringLiteral("file:///usr/share/javascript/mathjax/MathJax.js?config=TeX-AMS-MML_HTMLorMML");
  const QString wide = QStringLiteral(
      "\\(a_1+a_2+a_3+a_4+a_5+a_6+a_7+a_8+a_9+a_{10}+a_{11}+a_{12}+a_{13}+a_{14}+a_{15}+a_{16}+a_{17}+a_{18}+"
      "a_{19}+a_{20}+a_{21}+a_{22}+a_{23}+a_{24}=0\\)");
  struct Case {
    const char* what;
    QString text;
    double width;
  };
  const Case cases[] = {
      {"question", QStringLiteral("<p>单项式 \\(-\\frac{3}{5}x^{2}y\\) 的系数和次数分别是（　）</p>"), 345},
      {"option", QStringLiteral("\\(-\\frac{3}{5}\\)，2"), 305},
      {"display and AMS", QStringLiteral("解得 \\(\\begin{cases}x=1\\\\y=2\\end{cases}\\)，\\(\\because a\\geqslant b\\)"), 345},
      {"wider than the page", wide, 345},
  };
  QSizeF oneLine;
  for (const Case& c : cases) {
    const QString page = ToolUtils::getHtmlString(c.text);
    ASSERT_TRUE(page.contains(ToolUtils::mathJaxScriptUrl())) << c.what;
    ASSERT_NE(ToolUtils::mathJaxScriptUrl(), debian);
    QString shown;
    const QSizeF ours = typesetSize(page, c.width, &shown);
    QString before = page;
    before.replace(ToolUtils::mathJaxScriptUrl(), debian);
    const QSizeF today = typesetSize(before, c.width);
    ASSERT_GT(ours.height(), 0) << c.what;
    ASSERT_GT(today.height(), 0) << c.what;
    EXPECT_NEAR(ours.width(), today.width(), 0.1 * today.width()) << c.what;
    // A formula on one line keeps its height; one broken over lines may
    // break elsewhere (CommonHTML fits a little more on a line: the wide
    // one below takes 74 px where HTML-CSS took 89).
    if (c.text != wide) EXPECT_NEAR(ours.height(), today.height(), 0.1 * today.height()) << c.what;
    // Typeset: no TeX is left to read.
    EXPECT_FALSE(shown.contains('$') || shown.contains('\\') || shown.contains("frac") || shown.contains("a_"))
        << c.what << ": " << shown.toStdString();
    if (c.text == wide) {
      EXPECT_LE(ours.width(), c.width) << "the formula overflows its page";
      EXPECT_GT(ours.height(), 1.5 * oneLine.height()) << "the formula did not break";
    } else if (oneLine.isEmpty()) {
      oneLine = ours;
    }
  }
  platform::Settings::current().dataDir = savedData;
}

// The renderer processes Chromium runs for this program: with the sandbox,
// renderers are forked from its zygote (the one with the sandbox's name) and
// keep its command line; without it, there is no zygote and they are the
// program's own children, started with a renderer's command line.
int rendererProcesses() {
  std::map<qint64, qint64> parent;
  std::map<qint64, QByteArray> command;
  for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool ok = false;
    const qint64 pid = entry.toLongLong(&ok);
    if (!ok) continue;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2) continue;
    parent[pid] = fields[1].toLongLong();
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (cmdline.open(QIODevice::ReadOnly)) command[pid] = cmdline.readAll();
  }
  const auto isZygote = [&](qint64 pid) {
    return command[pid].contains("--type=zygote") && !command[pid].contains("--no-zygote-sandbox");
  };
  const qint64 self = QCoreApplication::applicationPid();
  int n = 0;
  for (const auto& [pid, up] : parent) {
    if ((isZygote(up) && parent[up] == self) || (up == self && command[pid].contains("--type=renderer"))) ++n;
  }
  return n;
}

TEST(RealWebEngine, PagesOfTheSecondRendererGroupRunBesideTheSharedRendererWhileHeld) {
  // The answering screen sends two of a question's five pages to the second
  // group, so that two renderer threads typeset them: that holds only if
  // Chromium gives the group a process of its own (one renderer serves each).
  std::vector<std::shared_ptr<WebView>> views;
  std::vector<std::shared_ptr<LoadWaiter>> waiters;
  for (int group : {0, 1, 0, 1}) {
    auto view = std::make_shared<WebView>(QRectF(0, 0, 300, 33), WebView::Engine::Qt);
    view->setRendererGroup(group);
    auto waiter = std::make_shared<LoadWaiter>();
    view->setDelegate(waiter);
    view->loadHTMLString(QStringLiteral("<p>%1</p>").arg(group));
    views.push_back(view);
    waiters.push_back(waiter);
  }
  ASSERT_TRUE(waitFor([&] {
    return std::all_of(waiters.begin(), waiters.end(), [](const auto& w) { return w->loaded.has_value(); });
  })) << "the pages did not load within 20 s";
  for (std::size_t i = 0; i < views.size(); ++i) {
    EXPECT_TRUE(*waiters[i]->loaded);
    EXPECT_EQ(evaluate(*views[i], "document.body.innerText").text(), QString::number(i % 2));
  }
  EXPECT_GE(rendererProcesses(), 2);

  // Held, the second renderer outlives the group's last page (the next
  // question's options need not wait for it to start again); let go, it ends
  // while the shared one serves on.
  const WebView::Engine savedEngine = WebView::defaultEngine();
  WebView::setDefaultEngine(WebView::Engine::Qt);  // as in the program
  std::shared_ptr<void> held = WebView::keepRendererStarted(1, true);
  WebView::setDefaultEngine(savedEngine);
  ASSERT_TRUE(held);
  views[1].reset();
  views[3].reset();
  settleFor(1500);
  EXPECT_GE(rendererProcesses(), 2);
  held.reset();
  EXPECT_TRUE(waitFor([] { return rendererProcesses() == 1; })) << rendererProcesses() << " renderers left";
}

TEST(RealWebEngine, TheAgreementPageShowsInTheWindowAndAPageThatCannotLoadSaysSo) {
  QTemporaryDir host;
  ASSERT_TRUE(host.isValid());
  {
    QFile page(host.filePath("agreement.html"));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write("<!DOCTYPE html><html><head><meta charset='UTF-8'></head><body style='font-size:30px'>"
               "<h3>\xe7\x9f\xa5\xe5\xb2\x9b\xe8\xaf\xbe\xe5\xa0\x82\xe7\x94\xa8\xe6\x88\xb7"
               "\xe5\x8d\x8f\xe8\xae\xae</h3><p>WWWW WWWW WWWW WWWW WWWW</p></body></html>");
  }
  const platform::Settings saved = platform::Settings::current();
  platform::Settings::current().webHost = QUrl::fromLocalFile(host.path()).toString();
  WebView::setDefaultEngine(WebView::Engine::Qt);

  auto window = std::make_unique<ui::Window>();
  auto agreement = std::make_shared<XieyiViewController>();
  ui::setRootViewController(*window, ui::NavigationController::create(agreement));
  window->makeKeyAndVisible();
  auto web = agreement->webView();
  ASSERT_TRUE(web);
  ASSERT_EQ(web->engine().kind(), ui::WebEngine::Kind::Qt);
  ASSERT_TRUE(waitFor([&] { return !web->isHidden(); })) << "the page did not show within 20 s";
  settleFor(500);  // the page paints its recoloured text

  // Drawn through the graphics card the page would be a texture composited
  // under the window's own pixels on a real display (a blank page there),
  // which a grab does not show: pages are drawn in software.
  EXPECT_EQ(qgetenv("QT_QUICK_BACKEND"), "software");
  // White text on the page colour, where the page lies.
  const QRect area = web->frame().toAlignedRect();
  QImage shown = window->QWidget::grab().toImage();
  EXPECT_GT(pixelsNear(shown, area, QColor(255, 255, 255), 30), 300) << "the page's text shows";
  EXPECT_GT(pixelsNear(shown, area, QColor(0x2d, 0x5c, 0x5d), 4), area.width() * area.height() / 2);

  // A hint over the page is seen above it (no layout pass asked for).
  Alert::showHintMessageView(*agreement, QStringLiteral("WWWWWWWWWW"));
  ASSERT_TRUE(waitFor([&] {
    auto hud = agreement->view()->viewWithTag(Alert::kHintTag);
    return hud && hud->presentedAlpha() > 0.99;
  }));
  settleFor(200);
  shown = window->QWidget::grab().toImage();
  auto hud = std::dynamic_pointer_cast<ui::HUD>(agreement->view()->viewWithTag(Alert::kHintTag));
  ASSERT_TRUE(hud);
  const QRect panel = hud->convertRectToView(hud->panelRect(), nullptr).toAlignedRect();
  // The panel's black at 80 % over the page colour beside its text, and its
  // white text.
  const QRect margin(panel.left() + 4, panel.top() + 8, 10, panel.height() - 16);
  EXPECT_EQ(pixelsNear(shown, margin, QColor(9, 18, 19), 6), margin.width() * margin.height())
      << "the hint's panel shows over the page";
  EXPECT_GT(pixelsNear(shown, panel, Qt::white, 30), 100) << "the hint's text shows over the page";

  // The engine's start-up report is not printed unless asked for.
  EXPECT_FALSE(QLoggingCategory("qt.webenginecontext").isInfoEnabled());

  // A page that cannot load: the area says so instead of staying blank.
  platform::Settings::current().webHost = QUrl::fromLocalFile(host.filePath("missing")).toString();
  auto missing = std::make_shared<XieyiViewController>();
  ui::setRootViewController(*window, ui::NavigationController::create(missing));
  std::shared_ptr<ui::Label> message;
  ASSERT_TRUE(waitFor([&] {
    for (const auto& label : missing->view()->descendantsOfType<ui::Label>())
      if (label->text() == XieyiViewController::failureText() && label->isVisibleInTree()) message = label;
    return message != nullptr;
  })) << "no failure message within 20 s";
  EXPECT_TRUE(missing->webView()->isHidden());
  settleFor(100);
  shown = window->QWidget::grab().toImage();
  EXPECT_GT(pixelsNear(shown, message->presentedRectInRoot().toAlignedRect(), Qt::white, 60), 30);

  // Web views and their pages go before the application object.
  window.reset();
  agreement.reset();
  missing.reset();
  web.reset();
  platform::Settings::current() = saved;
}

TEST(RealWebEngine, APageAskedForBeforeTheFirstFrameLoadsAndShowsOnceTheWindowHasPainted) {
  auto window = std::make_unique<ui::Window>();
  auto root = ui::View::create(QRectF(0, 0, 375, 667));
  window->setRootView(root);
  window->makeKeyAndVisible();
  ASSERT_TRUE(ui::Window::isAwaitingFirstFrame());
  auto view = std::make_shared<WebView>(QRectF(0, 100, 375, 80), WebView::Engine::Qt);
  view->setOpaque(false);
  view->setBackgroundColor(Qt::transparent);
  root->addSubview(view);
  auto waiter = std::make_shared<LoadWaiter>();
  view->setDelegate(waiter);
  view->loadHTMLString(QStringLiteral("<body style='margin:0;color:#fff;font-size:30px'>WWWW WWWW WWWW</body>"));
  std::optional<platform::Value> answer;
  view->evaluateJavaScript(QStringLiteral("1 + 1"), [&](const platform::Value& v) { answer = v; });
  EXPECT_EQ(view->engine().kind(), ui::WebEngine::Kind::Qt);
  EXPECT_TRUE(view->isLoading());
  EXPECT_EQ(view->nativeWidget(), nullptr) << "no page before the first frame";

  QTimer::singleShot(kStepTimeoutMs, &waiter->loop, &QEventLoop::quit);
  if (!waiter->loaded) waiter->loop.exec();
  ASSERT_TRUE(waiter->loaded.has_value()) << "the page did not report within 20 s";
  EXPECT_TRUE(*waiter->loaded);
  EXPECT_GE(window->paintCount(), 1);
  EXPECT_TRUE(waitFor([&] { return answer.has_value(); })) << "the script asked meanwhile is answered";
  ASSERT_TRUE(waitFor([&] {
    QWidget* w = view->nativeWidget();
    return w && w->parentWidget() == window.get() && w->isVisible();
  })) << "the page's widget is not over its view within 20 s";
  settleFor(500);  // the page paints its text
  const QImage shown = window->QWidget::grab().toImage();
  EXPECT_GT(pixelsNear(shown, view->frame().toAlignedRect(), Qt::white, 30), 100) << "the page's text shows";
  window.reset();
  view.reset();
}

TEST(RealWebEngine, TheReviewShowsNoEmptyPageWhenSwipedBackOrWhenASwipeIsGivenUpHalfway) {
  using platform::Value;
  using review_reads::questionLaidOut;
  using review_reads::shownQuestionsLaidOut;
  const WebView::Engine savedEngine = WebView::defaultEngine();
  WebView::setDefaultEngine(WebView::Engine::Qt);
  Value::List reply;
  for (int q = 0; q < 5; ++q) {
    Value::List options, answers;
    for (int i = 0; i < 4; ++i) {
      options.push_back(Value::Map{{"content", QStringLiteral("%1. 选项%2").arg(QChar('A' + i)).arg(q + 1)}});
      answers.push_back(Value::Map{{"id", 10 * q + i}, {"correctAnswer", i == q % 4 ? 1 : 0}});
    }
    const Value exercise = Value::Map{{"content", QStringLiteral("<p>第%1题</p>").arg(q + 1)},
                                      {"options", Value(options)},
                                      {"answers", Value(answers)},
                                      {"analysis", QStringLiteral("<p>解析%1</p>").arg(q + 1)}};
    reply.push_back(Value::Map{{"exercise", exercise}, {"results", Value::Map{{"userAnswers", QString::number(10 * q)}}}});
  }
  auto window = std::make_unique<ui::Window>();
  auto nav = ui::NavigationController::create(std::make_shared<ui::ViewController>());
  ui::setRootViewController(*window, nav);
  window->makeKeyAndVisible();
  auto review = std::make_shared<LookResultViewController>();
  review->setArray(Value(reply));
  nav->pushViewController(review, false);
  auto pager = review->scrollView();
  const double w = pager->frame().width();
  auto neighboursLaidOut = [&](int shown) {
    for (int q = std::max(shown - 1, 0); q <= std::min(shown + 1, review->questionCount() - 1); ++q)
      if (!questionLaidOut(*review, q)) return false;
    return true;
  };
  ASSERT_TRUE(waitFor([&] { return neighboursLaidOut(0) && questionLaidOut(*review, 2); }))
      << "the first three questions were not laid out within 20 s";

  // The finger goes by each move in ten steps, then lifts without speed;
  // after each step, and while the pager settles, every question it shows
  // any part of must be whole. Then the engine has time for the questions
  // around the one the pager rests on.
  auto swipe = [&](std::vector<double> moves, int restsOn) {
    ::testing::AssertionResult fault = ::testing::AssertionSuccess();
    auto check = [&](const char* when) {
      if (auto r = shownQuestionsLaidOut(*review); fault && !r) fault = r << " " << when;
    };
    QPointF finger = pager->presentedRectInRoot().center();
    pager->beginDrag(finger);
    for (double move : moves) {
      for (int i = 0; i < 10; ++i) {
        finger.rx() += move / 10;
        pager->dragTo(finger);
        check("while the finger moves");
        settleFor(20);
        check("while the finger moves");
      }
    }
    pager->endDrag(QPointF(0, 0));
    check("as the finger lifts");
    waitFor([&] {
      check("while the pager settles");
      return !pager->isDecelerating() && !pager->isAnimatingOffset();
    });
    EXPECT_NEAR(pager->contentOffset().x(), w * restsOn, 0.5);
    EXPECT_TRUE(waitFor([&] { return neighboursLaidOut(restsOn); }))
        << "the questions around " << restsOn << " were not laid out within 20 s";
    return fault;
  };
  EXPECT_TRUE(swipe({-0.8 * w}, 1));
  EXPECT_TRUE(swipe({-0.8 * w}, 2));
  EXPECT_TRUE(swipe({-0.8 * w}, 3));
  EXPECT_TRUE(swipe({0.8 * w}, 2)) << "back";
  EXPECT_TRUE(swipe({-0.7 * w, 0.5 * w}, 2)) << "forwards, given up halfway";
  EXPECT_TRUE(swipe({0.7 * w, -0.5 * w}, 2)) << "back, given up halfway";
  EXPECT_TRUE(swipe({0.8 * w}, 1)) << "back";

  // Web views and their pages go before the application object.
  window.reset();
  pager.reset();
  review.reset();
  nav.reset();
  WebView::setDefaultEngine(savedEngine);
}

}  // namespace
