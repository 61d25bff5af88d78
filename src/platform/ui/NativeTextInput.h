#pragma once
// What the text field and the text view share: the node holds the text, the
// cursor and the composing range (so tests type into it without a window),
// and in a window a native Qt editor kept over the node mirrors it both ways.
// Each editor says what differs through the hooks: which characters it
// admits, what its delegate is asked, which native widget it keeps.
#include "platform/ui/TextLayout.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QFocusEvent>
#include <QFont>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

namespace ui {

class NativeTextInput {
 public:
  NativeTextInput(const NativeTextInput&) = delete;
  NativeTextInput& operator=(const NativeTextInput&) = delete;

  QString text() const { return text_; }
  void setText(const QString& text);  // from code: no change events
  void setFont(const QFont& font);
  void setTextColor(const QColor& color);
  void setTintColor(const QColor& color);
  void setTextAlignment(TextAlignment alignment);

  bool becomeFirstResponder();
  bool resignFirstResponder();

  void insertText(const QString& text);
  void typeText(const QString& text);  // one character at a time
  void deleteBackward();
  void setMarkedText(const QString& composing);
  void commitMarkedText(const QString& committed);
  void unmarkText();
  QString markedText() const;

  // The native widget reports here.
  void widgetTextEdited(const QString& newText, int cursor);
  void widgetComposed(int cursor, const QString& preedit);
  void widgetFocusChanged(bool focused);
  void widgetReturnPressed() { returnPressed(); }

  // Asks whichever field or text view `editor` is to give up the keyboard.
  static bool resignEditor(const std::shared_ptr<View>& editor);

 protected:
  NativeTextInput(View& node, const char* changeNotification);
  virtual ~NativeTextInput();

  // ---- What each editor decides ----
  virtual bool canBeginEditing() const = 0;
  virtual bool acceptsTyping() const { return true; }
  virtual bool admitsCharacter(QChar c) const = 0;
  // Asks the delegate whether editing may begin (or end).
  virtual bool editingMayChange(bool begin) = 0;
  virtual void editingDidChange(bool begin) = 0;
  // Asks about replacing [start, start + length); the delegate may have
  // changed the text meanwhile, so the range may move.
  virtual bool shouldChange(int& start, int& length, const QString& replacement) = 0;
  virtual void didChangeText() = 0;
  // An edit found in the native widget's text, before it is applied.
  virtual void widgetEditFound(int start) {}
  virtual void returnPressed() {}
  // A new native editor (a NativeEditor), not shown yet.
  virtual QWidget* makeWidget() = 0;
  // The editor's own settings; the palette is applied afterwards.
  virtual void configureWidget(QPalette& palette) = 0;
  virtual QString widgetText() const = 0;
  virtual void showInWidget(const QString& text, int cursor) = 0;

  QString committedText() const;
  bool replaceRange(int start, int length, const QString& replacement);
  // The cursor was moved from code: what was refused last is past.
  void forgetRefusal() { refusal_ = Refusal(); }
  void textDidChange();
  // The node came into a window (native widget made and synced) or left it
  // (gives up the keyboard).
  void windowDidChange();
  void syncWidget();
  void syncWidgetText();
  // The node draws its text when the native widget does not show it: no
  // widget on screen, or a snapshot (which paints the tree, not the widgets).
  bool widgetShowsText() const;
  TextDefaults textDefaults(int numberOfLines, LineBreakMode lineBreak) const;
  // Runs `change` with the widget's reports ignored (the node moves it).
  template <class F>
  void quietly(F change) {
    syncing_ = true;
    change();
    syncing_ = false;
  }

  View& node_;
  const char* changeNotification_;
  QString text_;
  int cursor_ = 0;
  int markedStart_ = -1;
  int markedLength_ = 0;
  QFont font_;
  QColor textColor_ = Qt::black;
  QColor tintColor_ = QColor(0, 122, 255);
  TextAlignment alignment_ = TextAlignment::Left;
  bool editing_ = false;
  bool syncing_ = false;
  QPointer<QWidget> widget_;

 private:
  // What was refused of an insertion may still be arriving: X sends each
  // code point of an emoji its keyboard map lacks as a key of its own, and
  // the selector, joiner or keycap after a refused first code point would
  // join the last character kept, which a count still sees as one. So an
  // edit that left out the end of what it inserted (at a screen's limit, or
  // refused by a delegate) is remembered: the text it left and where the
  // rest would have gone. The next insertion there, into that same text,
  // loses what of it would join the character before. Any other edit, a
  // cursor moved from code, or a code point that begins a character ends
  // the memory. The limits themselves stay the screens'.
  struct Refusal {
    QString text;
    int at = -1;
  };
  Refusal refusal_;
  // After an edit: whether it left out the end of `inserted`.
  void noteRefusal(const QString& before, int start, int length, const QString& inserted);
  void ensureWidget();
  // A setting the native widget follows (and the node's drawing, if `redraw`).
  template <class T>
  void changeLook(T& setting, const T& value, bool redraw) {
    setting = value;
    syncWidget();
    if (redraw) node_.setNeedsDisplay();
  }
};

// What a native editor holds of its node; cut when the node goes.
class NativeEditorLink {
 public:
  virtual ~NativeEditorLink() = default;
  void detach() { node_ = nullptr; }

 protected:
  // Where Backspace at `at` deletes back to: the start of the whole
  // character before it (an emoji sequence is one); -1 when that is what
  // the Qt editor's own Backspace takes anyway (one code point, or nothing).
  static int wholeCharacterStart(const QString& text, int at);

  NativeTextInput* node_ = nullptr;
};

// A Qt editor (QLineEdit, QPlainTextEdit) that reports compositions and
// focus to its node; the node decides and pushes its text back.
template <class Editor>
class NativeEditor : public Editor, public NativeEditorLink {
 public:
  explicit NativeEditor(NativeTextInput* node) { node_ = node; }

 protected:
  virtual int editorCursor() const = 0;
  // Deletes the character before the cursor, one edit with the editor's
  // own undo step, when wholeCharacterStart says the editor would not. Undo
  // brings it back as a plain Backspace's undo does: the cursor after it,
  // nothing selected.
  virtual bool deleteWholeCharacterBefore() = 0;
  // A phone's Backspace takes the whole character before the cursor; Qt's
  // editors take one code point of it (a flag becomes a letter, a joined
  // emoji its parts). A selection, a composition and a Backspace with a
  // modifier (a word, a line) are the editor's own to handle.
  void keyPressEvent(QKeyEvent* e) override {
    const Qt::KeyboardModifiers others = e->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (node_ && e->key() == Qt::Key_Backspace && others == Qt::NoModifier && node_->markedText().isEmpty() &&
        deleteWholeCharacterBefore()) {
      e->accept();
      return;
    }
    Editor::keyPressEvent(e);
  }
  void inputMethodEvent(QInputMethodEvent* e) override {
    Editor::inputMethodEvent(e);
    if (node_) node_->widgetComposed(editorCursor(), e->preeditString());
  }
  void focusInEvent(QFocusEvent* e) override {
    Editor::focusInEvent(e);
    if (node_) node_->widgetFocusChanged(true);
  }
  void focusOutEvent(QFocusEvent* e) override {
    Editor::focusOutEvent(e);
    // Another window taking the focus (or a popup) does not end editing.
    if (node_ && e->reason() != Qt::ActiveWindowFocusReason && e->reason() != Qt::PopupFocusReason)
      node_->widgetFocusChanged(false);
  }
};

}  // namespace ui
