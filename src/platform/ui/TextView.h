#pragma once
// A multi-line text view. As with the text field, the node holds the text
// (tests type into it without a window) and a native QPlainTextEdit mirrors it
// in a window. Before each edit the delegate is asked
// (textViewShouldChangeTextInRange); it may refuse, or rewrite the text
// itself and allow the edit, which then goes in at the cursor (the end of
// the rewritten text), as on the phone. After each change textViewDidChange
// runs and "UITextViewTextDidChangeNotification" is posted.
#include "platform/ui/NativeTextInput.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

#include <QPointer>

class QPlainTextEdit;

namespace ui {

class TextView;

class TextViewDelegate {
 public:
  virtual ~TextViewDelegate() = default;
  virtual bool textViewShouldBeginEditing(TextView& textView) { return true; }
  virtual void textViewDidBeginEditing(TextView& textView) {}
  virtual bool textViewShouldEndEditing(TextView& textView) { return true; }
  virtual void textViewDidEndEditing(TextView& textView) {}
  // Before the characters in [start, start + length) are replaced.
  virtual bool textViewShouldChangeTextInRange(TextView& textView, int start, int length, const QString& replacement) {
    return true;
  }
  virtual void textViewDidChange(TextView& textView) {}
};

class TextView : public View, protected NativeTextInput {
 public:
  static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";

  explicit TextView(const QRectF& frame = QRectF());
  ~TextView() override;
  static std::shared_ptr<TextView> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("TextView"); }

  using NativeTextInput::text;
  using NativeTextInput::setText;  // from code: no delegate calls
  QFont font() const { return font_; }
  using NativeTextInput::setFont;
  QColor textColor() const { return textColor_; }
  using NativeTextInput::setTextColor;
  QColor tintColor() const { return tintColor_; }
  using NativeTextInput::setTintColor;
  TextAlignment textAlignment() const { return alignment_; }
  using NativeTextInput::setTextAlignment;
  bool isEditable() const { return editable_; }
  void setEditable(bool on);
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType type) { keyboard_ = type; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }

  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

  bool isFirstResponder() const { return editing_; }
  using NativeTextInput::becomeFirstResponder;
  using NativeTextInput::resignFirstResponder;

  // Typing, as the student types.
  int cursorPosition() const { return cursor_; }
  void setCursorPosition(int position);
  using NativeTextInput::insertText;
  using NativeTextInput::typeText;  // one character at a time
  using NativeTextInput::deleteBackward;
  void pressReturn() { insertText(QStringLiteral("\n")); }
  using NativeTextInput::setMarkedText;
  using NativeTextInput::commitMarkedText;
  using NativeTextInput::unmarkText;
  bool hasMarkedText() const { return markedStart_ >= 0; }
  using NativeTextInput::markedText;
  QString inputLanguage() const;

  QWidget* nativeWidget() const override;
  void didMoveToWindow() override;
  void draw(QPainter& painter, const QRectF& rect) override;
  // In a window the native widget shows the text; drawn (snapshots), it runs
  // below a view too short for it: anywhere.
  QRectF drawingRect() const override { return widgetShowsText() ? presentedBounds() : View::everywhere(); }
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

  // The native widget reports here (not for screens).
  using NativeTextInput::widgetTextEdited;
  void widgetComposition(int cursor, const QString& preedit) { widgetComposed(cursor, preedit); }
  using NativeTextInput::widgetFocusChanged;

 private:
  bool canBeginEditing() const override { return editable_; }
  bool acceptsTyping() const override { return editable_; }
  bool admitsCharacter(QChar c) const override;
  bool editingMayChange(bool begin) override;
  void editingDidChange(bool begin) override;
  bool shouldChange(int& start, int& length, const QString& replacement) override;
  void didChangeText() override;
  // The delegate's rewrite puts the edit at the cursor: the edit's place.
  void widgetEditFound(int start) override { cursor_ = start; }
  QWidget* makeWidget() override;
  void configureWidget(QPalette& palette) override;
  QString widgetText() const override;
  void showInWidget(const QString& text, int cursor) override;

  bool editable_ = true;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  std::weak_ptr<TextViewDelegate> delegate_;
};

}  // namespace ui
