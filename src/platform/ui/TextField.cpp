#include "platform/ui/TextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <algorithm>

namespace ui {

namespace {

std::weak_ptr<View>& editorSlot() {
  static std::weak_ptr<View> editor;
  return editor;
}

QString& languageOverride() {
  static QString language;
  return language;
}

Qt::Alignment qtAlignment(TextAlignment a) {
  switch (a) {
    case TextAlignment::Center: return Qt::AlignHCenter | Qt::AlignVCenter;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// The native line edit over a field. It reports edits, compositions, focus
// and Return to its node; the node decides and pushes the result back.
class FieldLineEdit : public QLineEdit {
 public:
  explicit FieldLineEdit(TextField* node) : node_(node) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (node_) node_->widgetTextEdited(t, cursorPosition());
    });
  }
  void detach() { node_ = nullptr; }

 protected:
  void inputMethodEvent(QInputMethodEvent* e) override {
    QLineEdit::inputMethodEvent(e);
    if (node_) node_->widgetComposition(text(), cursorPosition(), e->preeditString());
  }
  void focusInEvent(QFocusEvent* e) override {
    QLineEdit::focusInEvent(e);
    if (node_) node_->widgetFocusChanged(true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    QLineEdit::focusOutEvent(e);
    // Another window taking the focus (or a popup) does not end editing.
    if (node_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      node_->widgetFocusChanged(false);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (node_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->accept();
      node_->pressReturn();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }

 private:
  TextField* node_;
};

}  // namespace

TextField::TextField(const QRectF& frame) : Control(frame) {
  font_ = Font::system(17);
  // A tap on the field starts editing (the native widget does it with focus).
  addAction(ControlEvent::TouchUpInside, [this] { becomeFirstResponder(); });
}

TextField::~TextField() {
  clearCurrentEditor(this);
  if (widget_) {
    static_cast<FieldLineEdit*>(widget_.data())->detach();
    delete widget_.data();
  }
}

std::shared_ptr<TextField> TextField::create(const QRectF& frame) { return std::make_shared<TextField>(frame); }

// ---- Content and look ----

void TextField::setText(const QString& text) {
  text_ = text;
  cursor_ = int(text_.size());
  markedStart_ = -1;
  markedLength_ = 0;
  syncWidgetText();
  setNeedsDisplay();
}

void TextField::setPlaceholder(const QString& text) {
  AttributedString p(text);
  p.runs = placeholder_.runs;
  for (auto& r : p.runs) r.length = int(text.size());
  placeholder_ = p;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setAttributedPlaceholder(const AttributedString& placeholder) {
  placeholder_ = placeholder;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setFont(const QFont& font) {
  font_ = font;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setTextColor(const QColor& color) {
  textColor_ = color;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setTintColor(const QColor& color) {
  tintColor_ = color;
  syncWidget();
}

void TextField::setTextAlignment(TextAlignment alignment) {
  alignment_ = alignment;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool on) {
  secure_ = on;
  syncWidget();
  setNeedsDisplay();
}

void TextField::setKeyboardType(KeyboardType type) {
  keyboard_ = type;
  syncWidget();
}

bool TextField::admits(QChar c) const {
  const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  switch (keyboard_) {
    case KeyboardType::NumberPad: return digit;
    case KeyboardType::DecimalPad: return digit || c == QLatin1Char('.');
    case KeyboardType::PhonePad: return digit || QStringLiteral("+*#,;").contains(c);
    default: return c != QLatin1Char('\n') && c != QLatin1Char('\r');  // one line
  }
}

QString TextField::filtered(const QString& s) const {
  QString out;
  out.reserve(s.size());
  for (QChar c : s)
    if (admits(c)) out.append(c);
  return out;
}

void TextField::stateDidChange() {
  Control::stateDidChange();
  if (!isEnabled() && editing_) resignFirstResponder();
  if (widget_ && widget_->isEnabled() != isEnabled()) widget_->setEnabled(isEnabled());
}

// ---- Editing ----

std::shared_ptr<View> TextField::currentEditor() { return editorSlot().lock(); }

void TextField::setCurrentEditor(const std::shared_ptr<View>& editor) { editorSlot() = editor; }

void TextField::clearCurrentEditor(const View* editor) {
  auto current = editorSlot().lock();
  if (!current || current.get() == editor) editorSlot().reset();
}

bool TextField::endEditing(View& root) {
  auto editor = currentEditor();
  if (!editor || !editor->isDescendantOfView(&root)) return false;
  if (auto f = std::dynamic_pointer_cast<TextField>(editor)) return f->resignFirstResponder();
  if (auto t = std::dynamic_pointer_cast<TextView>(editor)) return t->resignFirstResponder();
  return false;
}

bool TextField::becomeFirstResponder() {
  if (editing_) return true;
  if (!isEnabled()) return false;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
  if (auto previous = currentEditor(); previous && previous.get() != this) {
    bool resigned = false;
    if (auto f = std::dynamic_pointer_cast<TextField>(previous)) resigned = f->resignFirstResponder();
    else if (auto t = std::dynamic_pointer_cast<TextView>(previous)) resigned = t->resignFirstResponder();
    if (!resigned) return false;
  }
  editing_ = true;
  if (keep) setCurrentEditor(keep);
  cursor_ = int(text_.size());
  sendActions(ControlEvent::EditingDidBegin);
  if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
  if (widget_ && !widget_->hasFocus()) {
    syncing_ = true;
    widget_->setFocus(Qt::OtherFocusReason);
    syncing_ = false;
  }
  return true;
}

bool TextField::resignFirstResponder() {
  if (!editing_) return true;
  auto keep = weak_from_this().lock();
  if (auto d = delegate_.lock(); d && !d->textFieldShouldEndEditing(*this)) return false;
  if (hasMarkedText()) unmarkText();
  editing_ = false;
  clearCurrentEditor(this);
  sendActions(ControlEvent::EditingDidEnd);
  if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
  if (widget_ && widget_->hasFocus()) {
    syncing_ = true;
    widget_->clearFocus();
    syncing_ = false;
  }
  return true;
}

// ---- Typing ----

void TextField::setCursorPosition(int position) {
  cursor_ = std::clamp(position, 0, int(text_.size()));
  if (widget_ && !syncing_) widget_->setCursorPosition(std::min(cursor_, int(widget_->text().size())));
}

QString TextField::committedText() const {
  if (!hasMarkedText()) return text_;
  QString c = text_;
  c.remove(markedStart_, markedLength_);
  return c;
}

QString TextField::markedText() const { return hasMarkedText() ? text_.mid(markedStart_, markedLength_) : QString(); }

bool TextField::replaceRange(int start, int length, const QString& replacement, bool askDelegate) {
  auto keep = weak_from_this().lock();
  const QString r = filtered(replacement);
  if (!replacement.isEmpty() && r.isEmpty()) {
    syncWidgetText();  // the widget may show what was refused
    return false;
  }
  start = std::clamp(start, 0, int(text_.size()));
  length = std::clamp(length, 0, int(text_.size()) - start);
  if (askDelegate) {
    if (auto d = delegate_.lock(); d && !d->textFieldShouldChange(*this, start, length, r)) {
      syncWidgetText();
      return false;
    }
    // The delegate may have changed the text meanwhile.
    start = std::clamp(start, 0, int(text_.size()));
    length = std::clamp(length, 0, int(text_.size()) - start);
  }
  text_.replace(start, length, r);
  cursor_ = start + int(r.size());
  syncWidgetText();
  textDidChange();
  return true;
}

void TextField::textDidChange() {
  auto keep = weak_from_this().lock();
  setNeedsDisplay();
  sendActions(ControlEvent::EditingChanged);
  platform::Value info;
  info.set(QStringLiteral("tag"), platform::Value(tag()));
  platform::NotificationCenter::shared().post(QString::fromLatin1(kTextDidChangeNotification), info);
}

void TextField::insertText(const QString& text) {
  if (hasMarkedText()) {
    commitMarkedText(text);
    return;
  }
  replaceRange(cursor_, 0, text, true);
}

void TextField::typeText(const QString& text) {
  if (!editing_ && !becomeFirstResponder()) return;
  auto keep = weak_from_this().lock();
  for (int i = 0; i < text.size(); ++i) {
    // A surrogate pair is one character.
    const int n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
    insertText(text.mid(i, n));
    i += n - 1;
  }
}

void TextField::deleteBackward() {
  if (hasMarkedText()) {
    setMarkedText(markedText().chopped(1));
    return;
  }
  if (cursor_ <= 0) return;
  const int n = (cursor_ >= 2 && text_[cursor_ - 1].isLowSurrogate() && text_[cursor_ - 2].isHighSurrogate()) ? 2 : 1;
  replaceRange(cursor_ - n, n, QString(), true);
}

void TextField::pressReturn() {
  auto keep = weak_from_this().lock();
  if (hasMarkedText()) {
    // Return first ends a composition, as typed.
    unmarkText();
    return;
  }
  bool ok = true;
  if (auto d = delegate_.lock()) ok = d->textFieldShouldReturn(*this);
  if (ok) sendActions(ControlEvent::EditingDidEndOnExit);
}

void TextField::setMarkedText(const QString& composing) {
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

void TextField::commitMarkedText(const QString& committed) {
  if (!hasMarkedText()) {
    insertText(committed);
    return;
  }
  const int start = markedStart_, length = markedLength_;
  markedStart_ = -1;
  markedLength_ = 0;
  // The composition leaves the text; the chosen characters go in its place.
  text_.remove(start, length);
  cursor_ = start;
  if (!replaceRange(start, 0, committed, true)) textDidChange();
}

void TextField::unmarkText() {
  if (!hasMarkedText()) return;
  const QString typed = markedText();
  commitMarkedText(typed);
}

QString TextField::inputLanguage(bool composing) {
  if (!languageOverride().isEmpty()) return languageOverride();
  if (composing) return QStringLiteral("zh-Hans");
  QLocale locale;
  if (auto* im = QGuiApplication::inputMethod()) locale = im->locale();
  if (locale.language() == QLocale::Chinese) {
    const bool traditional = locale.script() == QLocale::TraditionalChineseScript ||
                             locale.territory() == QLocale::Taiwan || locale.territory() == QLocale::HongKong ||
                             locale.territory() == QLocale::Macau;
    return traditional ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
  }
  return locale.bcp47Name();
}

void TextField::setInputLanguageOverride(const QString& language) { languageOverride() = language; }

// ---- The native widget ----

QWidget* TextField::nativeWidget() const { return widget_.data(); }

void TextField::didMoveToWindow() {
  Control::didMoveToWindow();
  if (window()) {
    ensureWidget();
    syncWidget();
  } else if (editing_) {
    resignFirstResponder();  // a field that leaves the screen gives up the keyboard
  }
}

void TextField::ensureWidget() {
  if (widget_) return;
  auto* w = new FieldLineEdit(this);
  w->setFrame(false);
  w->setAttribute(Qt::WA_MacShowFocusRect, false);
  w->setAutoFillBackground(false);
  w->hide();  // the window shows it over the node
  widget_ = w;
  syncWidgetText();
}

void TextField::syncWidget() {
  if (!widget_) return;
  syncing_ = true;
  QLineEdit* w = widget_.data();
  w->setFont(font_);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Base, Qt::transparent);
  pal.setColor(QPalette::Window, Qt::transparent);
  pal.setColor(QPalette::Text, textColor_);
  // QLineEdit draws its cursor in the text colour; the tint is kept as data.
  const TextAttributes a = placeholder_.text.isEmpty() ? TextAttributes() : placeholder_.attributesAt(0);
  pal.setColor(QPalette::PlaceholderText, a.color.value_or(QColor(0, 0, 0, 56)));
  w->setPalette(pal);
  w->setPlaceholderText(placeholder_.text);
  w->setAlignment(qtAlignment(alignment_));
  w->setEchoMode(secure_ ? QLineEdit::Password : QLineEdit::Normal);
  w->setEnabled(isEnabled());
  Qt::InputMethodHints hints = Qt::ImhNone;
  switch (keyboard_) {
    case KeyboardType::NumberPad: hints = Qt::ImhDigitsOnly; break;
    case KeyboardType::DecimalPad: hints = Qt::ImhFormattedNumbersOnly; break;
    case KeyboardType::PhonePad: hints = Qt::ImhDialableCharactersOnly; break;
    case KeyboardType::EmailAddress: hints = Qt::ImhEmailCharactersOnly; break;
    case KeyboardType::URL: hints = Qt::ImhUrlCharactersOnly; break;
    default: break;
  }
  if (secure_) hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
  w->setInputMethodHints(hints);
  syncing_ = false;
  syncWidgetText();
}

void TextField::syncWidgetText() {
  if (!widget_ || syncing_) return;
  const QString c = committedText();
  if (widget_->text() == c) return;
  syncing_ = true;
  widget_->setText(c);
  int pos = cursor_;
  if (hasMarkedText() && pos > markedStart_) pos = std::max(markedStart_, pos - markedLength_);
  widget_->setCursorPosition(std::clamp(pos, 0, int(c.size())));
  syncing_ = false;
}

void TextField::widgetTextEdited(const QString& newText, int cursor) {
  if (syncing_) return;
  auto keep = weak_from_this().lock();
  if (!editing_) becomeFirstResponder();
  // A commit from the input method ends the composition it replaces.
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
  syncing_ = true;  // the widget already shows the edit
  const bool ok = replaceRange(prefix, removed, inserted, true);
  syncing_ = false;
  if (!ok || text_ != newText) syncWidgetText();
}

void TextField::widgetComposition(const QString& committedText, int cursor, const QString& preedit) {
  if (syncing_) return;
  if (preedit.isEmpty() && !hasMarkedText()) return;
  if (!editing_) becomeFirstResponder();
  if (!hasMarkedText()) cursor_ = std::clamp(cursor, 0, int(text_.size()));
  syncing_ = true;  // the widget shows its own composition
  setMarkedText(preedit);
  syncing_ = false;
}

void TextField::widgetFocusChanged(bool focused) {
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

// ---- Drawing (when no native widget shows, e.g. snapshots) ----

void TextField::draw(QPainter& painter, const QRectF& rect) {
  if (widget_ && widget_->isVisible()) return;  // the widget shows the text
  const QRectF box(QPointF(0, 0), size());
  TextDefaults defaults;
  defaults.font = font_;
  defaults.color = textColor_;
  defaults.alignment = alignment_;
  defaults.numberOfLines = 1;
  defaults.lineBreak = LineBreakMode::Clip;
  if (text_.isEmpty()) {
    if (placeholder_.text.isEmpty()) return;
    TextDefaults p = defaults;
    p.color = QColor(0, 0, 0, 56);
    TextLayout::draw(painter, placeholder_, p, box);
    return;
  }
  const QString shown = secure_ ? QString(text_.size(), QChar(0x2022)) : text_;
  TextLayout::draw(painter, AttributedString(shown), defaults, box);
}

}  // namespace ui
