#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextOption>
#include <algorithm>

namespace ui {

namespace {

// The native editor over a text view: it reports edits, compositions and
// focus; the node decides and pushes its text back.
class ViewTextEdit : public QPlainTextEdit {
 public:
  explicit ViewTextEdit(TextView* node) : node_(node) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
      if (node_ && !quiet_) node_->widgetTextEdited(toPlainText(), textCursor().position());
    });
  }
  void detach() { node_ = nullptr; }
  void setQuiet(bool q) { quiet_ = q; }

 protected:
  void inputMethodEvent(QInputMethodEvent* e) override {
    QPlainTextEdit::inputMethodEvent(e);
    if (node_) node_->widgetComposition(textCursor().position(), e->preeditString());
  }
  void focusInEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusInEvent(e);
    if (node_) node_->widgetFocusChanged(true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QPlainTextEdit::focusOutEvent(e);
    if (node_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      node_->widgetFocusChanged(false);
  }

 private:
  TextView* node_;
  bool quiet_ = false;
};

}  // namespace

TextView::TextView(const QRectF& frame) : View(frame) {
  font_ = Font::system(12);
  setBackgroundColor(Qt::white);
}

TextView::~TextView() {
  TextField::clearCurrentEditor(this);
  if (widget_) {
    static_cast<ViewTextEdit*>(widget_.data())->detach();
    delete widget_.data();
  }
}

std::shared_ptr<TextView> TextView::create(const QRectF& frame) { return std::make_shared<TextView>(frame); }

void TextView::setText(const QString& text) {
  text_ = text;
  cursor_ = int(text_.size());
  markedStart_ = -1;
  markedLength_ = 0;
  syncWidgetText();
  setNeedsDisplay();
}

void TextView::setFont(const QFont& font) {
  font_ = font;
  syncWidget();
  setNeedsDisplay();
}

void TextView::setTextColor(const QColor& color) {
  textColor_ = color;
  syncWidget();
  setNeedsDisplay();
}

void TextView::setTintColor(const QColor& color) {
  tintColor_ = color;
  syncWidget();
}

void TextView::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  syncWidget();
  setNeedsDisplay();
}

void TextView::setEditable(bool on) {
  editable_ = on;
  if (!on && editing_) resignFirstResponder();
  syncWidget();
}

bool TextView::admits(QChar c) const {
  const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  switch (keyboard_) {
    case KeyboardType::NumberPad: return digit || c == QLatin1Char('\n');
    case KeyboardType::DecimalPad: return digit || c == QLatin1Char('.') || c == QLatin1Char('\n');
    case KeyboardType::PhonePad: return digit || QStringLiteral("+*#,;\n").contains(c);
    default: return true;
  }
}

// ---- Editing ----

bool TextView::becomeFirstResponder() {
  if (editing_) return true;
  if (!editable_) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
  if (auto previous = TextField::currentEditor(); previous && previous.get() != this) {
    bool resigned = false;
    if (auto f = std::dynamic_pointer_cast<TextField>(previous)) resigned = f->resignFirstResponder();
    else if (auto t = std::dynamic_pointer_cast<TextView>(previous)) resigned = t->resignFirstResponder();
    if (!resigned) return false;
  }
  editing_ = true;
  if (keep) TextField::setCurrentEditor(keep);
  cursor_ = int(text_.size());
  if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
  if (widget_ && !widget_->hasFocus()) {
    syncing_ = true;
    widget_->setFocus(Qt::OtherFocusReason);
    syncing_ = false;
  }
  return true;
}

bool TextView::resignFirstResponder() {
  if (!editing_) return true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textViewShouldEndEditing(*this)) return false;
  if (hasMarkedText()) unmarkText();
  editing_ = false;
  TextField::clearCurrentEditor(this);
  if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
  if (widget_ && widget_->hasFocus()) {
    syncing_ = true;
    widget_->clearFocus();
    syncing_ = false;
  }
  return true;
}

void TextView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (editable_) becomeFirstResponder();
}

// ---- Typing ----

void TextView::setCursorPosition(int position) { cursor_ = std::clamp(position, 0, int(text_.size())); }

QString TextView::committedText() const {
  if (!hasMarkedText()) return text_;
  QString c = text_;
  c.remove(markedStart_, markedLength_);
  return c;
}

QString TextView::markedText() const { return hasMarkedText() ? text_.mid(markedStart_, markedLength_) : QString(); }

bool TextView::replaceRange(int start, int length, const QString& replacement) {
  auto keep = weak_from_this().lock();
  QString r;
  for (QChar c : replacement)
    if (admits(c)) r.append(c);
  if (!replacement.isEmpty() && r.isEmpty()) {
    syncWidgetText();
    return false;
  }
  start = std::clamp(start, 0, int(text_.size()));
  length = std::clamp(length, 0, int(text_.size()) - start);
  const QString before = text_;
  if (auto d = delegate_.lock(); d && !d->textViewShouldChangeTextInRange(*this, start, length, r)) {
    syncWidgetText();
    return false;
  }
  if (text_ != before) {
    // The delegate rewrote the text: the edit goes in at the cursor.
    start = std::clamp(cursor_, 0, int(text_.size()));
    length = 0;
  }
  text_.replace(start, length, r);
  cursor_ = start + int(r.size());
  syncWidgetText();
  textDidChange();
  return true;
}

void TextView::textDidChange() {
  auto keep = weak_from_this().lock();
  setNeedsDisplay();
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
  platform::Value info;
  info.set(QStringLiteral("tag"), platform::Value(tag()));
  platform::NotificationCenter::shared().post(QString::fromLatin1(kTextDidChangeNotification), info);
}

void TextView::insertText(const QString& text) {
  if (!editable_) return;
  if (hasMarkedText()) {
    commitMarkedText(text);
    return;
  }
  replaceRange(cursor_, 0, text);
}

void TextView::typeText(const QString& text) {
  if (!editing_ && !becomeFirstResponder()) return;
  auto keep = weak_from_this().lock();
  for (int i = 0; i < text.size(); ++i) {
    const int n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    insertText(text.mid(i, n));
    i += n - 1;
  }
}

void TextView::deleteBackward() {
  if (!editable_) return;
  if (hasMarkedText()) {
    setMarkedText(markedText().chopped(1));
    return;
  }
  if (cursor_ <= 0) return;
  const int n = (cursor_ >= 2 && text_[cursor_ - 1].isLowSurrogate() && text_[cursor_ - 2].isHighSurrogate()) ? 2 : 1;
  replaceRange(cursor_ - n, n, QString());
}

void TextView::setMarkedText(const QString& composing) {
  const int start = hasMarkedText() ? markedStart_ : cursor_;
  const int length = hasMarkedText() ? markedLength_ : 0;
  text_.replace(start, length, composing);
  if (composing.isEmpty()) {
    markedStart_ = -1;
    markedLength_ = 0;
  } else {
    markedStart_ = start;
    markedLength_ = int(composing.size());
  }
  cursor_ = start + int(composing.size());
  textDidChange();
}

void TextView::commitMarkedText(const QString& committed) {
  if (!hasMarkedText()) {
    insertText(committed);
    return;
  }
  const int start = markedStart_, length = markedLength_;
  markedStart_ = -1;
  markedLength_ = 0;
  text_.remove(start, length);
  cursor_ = start;
  if (!replaceRange(start, 0, committed)) textDidChange();
}

void TextView::unmarkText() {
  if (!hasMarkedText()) return;
  commitMarkedText(markedText());
}

QString TextView::inputLanguage() const { return TextField::inputLanguage(hasMarkedText()); }

// ---- The native widget ----

QWidget* TextView::nativeWidget() const { return widget_.data(); }

void TextView::didMoveToWindow() {
  View::didMoveToWindow();
  if (window()) {
    ensureWidget();
    syncWidget();
  } else if (editing_) {
    resignFirstResponder();
  }
}

void TextView::ensureWidget() {
  if (widget_) return;
  auto* w = new ViewTextEdit(this);
  w->setFrameShape(QFrame::NoFrame);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setAutoFillBackground(false);
  w->viewport()->setAutoFillBackground(false);
  w->hide();
  widget_ = w;
  syncWidgetText();
}

void TextView::syncWidget() {
  if (!widget_) return;
  syncing_ = true;
  QPlainTextEdit* w = widget_.data();
  w->setFont(font_);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  pal.setColor(QPalette::Text, textColor_);
  w->setPalette(pal);
  w->setReadOnly(!editable_);
  QTextOption option = w->document()->defaultTextOption();
  option.setAlignment(alignment_ == TextAlignment::Center  ? Qt::AlignHCenter
                      : alignment_ == TextAlignment::Right ? Qt::AlignRight
                                                           : Qt::AlignLeft);
  w->document()->setDefaultTextOption(option);
  syncing_ = false;
  syncWidgetText();
}

void TextView::syncWidgetText() {
  if (!widget_ || syncing_) return;
  const QString c = committedText();
  if (widget_->toPlainText() == c) return;
  syncing_ = true;
  auto* w = static_cast<ViewTextEdit*>(widget_.data());
  w->setQuiet(true);
  w->setPlainText(c);
  QTextCursor tc = w->textCursor();
  int pos = cursor_;
  if (hasMarkedText() && pos > markedStart_) pos = std::max(markedStart_, pos - markedLength_);
  tc.setPosition(std::clamp(pos, 0, int(c.size())));
  w->setTextCursor(tc);
  w->setQuiet(false);
  syncing_ = false;
}

void TextView::widgetTextEdited(const QString& newText, int cursor) {
  if (syncing_) return;
  auto keep = weak_from_this().lock();
  if (!editing_) becomeFirstResponder();
  if (hasMarkedText()) {
    text_.remove(markedStart_, markedLength_);
    markedStart_ = -1;
    markedLength_ = 0;
  }
  const QString old = text_;
  if (old == newText) {
    cursor_ = std::clamp(cursor, 0, int(text_.size()));
    return;
  }
  int prefix = 0;
  const int maxPrefix = int(std::min(old.size(), newText.size()));
  while (prefix < maxPrefix && old[prefix] == newText[prefix]) ++prefix;
  int suffix = 0;
  while (suffix < maxPrefix - prefix && old[old.size() - 1 - suffix] == newText[newText.size() - 1 - suffix]) ++suffix;
  const int removed = int(old.size()) - prefix - suffix;
  const QString inserted = newText.mid(prefix, newText.size() - prefix - suffix);
  cursor_ = prefix;
  syncing_ = true;
  const bool ok = replaceRange(prefix, removed, inserted);
  syncing_ = false;
  if (!ok || text_ != newText) syncWidgetText();
}

void TextView::widgetComposition(int cursor, const QString& preedit) {
  if (syncing_) return;
  if (preedit.isEmpty() && !hasMarkedText()) return;
  if (!editing_) becomeFirstResponder();
  if (!hasMarkedText()) cursor_ = std::clamp(cursor, 0, int(text_.size()));
  syncing_ = true;
  setMarkedText(preedit);
  syncing_ = false;
}

void TextView::widgetFocusChanged(bool focused) {
  if (syncing_) return;
  if (focused) {
    if (!becomeFirstResponder() && widget_) {
      syncing_ = true;
      widget_->clearFocus();
      syncing_ = false;
    }
  } else {
    resignFirstResponder();
  }
}

void TextView::draw(QPainter& painter, const QRectF& rect) {
  if (widget_ && widget_->isVisible()) return;
  if (text_.isEmpty()) return;
  TextDefaults defaults;
  defaults.font = font_;
  defaults.color = textColor_;
  defaults.alignment = alignment_;
  defaults.numberOfLines = 0;
  defaults.lineBreak = LineBreakMode::WordWrap;
  const AttributedString t(text_);
  const QSizeF need = TextLayout::measure(t, defaults, QSizeF(size().width() - 8, 1e6));
  TextLayout::draw(painter, t, defaults, QRectF(4, 4, size().width() - 8, need.height()));
}

}  // namespace ui
