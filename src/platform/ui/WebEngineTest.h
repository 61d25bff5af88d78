#pragma once
// The test engine: no browser. A load finishes on the next loop turn; the size
// scripts "document.body.scrollWidth" and "document.body.scrollHeight" are
// answered from a simple measure of the page's text (tags stripped, the width
// is the view's width, lines of 16 px for 12-px text), so screens that place
// pages one under another by their measured height can be tested without
// Chromium. Other scripts (style changes) have no effect and answer nothing.
#include "platform/ui/WebEngine.h"

#include <QStringList>

class QPainter;
#include <memory>

namespace ui {

class WebEngineTest : public WebEngine {
 public:
  explicit WebEngineTest(WebEngineHost& host);
  ~WebEngineTest() override;
  Kind kind() const override { return Kind::Test; }

  void loadHtml(const QString& html, const QUrl& baseUrl) override;
  void loadUrl(const QUrl& url) override;
  void stopLoading() override;
  bool isLoading() const override { return loading_; }
  void evaluate(const QString& script, std::function<void(const platform::Value&)> done) override;
  void setTransparent(bool transparent) override { transparent_ = transparent; }
  void viewportChanged() override {}
  void setTopInset(double points) override { topInset_ = points; }

  // What the page holds and what was run in it (tests read these).
  QString html() const { return html_; }
  QUrl url() const { return url_; }
  const QStringList& evaluatedScripts() const { return scripts_; }
  bool isTransparent() const { return transparent_; }

  // Follow a link in the page, as a tap on it would: asks the web view's
  // navigation policy, then loads the address when allowed.
  void followLink(const QUrl& url);

  // Process-wide stand-ins for addresses: a page's HTML, or a failure.
  static void setPage(const QUrl& url, const QString& html);
  static void setFailure(const QUrl& url, const QString& error);
  static void clearPages();

  // Paints what the page shows into a snapshot, in the web view's bounds:
  // the visible text, one block under another in lines of the measure's
  // height, in the body's text colour, size and alignment, on white unless
  // the page is transparent. No browser draws here, yet a snapshot shows what
  // a student reads.
  void paint(QPainter& painter, const QSizeF& viewport) const;

  // The measure itself: the text's height in a viewport of a width, and the
  // text the page shows (tags stripped, whitespace collapsed, one line per
  // block).
  static double measureHeight(const QString& html, double viewportWidth);
  static QString visibleText(const QString& html);

 private:
  void startLoad(const QString& html, const QUrl& url, const QString& failure);

  WebEngineHost& host_;
  QString html_;
  QUrl url_;
  QStringList scripts_;
  bool loading_ = false;
  bool transparent_ = false;
  double topInset_ = 0;
  int generation_ = 0;  // a newer load supersedes the one in flight
  std::shared_ptr<int> alive_;
};

}  // namespace ui
