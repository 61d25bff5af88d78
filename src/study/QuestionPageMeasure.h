#pragma once
// Reads the content size of a loaded question, option or explanation page
// ("document.body.scrollWidth" x "document.body.scrollHeight"), for the
// screens that place these pages one under another.
//
// A page that typesets formulas with MathJax changes its height while it
// typesets, after the load has finished: its size is read once typesetting
// has ended, or after kMaxWait seconds at most, so that a formula never
// overflows the frame measured for it. A page without MathJax (and every page
// of the test engine) is measured at once.
//
// Each question is five pages in one renderer, so every round trip to it
// counts: one script says whether typesetting is over and, when it is, the
// size with it. An engine that cannot run it (the test engine) answers
// nothing, and the two sizes are then asked one by one.
#include "platform/ui/WebView.h"

#include <QSizeF>
#include <functional>
#include <memory>

class QuestionPageMeasure {
 public:
  static constexpr double kMaxWait = 3.0;
  static constexpr double kPollInterval = 0.01;

  // A question, option or explanation page as the screens place them:
  // hidden until it is measured and placed, transparent, without bounce,
  // scroll indicators or page scaling, with `delegate` deciding its
  // navigation; added to `parent`, it starts loading `html` in the renderer
  // `rendererGroup` names (WebView::setRendererGroup).
  static std::shared_ptr<ui::WebView> makePage(const QRectF& frame, const QString& html,
                                               std::shared_ptr<ui::WebViewDelegate> delegate, ui::View& parent,
                                               int rendererGroup = 0);

  // `done` gets the page's content size (a side the page could not tell is 0)
  // on a later turn of the loop; never when the page is gone by then.
  static void measure(const std::shared_ptr<ui::WebView>& page, std::function<void(QSizeF)> done);

  // The script that answers the page's content size as [width, height] once
  // it has finished typesetting (at once when it has no MathJax), and 0
  // while it typesets.
  static QString sizeWhenTypesetScript();
};
