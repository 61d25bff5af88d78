/*
 * Implements the multi-line text view on top of NativeTextInput, which keeps the text and cursor
 * in the node and calls back into the hooks defined here. The delegate is asked through
 * editingMayChange and shouldChange, and told through editingDidChange and didChangeText. In a
 * window a ViewTextEdit mirrors the text and reports user edits back through widgetTextEdited. It
 * stays muted while showInWidget writes the node's text into it. When no widget shows the text,
 * draw paints it with TextLayout.
 */
#include "platform/ui/TextView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/Emoji.h"
#include "platform/ui/Font.h"
#include "platform/ui/Window.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QPalette>
#include <QPlainTextEdit>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextOption>
#include <algorithm>

namespace ui {

namespace {

// The native editor over a text view; it also reports edits (not its own
// text being set by the node).
class ViewTextEdit : public NativeEditor<QPlainTextEdit> {
 public:
  // textChanged fires for user edits and for setPlainText alike; quiet_ filters out the second
  // kind, so text pushed from the node is never reported back to it as an edit.
  explicit ViewTextEdit(NativeTextInput* node) : NativeEditor(node) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
      if (node_ && !quiet_) node_->widgetTextEdited(toPlainText(), textCursor().position());
    });
  }
  void setQuiet(bool q) { quiet_ = q; }

 protected:
  int editorCursor() const override { return textCursor().position(); }
  // Removes, in one step, everything from the start that wholeCharacterStart gives back to the
  // cursor. It returns false and changes nothing when there is a selection, the editor is
  // read-only, or that start is negative.
  bool deleteWholeCharacterBefore() override {
    QTextCursor c = textCursor();
    if (c.hasSelection() || isReadOnly()) return false;
    const QTextBlock block = c.block();
    const int start = wholeCharacterStart(block.text(), c.positionInBlock());
    if (start < 0) return false;
    // KeepAnchor leaves the anchor at the cursor, so the selection spans exactly from the
    // character's start to the cursor, and removeSelectedText deletes just that span.
    c.setPosition(block.position() + start, QTextCursor::KeepAnchor);
    c.removeSelectedText();  // one undo step, reported through textChanged
    setTextCursor(c);
    return true;
  }

 private:
  bool quiet_ = false;
};

// Sets the emoji typed into the native editor in the colour emoji face, as
// painted text sets them: the editor's own face may have a one-colour
// drawing of a pictograph, and would take it.
class EmojiInEditor : public QSyntaxHighlighter {
 public:
  using QSyntaxHighlighter::QSyntaxHighlighter;

 protected:
  // Called per text block; each range Emoji::formats finds, measured against the document's
  // default font, gets its format over the block's own positions.
  void highlightBlock(const QString& text) override {
    for (const QTextLayout::FormatRange& f : Emoji::formats(text, document()->defaultFont()))
      setFormat(f.start, f.length, f.format);
  }
};

}  // namespace

TextView::TextView(const QRectF& frame) : View(frame), NativeTextInput(*this, kTextDidChangeNotification) {
  font_ = Font::system(12);
  setBackgroundColor(Qt::white);
}

TextView::~TextView() = default;

std::shared_ptr<TextView> TextView::create(const QRectF& frame) { return std::make_shared<TextView>(frame); }

void TextView::setEditable(bool on) {
  // When editing is switched off mid-edit, editing ends before syncWidget pushes the read-only
  // state to the widget.
  editable_ = on;
  if (!on && editing_) resignFirstResponder();
  syncWidget();
}

// Each pad keyboard still admits '\n', so pressReturn keeps working. For example, DecimalPad
// admits "3.5" but not 'a'.
bool TextView::admitsCharacter(QChar c) const {
  const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
  switch (keyboard_) {
    case KeyboardType::NumberPad: return digit || c == QLatin1Char('\n');
    case KeyboardType::DecimalPad: return digit || c == QLatin1Char('.') || c == QLatin1Char('\n');
    case KeyboardType::PhonePad: return digit || QStringLiteral("+*#,;\n").contains(c);
    default: return true;
  }
}

// ---- Editing ----

bool TextView::editingMayChange(bool begin) {
  auto d = delegate_.lock();
  // With no delegate, or one already destroyed, editing may always begin and end.
  if (!d) return true;
  return begin ? d->textViewShouldBeginEditing(*this) : d->textViewShouldEndEditing(*this);
}

void TextView::editingDidChange(bool begin) {
  auto d = delegate_.lock();
  if (d && begin) d->textViewDidBeginEditing(*this);
  if (d && !begin) d->textViewDidEndEditing(*this);
}

void TextView::touchesEnded(const TouchSet& touches, const TouchEvent& event) {
  if (editable_) becomeFirstResponder();
}

// ---- Typing ----

void TextView::setCursorPosition(int position) {
  forgetRefusal();
  // Keeps the cursor inside the text: 10 in a 4-character text becomes 4, and -1 becomes 0.
  cursor_ = std::clamp(position, 0, int(text_.size()));
}

bool TextView::shouldChange(int& start, int& length, const QString& replacement) {
  // The snapshot lets us tell whether the delegate called setText while deciding.
  const QString before = text_;
  if (auto d = delegate_.lock(); d && !d->textViewShouldChangeTextInRange(*this, start, length, replacement)) return false;
  if (text_ != before) {
    // The delegate rewrote the text: the edit goes in at the cursor.
    start = std::clamp(cursor_, 0, int(text_.size()));
    length = 0;
  }
  return true;
}

void TextView::didChangeText() {
  if (auto d = delegate_.lock()) d->textViewDidChange(*this);
}

QString TextView::inputLanguage() const { return TextField::inputLanguage(hasMarkedText()); }

// ---- The native widget ----

QWidget* TextView::nativeWidget() const { return widget_.data(); }

void TextView::didMoveToWindow() {
  View::didMoveToWindow();
  windowDidChange();
}

QWidget* TextView::makeWidget() {
  auto* w = new ViewTextEdit(this);
  w->setFrameShape(QFrame::NoFrame);
  w->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  w->viewport()->setAutoFillBackground(false);
  new EmojiInEditor(w->document());  // the document owns it
  return w;
}

void TextView::configureWidget(QPalette& palette) {
  // The cast holds because widget_ is always made by makeWidget.
  auto* w = static_cast<QPlainTextEdit*>(widget_.data());
  w->setReadOnly(!editable_);
  QTextOption option = w->document()->defaultTextOption();
  option.setAlignment(alignment_ == TextAlignment::Center  ? Qt::AlignHCenter
                      : alignment_ == TextAlignment::Right ? Qt::AlignRight
                                                           : Qt::AlignLeft);
  w->document()->setDefaultTextOption(option);
}

QString TextView::widgetText() const { return static_cast<QPlainTextEdit*>(widget_.data())->toPlainText(); }

void TextView::showInWidget(const QString& text, int cursor) {
  auto* w = static_cast<ViewTextEdit*>(widget_.data());
  // Both the text and the cursor are set while muted, so neither step is taken for a user edit.
  w->setQuiet(true);
  w->setPlainText(text);
  QTextCursor tc = w->textCursor();
  tc.setPosition(cursor);
  w->setTextCursor(tc);
  w->setQuiet(false);
}

void TextView::draw(QPainter& painter, const QRectF& rect) {
  // Paints only when no widget shows the text, for example in snapshots or tests, and skips empty
  // text.
  if (widgetShowsText() || text_.isEmpty()) return;
  const TextDefaults defaults = textDefaults(0, LineBreakMode::WordWrap);
  const AttributedString t(text_);
  // The height bound of 1e6 leaves wrapping limited by width alone. The text is inset 4 on every
  // side: a view 200 wide lays it out 192 wide at (4, 4), and the rect may run below a short view.
  const QSizeF need = TextLayout::measure(t, defaults, QSizeF(size().width() - 8, 1e6));
  TextLayout::draw(painter, t, defaults, QRectF(4, 4, size().width() - 8, need.height()));
}

}  // namespace ui
