#pragma once
// Waits on Qt's own event loop (not the test clock) for a real page, at most
// kStepTimeoutMs a step: its load report, and a script's answer.
#include "platform/core/Value.h"
#include "platform/ui/WebView.h"

#include <QEventLoop>
#include <QString>
#include <QTimer>
#include <optional>

namespace page_scripts {

constexpr int kStepTimeoutMs = 20000;

// Records a page's load report and ends the loop waiting for it.
class LoadWaiter : public ui::WebViewDelegate {
 public:
  QEventLoop loop;
  std::optional<bool> loaded;
  void webViewDidFinishLoad(ui::WebView&) override {
    loaded = true;
    loop.quit();
  }
  void webViewDidFailLoad(ui::WebView&, const QString&) override {
    loaded = false;
    loop.quit();
  }
};

// Runs a script and waits (on Qt's loop) for its answer; a null value when
// none came.
inline platform::Value evaluate(ui::WebView& view, const QString& script) {
  QEventLoop loop;
  std::optional<platform::Value> out;
  view.evaluateJavaScript(script, [&](const platform::Value& v) {
    out = v;
    loop.quit();
  });
  QTimer::singleShot(kStepTimeoutMs, &loop, &QEventLoop::quit);
  if (!out) loop.exec();
  return out.value_or(platform::Value());
}

}  // namespace page_scripts
