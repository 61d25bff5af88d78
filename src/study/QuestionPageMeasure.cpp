/*
 * Measures a page's content size once its formula typesetting is over, and builds the hidden pages
 * it measures. measure fixes a deadline kMaxWait seconds ahead and hands off to
 * waitForTypesetting, which runs sizeWhenTypesetScript. A two-number list is the size, and 0 means
 * typesetting is still running, so the check is asked again every kPollInterval seconds. Any other
 * answer, or the deadline passing, falls back to readSize, which asks width and height in two
 * calls. Each reply relocks the weak page, so a page destroyed meanwhile never reaches done.
 */
#include "study/QuestionPageMeasure.h"

#include "platform/core/Scheduler.h"

namespace {

// Width is asked first, and its value is carried into the height callback; a negative value from
// either becomes 0.
void readSize(const std::weak_ptr<ui::WebView>& weakPage, std::function<void(QSizeF)> done) {
  auto page = weakPage.lock();
  if (!page) return;
  page->evaluateJavaScript(QStringLiteral("document.body.scrollWidth"),
                           [weakPage, done = std::move(done)](const platform::Value& w) mutable {
                             auto page = weakPage.lock();
                             if (!page) return;
                             const qreal width = w.doubleValue();
                             page->evaluateJavaScript(
                                 QStringLiteral("document.body.scrollHeight"),
                                 [weakPage, width, done = std::move(done)](const platform::Value& h) {
                                   // Only the page's existence is checked here, since the page
                                   // itself is not used again before calling done.
                                   if (weakPage.expired()) return;
                                   done(QSizeF(std::max<qreal>(0, width), std::max<qreal>(0, h.doubleValue())));
                                 });
                           });
}

void waitForTypesetting(const std::weak_ptr<ui::WebView>& weakPage, double deadline,
                        std::function<void(QSizeF)> done) {
  auto page = weakPage.lock();
  if (!page) return;
  page->evaluateJavaScript(
      QuestionPageMeasure::sizeWhenTypesetScript(),
      [weakPage, deadline, done = std::move(done)](const platform::Value& answer) mutable {
        auto page = weakPage.lock();
        if (!page) return;
        // Any list of another length, or a non-number answer, is neither a size nor "still
        // typesetting", and ends in readSize below.
        if (answer.isList() && answer.list().size() == 2) {
          done(QSizeF(std::max<qreal>(0, answer.at(0).doubleValue()), std::max<qreal>(0, answer.at(1).doubleValue())));
          return;
        }
        // An engine that cannot run the script (the test engine) answers
        // nothing: there is nothing to wait for.
        const bool typesetting = answer.isNumber() && answer.integerValue() == 0;
        // Past the deadline the size is read as it stands, even mid-typesetting; with kMaxWait 3.0
        // and kPollInterval 0.01 that is about 300 polls at most.
        if (!typesetting || platform::Scheduler::main().now() >= deadline) {
          readSize(weakPage, std::move(done));
          return;
        }
        platform::Scheduler::main().after(
            QuestionPageMeasure::kPollInterval,
            [weakPage, deadline, done = std::move(done)]() mutable {
              // Recursion keeps the original deadline, so polling never extends it.
              waitForTypesetting(weakPage, deadline, std::move(done));
            },
            weakPage);
      });
}

}  // namespace

// The renderer group is set before the page is added to `parent` and before any HTML is loaded.
std::shared_ptr<ui::WebView> QuestionPageMeasure::makePage(const QRectF& frame, const QString& html,
                                                          std::shared_ptr<ui::WebViewDelegate> delegate,
                                                          ui::View& parent, int rendererGroup) {
  auto page = ui::WebView::create(frame);
  page->setRendererGroup(rendererGroup);
  page->setBackgroundColor(Qt::transparent);
  page->setOpaque(false);
  page->setBounces(false);
  page->setShowsScrollIndicators(false);
  page->setScalesPageToFit(false);
  page->setHidden(true);
  page->setDelegate(std::move(delegate));
  parent.addSubview(page);
  page->loadHTMLString(html);
  return page;
}

// The window.__kmTypeset guard registers the hook only on the first poll, so later polls just read
// the flag; with no MathJax the flag stays 1 and the size comes back at once.
QString QuestionPageMeasure::sizeWhenTypesetScript() {
  // MathJax posts "End" once the page's first typesetting is over; a hook
  // registered later still hears it.
  return QStringLiteral(
      "(function(){"
      "var typeset=1;"
      "if(window.MathJax&&MathJax.Hub&&MathJax.Hub.Register){"
      "if(window.__kmTypeset===undefined){window.__kmTypeset=0;"
      "MathJax.Hub.Register.StartupHook('End',function(){window.__kmTypeset=1;});}"
      "typeset=window.__kmTypeset;}"
      "return typeset?[document.body.scrollWidth,document.body.scrollHeight]:0;})()");
}

void QuestionPageMeasure::measure(const std::shared_ptr<ui::WebView>& page, std::function<void(QSizeF)> done) {
  // A missing page or an empty callback starts nothing, so done is never called.
  if (!page || !done) return;
  waitForTypesetting(page, platform::Scheduler::main().now() + kMaxWait, std::move(done));
}
