#include "platform/ui/TextField.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/Emoji.h"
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
#include <QTextFormat>
#include <QVariant>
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

// The native line edit over a field; it also reports edits and Return, and
// sets the emoji of its text in the colour face as the text view's editor
// and painted text do (Emoji::formats).
//
// QLineEdit lays its text out with no formats but those an input method's
// event brings (each from the cursor, over the text with the composition
// inserted there), and keeps them until the next such event. So after each
// change of its text or font it is sent one with nothing to commit, the
// input method's composition as it stands (with that method's own
// attributes) and a format per emoji stretch. Such an event is no edit: the
// text, cursor, selection and undo steps stay, textEdited does not come, and
// the node does not hear of it (it goes to QLineEdit, past NativeEditor).
class FieldLineEdit : public NativeEditor<QLineEdit> {
 public:
  explicit FieldLineEdit(NativeTextInput* node) : NativeEditor(node) {
    connect(this, &QLineEdit::textEdited, this, [this](const QString& t) {
      if (node_ && !deletingWhole_) node_->widgetTextEdited(t, cursorPosition());
    });
    connect(this, &QLineEdit::textChanged, this, [this] { emojiDue(); });
    // Before the cursor or the selection moves otherwise than by the input
    // method, QLineEdit ends a composition: the input method commits it,
    // or it is dropped (also from the formats).
    connect(this, &QLineEdit::cursorPositionChanged, this, [this] { compositionMayHaveEnded(); });
    connect(this, &QLineEdit::selectionChanged, this, [this] { compositionMayHaveEnded(); });
  }

  // The emoji are set anew: at once, or when the event being handled is done
  // (the line edit is then in a steady state).
  void emojiDue() {
    if (sending_) return;
    if (handling_ > 0) {
      emojiDue_ = true;
      return;
    }
    showEmoji();
  }

 protected:
  int editorCursor() const override { return cursorPosition(); }
  bool event(QEvent* e) override {
    ++handling_;
    const bool done = NativeEditor::event(e);
    if (e->type() == QEvent::FontChange) emojiDue_ = true;
    if (--handling_ == 0 && emojiDue_) showEmoji();
    return done;
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (node_ && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
      e->accept();
      node_->widgetReturnPressed();
      return;
    }
    NativeEditor::keyPressEvent(e);
  }
  bool deleteWholeCharacterBefore() override {
    if (hasSelectedText() || isReadOnly()) return false;
    const int at = cursorPosition();
    const int start = wholeCharacterStart(text(), at);
    if (start < 0) return false;
    // Qt's own Backspace once per code point: the line edit merges
    // consecutive removals into one undo step, whose undo leaves the cursor
    // after the character and nothing selected. (A selection removed would
    // come back selected, and the next key would replace it.) The node hears
    // of the whole character at once.
    deletingWhole_ = true;
    while (cursorPosition() > start) backspace();
    deletingWhole_ = false;
    if (node_) node_->widgetTextEdited(text(), cursorPosition());
    return true;
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    composition_ = e->preeditString();
    compositionAttributes_.clear();
    // A selection it asks for is made once.
    for (const QInputMethodEvent::Attribute& a : e->attributes())
      if (a.type != QInputMethodEvent::Selection) compositionAttributes_ << a;
    inputMethod_ = true;
    NativeEditor::inputMethodEvent(e);
    inputMethod_ = false;
    // Its formats took the place of the emoji's.
    emojiShown_ = false;
    emojiDue();
  }

 private:
  void compositionMayHaveEnded() {
    if (inputMethod_ || composition_.isEmpty()) return;
    composition_.clear();
    compositionAttributes_.clear();
    compositionDropped_ = true;  // the next event shows none either
    emojiDue();
  }

  void showEmoji() {
    emojiDue_ = false;
    QList<QInputMethodEvent::Attribute> attributes = compositionAttributes_;
    bool emoji = false;
    // A password shows dots.
    if (echoMode() == QLineEdit::Normal) {
      const int cursor = cursorPosition();
      QString shown = text();
      shown.insert(cursor, composition_);
      for (const QTextLayout::FormatRange& f : Emoji::formats(shown, font())) {
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, f.start - cursor, f.length,
                                                   QVariant::fromValue(QTextFormat(f.format)));
        emoji = true;
      }
    }
    // Nothing of its own to set or take back: the line edit is left as it is.
    if (!emoji && !emojiShown_ && !compositionDropped_) return;
    emojiShown_ = emoji;
    compositionDropped_ = false;
    QInputMethodEvent formats(composition_, attributes);
    sending_ = inputMethod_ = true;
    QLineEdit::inputMethodEvent(&formats);
    sending_ = inputMethod_ = false;
  }

  QString composition_;  // the input method's, as its last event left it
  QList<QInputMethodEvent::Attribute> compositionAttributes_;
  int handling_ = 0;  // events being handled (nested)
  bool emojiDue_ = false;
  bool emojiShown_ = false;  // the line edit holds emoji formats of ours
  bool compositionDropped_ = false;
  bool inputMethod_ = false;  // an input method's event (or ours) is being handled
  bool sending_ = false;
  bool deletingWhole_ = false;  // deleteWholeCharacterBefore's steps are one edit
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
  forgetRefusal();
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
  const QLineEdit::EchoMode echo = secure_ ? QLineEdit::Password : QLineEdit::Normal;
  if (w->echoMode() != echo) {
    w->setEchoMode(echo);
    static_cast<FieldLineEdit*>(w)->emojiDue();
  }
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
