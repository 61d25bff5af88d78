#pragma once
// A single-line text field. The node holds the text and every setting (so
// tests type into it and read it back without a window); in a window a native
// QLineEdit is kept over the node (the window places and clips it) and mirrors
// the node both ways.
//
// Typing goes through insertText() / deleteBackward() / setMarkedText(), both
// for the screen driver and for the native widget: the delegate may refuse a
// change (textFieldShouldChange), a number or phone pad admits only digits
// (and the phone symbols), and every change that goes through sends the
// EditingChanged control event and posts "UITextFieldTextDidChangeNotification"
// (with the field's tag as "tag"). Setting text from code sends nothing.
//
// While an input method composes (pinyin being typed) the composing text is
// part of text() and hasMarkedText() is true, as on the phone; committing
// replaces it with the chosen characters.
#include "platform/ui/AttributedString.h"
#include "platform/ui/Control.h"
#include "platform/ui/NativeTextInput.h"
#include "platform/ui/TextLayout.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QString>
#include <memory>

class QLineEdit;

namespace ui {

class TextField;

enum class KeyboardType { Default, ASCIICapable, NumbersAndPunctuation, URL, NumberPad, PhonePad, EmailAddress, DecimalPad };
enum class ReturnKeyType { Default, Go, Next, Search, Send, Done };

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
  virtual void textFieldDidBeginEditing(TextField& field) {}
  virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
  virtual void textFieldDidEndEditing(TextField& field) {}
  // Before the characters in [start, start + length) are replaced.
  virtual bool textFieldShouldChange(TextField& field, int start, int length, const QString& replacement) { return true; }
  // The Return key. The field does not give up the keyboard by itself; the
  // delegate resigns it (the screens do).
  virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class TextField : public Control, protected NativeTextInput {
 public:
  static constexpr const char* kTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

  explicit TextField(const QRectF& frame = QRectF());
  ~TextField() override;
  static std::shared_ptr<TextField> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("TextField"); }

  // ---- Content ----
  using NativeTextInput::text;
  using NativeTextInput::setText;  // from code: no change events
  QString placeholder() const { return placeholder_.text; }
  void setPlaceholder(const QString& text);
  // The placeholder with its own colour (alpha included) and font.
  const AttributedString& attributedPlaceholder() const { return placeholder_; }
  void setAttributedPlaceholder(const AttributedString& placeholder);
  // What the field shows right now: the text, or the placeholder when empty.
  bool isShowingPlaceholder() const { return text_.isEmpty(); }

  // ---- Look ----
  QFont font() const { return font_; }
  using NativeTextInput::setFont;
  QColor textColor() const { return textColor_; }
  using NativeTextInput::setTextColor;
  QColor tintColor() const { return tintColor_; }  // the cursor
  using NativeTextInput::setTintColor;
  TextAlignment textAlignment() const { return alignment_; }
  using NativeTextInput::setTextAlignment;
  bool isSecureTextEntry() const { return secure_; }
  void setSecureTextEntry(bool on);
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType type);
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }
  // Characters the keyboard type admits (all for the default keyboard).
  bool admits(QChar c) const;

  // Runs after every typed change (the EditingChanged event).
  int onTextChanged(Action action) { return addAction(ControlEvent::EditingChanged, std::move(action)); }

  void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }

  // ---- Editing ----
  bool isFirstResponder() const { return editing_; }
  bool isEditing() const { return editing_; }
  using NativeTextInput::becomeFirstResponder;
  using NativeTextInput::resignFirstResponder;
  // The field or text view that holds the keyboard (null when none).
  static std::shared_ptr<View> currentEditor();
  // Takes the keyboard from whatever field or text view inside `root` holds
  // it (a tap on a screen's background). True when something resigned.
  static bool endEditing(View& root);

  // ---- Typing, as the student types ----
  int cursorPosition() const { return cursor_; }
  void setCursorPosition(int position);
  // Replaces the composing text, if any, else inserts at the cursor.
  using NativeTextInput::insertText;
  // One character at a time, as typed (becomes first responder first).
  using NativeTextInput::typeText;
  using NativeTextInput::deleteBackward;
  // Return: asks the delegate (textFieldShouldReturn); when it agrees the
  // EditingDidEndOnExit event is sent.
  void pressReturn();
  // Composition by an input method: the composing text replaces the previous
  // one at the cursor and is shown as part of the text.
  using NativeTextInput::setMarkedText;
  // The composition is chosen: it becomes plain text (empty: dropped).
  using NativeTextInput::commitMarkedText;
  using NativeTextInput::unmarkText;  // keeps the composing text as typed
  bool hasMarkedText() const { return markedStart_ >= 0; }
  using NativeTextInput::markedText;
  // The active input language, as the phone names it ("zh-Hans" for
  // simplified Chinese, else a BCP 47 name such as "en-US"). Without a
  // language from the input method, a composition counts as Chinese: on the
  // desktop only a pinyin input method composes.
  QString inputLanguage() const { return inputLanguage(hasMarkedText()); }
  static QString inputLanguage(bool composing);
  static void setInputLanguageOverride(const QString& language);  // tests; empty: none
  // Text views register here too, so that one editor holds the keyboard.
  static void setCurrentEditor(const std::shared_ptr<View>& editor);
  static void clearCurrentEditor(const View* editor);

  QWidget* nativeWidget() const override;
  void didMoveToWindow() override;
  void draw(QPainter& painter, const QRectF& rect) override;
  // In a window the native widget shows the text; drawn (snapshots), a text
  // longer than the field runs past it: anywhere.
  QRectF drawingRect() const override { return widgetShowsText() ? presentedBounds() : View::everywhere(); }

  // The native widget reports here (not for screens).
  using NativeTextInput::widgetTextEdited;
  void widgetComposition(const QString& committedText, int cursor, const QString& preedit);
  using NativeTextInput::widgetFocusChanged;

 protected:
  // Enabled changed: the native widget follows; a disabled field gives up the keyboard.
  void stateDidChange() override;

 private:
  bool canBeginEditing() const override { return isEnabled(); }
  bool admitsCharacter(QChar c) const override { return admits(c); }
  bool editingMayChange(bool begin) override;
  void editingDidChange(bool begin) override;
  bool shouldChange(int& start, int& length, const QString& replacement) override;
  void didChangeText() override;
  void returnPressed() override { pressReturn(); }
  QWidget* makeWidget() override;
  void configureWidget(QPalette& palette) override;
  QString widgetText() const override;
  void showInWidget(const QString& text, int cursor) override;
  QLineEdit* lineEdit() const;

  AttributedString placeholder_;
  bool secure_ = false;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace ui
