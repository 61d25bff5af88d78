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

// The native line edit over a field; it also reports edits and Return.
class FieldLineEdit : public NativeEditor<QLineEdit> {
 public:
  explicit FieldLineEdit(NativeTextInput* node) : NativeEditor(node) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (node_) node_->widgetTextEdited(t, cursorPosition());
    });
  }

 protected:
  int editorCursor() const override { return cursorPosition(); }
  void keyPressEvent(QKeyEvent* e) override {
    if (node_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->accept();
      node_->widgetReturnPressed();
      return;
    }
    QLineEdit::keyPressEvent(e);
  }
};

}  // namespace

TextField::TextField(const QRectF& frame) : Control(frame), NativeTextInput(*this, kTextDidChangeNotification) {
  font_ = Font::system(17);
  // A tap on the field starts editing (the native widget does it with focus).
  addAction(ControlEvent::TouchUpInside, [this] { becomeFirstResponder(); });
}

TextField::~TextField() = default;

std::shared_ptr<TextField> TextField::create(const QRectF& frame) { return std::make_shared<TextField>(frame); }

// ---- Content and look ----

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
  return resignEditor(editor);
}

bool TextField::editingMayChange(bool begin) {
  auto d = delegate_.lock();
  if (!d) return true;
  return begin ? d->textFieldShouldBeginEditing(*this) : d->textFieldShouldEndEditing(*this);
}

void TextField::editingDidChange(bool begin) {
  sendActions(begin ? ControlEvent::EditingDidBegin : ControlEvent::EditingDidEnd);
  auto d = delegate_.lock();
  if (d && begin) d->textFieldDidBeginEditing(*this);
  if (d && !begin) d->textFieldDidEndEditing(*this);
}

// ---- Typing ----

void TextField::setCursorPosition(int position) {
  cursor_ = std::clamp(position, 0, int(text_.size()));
  if (widget_ && !syncing_) lineEdit()->setCursorPosition(std::min(cursor_, int(lineEdit()->text().size())));
}

bool TextField::shouldChange(int& start, int& length, const QString& replacement) {
  if (auto d = delegate_.lock(); d && !d->textFieldShouldChange(*this, start, length, replacement)) return false;
  // The delegate may have changed the text meanwhile.
  start = std::clamp(start, 0, int(text_.size()));
  length = std::clamp(length, 0, int(text_.size()) - start);
  return true;
}

void TextField::didChangeText() { sendActions(ControlEvent::EditingChanged); }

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
  windowDidChange();
}

QLineEdit* TextField::lineEdit() const { return static_cast<QLineEdit*>(widget_.data()); }

QWidget* TextField::makeWidget() {
  auto* w = new FieldLineEdit(this);
  w->setFrame(false);
  w->setAttribute(Qt::WA_MacShowFocusRect, false);
  return w;
}

void TextField::configureWidget(QPalette& pal) {
  QLineEdit* w = lineEdit();
  // QLineEdit draws its cursor in the text colour; the tint is kept as data.
  const TextAttributes a = placeholder_.text.isEmpty() ? TextAttributes() : placeholder_.attributesAt(0);
  pal.setColor(QPalette::PlaceholderText, a.color.value_or(QColor(0, 0, 0, 56)));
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
}

QString TextField::widgetText() const { return lineEdit()->text(); }

void TextField::showInWidget(const QString& text, int cursor) {
  lineEdit()->setText(text);
  lineEdit()->setCursorPosition(cursor);
}

void TextField::widgetComposition(const QString& committedText, int cursor, const QString& preedit) {
  widgetComposed(cursor, preedit);
}

// ---- Drawing (when no native widget shows, e.g. snapshots) ----

void TextField::draw(QPainter& painter, const QRectF& rect) {
  if (widgetShowsText()) return;
  const QRectF box(QPointF(0, 0), size());
  const TextDefaults defaults = textDefaults(1, LineBreakMode::Clip);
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
