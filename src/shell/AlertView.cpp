/*
 * Builds the modal dialog in two phases. initWithFrame adds the dimmed backdrop and a hidden web
 * view that loads the styled text, and makes the dialog that web view's delegate. When the page
 * has loaded, webViewDidFinishLoad asks it for its width and then its height. The second answer
 * calls layoutForContentSize, which adds the panel, resizes the web view and puts it above the
 * panel, then adds the optional title and up to two buttons. A failed load or an unreadable size
 * lays out with fallbackContentSize instead, and laidOut_ lets the layout run at most once.
 */
#include "shell/AlertView.h"

#include "platform/core/Log.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"

using ui::d;

namespace {
// Button geometry in design units; each use goes through d() before it becomes a frame coordinate.
constexpr qreal kButtonWidth = 220;   // d
constexpr qreal kButtonHeight = 111;  // d
constexpr qreal kButtonGap = 40;      // d

// A size script's answer; 0 when the page gave none.
qreal measured(const platform::Value& v) { return v.isNumber() || v.isText() ? v.doubleValue() : 0; }
}  // namespace

// The three style values are filled in by one multi-argument arg() call, so a "%" inside one of
// them is not expanded again. The text is appended afterwards, so its percent signs reach the page
// as they are. For example, "center", "#a86d28" and 13 give
// style="text-align:center;color:#a86d28;font-size:13px;".
QString AlertView::pageHtml(const QString& text, const QString& align, const QString& color, int size) {
  return QStringLiteral("<html><body style=\"text-align:%1;color:%2;font-size:%3px;\">")
             .arg(align, color, QString::number(size)) +
         text + QStringLiteral("</body></html>");
}

std::shared_ptr<AlertView> AlertView::initWithFrame(const QRectF& frame, const QString& text, const QString& align,
                                                    const QString& color, int size) {
  // Created with make_shared, so the owning pointer can be aliased for the web view's delegate
  // below.
  auto alert = std::make_shared<AlertView>(frame);
  // The backdrop is added first so that every later subview sits above it.
  alert->blackView_ = ui::View::create(QRectF(0, 0, ui::screenWidth(), ui::screenHeight()));
  alert->blackView_->setBackgroundColor(ui::black(0.8));
  alert->addSubview(alert->blackView_);

  // The text starts d(132) in from each side and d(450) from the top. It stays hidden until the
  // layout decides whether to show it, so it never appears without its panel.
  auto web = ui::WebView::create(QRectF(d(132), d(450), frame.width() - 2 * d(132), d(50)));
  web->setBackgroundColor(Qt::transparent);
  web->setOpaque(false);
  web->setBounces(false);
  web->setHidden(true);
  // Aliasing constructor: the pointer shares the dialog's ownership but points at its
  // WebViewDelegate base.
  web->setDelegate(std::shared_ptr<ui::WebViewDelegate>(alert, static_cast<ui::WebViewDelegate*>(alert.get())));
  web->loadHTMLString(pageHtml(text, align, color, size));
  alert->addSubview(web);
  alert->webView_ = web;
  return alert;
}

void AlertView::webViewDidFinishLoad(ui::WebView& webView) {
  // Repeated finish callbacks are ignored once the dialog is laid out or while a measurement is in
  // flight, so two measurements never overlap.
  if (laidOut_ || measuring_) return;
  measuring_ = true;
  // Both sizes come back asynchronously; the layout waits for the second.
  std::weak_ptr<ui::View> weak = weak_from_this();
  webView.evaluateJavaScript(QStringLiteral("document.body.scrollWidth"), [weak](const platform::Value& w) {
    auto self = std::static_pointer_cast<AlertView>(weak.lock());
    if (!self || !self->webView_) return;
    // measured() turns an answer that is neither a number nor text into 0.
    const qreal cw = measured(w);
    self->webView_->evaluateJavaScript(
        QStringLiteral("document.body.scrollHeight"), [weak, cw](const platform::Value& h) {
          auto self = std::static_pointer_cast<AlertView>(weak.lock());
          if (!self) return;
          const qreal ch = measured(h);
          platform::log(QString::asprintf("[----------]   width:%.2f   height:%.2f", double(cw), double(ch)));
          self->measuring_ = false;
          // Both sizes must be positive. For example, width 540 with height 0 falls back to the
          // web view's width by d(100), and the text is still shown.
          if (cw > 0 && ch > 0) {
            self->layoutForContentSize(cw, ch, true);
          } else {
            const QSizeF fallback = self->fallbackContentSize();
            self->layoutForContentSize(fallback.width(), fallback.height(), true);
          }
        });
  });
}

void AlertView::webViewDidFailLoad(ui::WebView&, const QString& error) {
  platform::log(QStringLiteral("对话框页面加载失败: ") + error);
  // This does not test measuring_. A pending measurement's answer later finds laidOut_ set and
  // lays out nothing.
  if (laidOut_) return;
  measuring_ = false;
  // Without its page the dialog still needs its panel and buttons, or it
  // would block the screen with nothing to tap.
  const QSizeF fallback = fallbackContentSize();
  // The text is hidden here because the page failed to load.
  layoutForContentSize(fallback.width(), fallback.height(), false);
}

QSizeF AlertView::fallbackContentSize() const {
  // Before the layout, the web view's width is the initial frame width minus 2 × d(132). The
  // fallback height is fixed at d(100).
  const qreal width = webView_ ? webView_->frame().width() : frame().width() - 2 * d(132);
  return QSizeF(width, d(100));
}

void AlertView::layoutForContentSize(qreal cw, qreal ch, bool showText) {
  if (laidOut_ || !webView_) return;
  laidOut_ = true;
  // An empty but non-null title still gets a title row; only a null string skips it.
  const bool hasTitle = !titleString_.isNull();
  const QRectF web = webView_->frame();

  // The panel reaches d(32) past the text on each side. Its top is d(32) above the text, or d(132)
  // when there is a title, to leave room for the d(100) title row. Its extra height, d(220) or
  // d(320), covers that top margin plus the d(20) gap and the d(111) buttons below the text.
  panel_ = ui::ImageView::create(QRectF(web.x() - d(32), web.y() - (hasTitle ? d(132) : d(32)), cw + d(64),
                                        ch + (hasTitle ? d(320) : d(220))));
  panel_->setImage(ui::Image::named(QStringLiteral("kuang"))
                      .resizableImage(ui::EdgeInsets(25, 10, 25, 10), ui::Image::ResizingMode::Stretch));
  addSubview(panel_);

  // The web view keeps its origin and takes the measured size.
  webView_->setFrame(QRectF(web.x(), web.y(), cw, ch));
  webView_->setHidden(!showText);
  addSubview(webView_);  // above the panel
  const QRectF text = webView_->frame();

  if (hasTitle) {
    titleLabel_ = KMlabel::initWithFrame(QRectF(text.x(), text.y() - d(100), text.width(), d(100)), Qt::white,
                                         d(36), false, false, false, 1, titleString_);
    titleLabel_->setColor(QColor(182, 127, 45));
    titleLabel_->setFontFloat(2);
    addSubview(titleLabel_);
  }

  // One or two buttons; a longer list gets its first two.
  const int count = int(std::min<qsizetype>(titleArray_.size(), 2));
  const qreal y = text.bottom() + d(20);
  const qreal width = frame().width();
  std::weak_ptr<ui::View> weak = weak_from_this();
  for (int i = 0; i < count; ++i) {
    const bool left = i == 0;
    // The x comes from the dialog's width, not the text's. Take a frame 750 wide with
    // d(kButtonWidth) = 220 and d(kButtonGap) = 40: one button sits at 265; a pair sits at 135 and
    // 395.
    const qreal x = count == 1 ? (width - d(kButtonWidth)) / 2
                               : (width - 2 * d(kButtonWidth) - d(kButtonGap)) / 2 + i * (d(kButtonWidth) + d(kButtonGap));
    auto button = ComButtom::initWithFrame(
        QRectF(x, y, d(kButtonWidth), d(kButtonHeight)),
        left ? QStringLiteral("select_grade_leftbt") : QStringLiteral("select_grade_rightbt"),
        left ? QStringLiteral("select_grade_leftbt_c") : QStringLiteral("select_grade_rightbt_c"), QString(), QString(),
        titleArray_.at(i), d(32), true, false, Qt::white, QColor(137, 64, 0));
    // The button may have no label, so the label is only restyled when it exists.
    if (button->kmlabel()) button->kmlabel()->setFontFloat(2);
    // The handler captures the dialog weakly, because the dialog owns the button and a strong
    // capture would keep both alive.
    button->onTouchUpInside([weak, left] {
      auto self = std::static_pointer_cast<AlertView>(weak.lock());
      if (!self) return;
      if (left)
        self->clickLeftBt();
      else
        self->clickRightBt();
    });
    addSubview(button);
    (left ? leftButton_ : rightButton_) = button;
  }
}

void AlertView::clickLeftBt() {
  // With no delegate, or one that is gone, a tap does nothing and the dialog stays up.
  if (auto target = delegate_.lock()) target->clickLeft();
}

void AlertView::clickRightBt() {
  if (auto target = delegate_.lock()) target->clickRight();
}
