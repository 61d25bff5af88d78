#pragma once
// A multi-line text view. As with the text field, the node holds the text
// (tests type into it without a window) and a native QPlainTextEdit mirrors it
// in a window. Before each edit the delegate is asked
// (textViewShouldChangeTextInRange); it may refuse, or rewrite the text
// itself and allow the edit, which then goes in at the cursor (the end of
// the rewritten text), as on the phone. After each change textViewDidChange
// runs and "UITextViewTextDidChangeNotification" is posted.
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

class TextView : public View {
 public:
  static constexpr const char* kTextDidChangeNotification = "UITextViewTextDidChangeNotification";

  explicit TextView(const QRectF& frame = QRectF());
  ~TextView() override;
  static std::shared_ptr<TextView> create(const QRectF& frame = QRectF());
  QString className() const override { return QStringLiteral("TextView"); }

  QString text() const { return text_; }
  void setText(const QString& text);  // from code: no delegate calls
  QFont font() const { return font_; }
  void setFont(const QFont& font);
  QColor textColor() const { return textColor_; }
  void setTextColor(const QColor& color);
  QColor tintColor() const { return tintColor_; }
  void setTintColor(const QColor& color);
  TextAlignment textAlignment() const { return alignment_; }
  void setTextAlignment(TextAlignment alignment);
  bool isEditable() const { return editable_; }
  void setEditable(bool on);
  KeyboardType keyboardType() const { return keyboard_; }
  void setKeyboardType(KeyboardType type) { keyboard_ = type; }
  ReturnKeyType returnKeyType() const { return returnKey_; }
  void setReturnKeyType(ReturnKeyType type) { returnKey_ = type; }

  void setDelegate(std::weak_ptr<TextViewDelegate> delegate) { delegate_ = std::move(delegate); }
  std::shared_ptr<TextViewDelegate> delegate() const { return delegate_.lock(); }

  bool isFirstResponder() const { return editing_; }
  bool becomeFirstResponder();
  bool resignFirstResponder();

  // Typing, as the student types.
  int cursorPosition() const { return cursor_; }
  void setCursorPosition(int position);
  void insertText(const QString& text);
  void typeText(const QString& text);  // one character at a time
  void deleteBackward();
  void pressReturn() { insertText(QStringLiteral("\n")); }
  void setMarkedText(const QString& composing);
  void commitMarkedText(const QString& committed);
  void unmarkText();
  bool hasMarkedText() const { return markedStart_ >= 0; }
  QString markedText() const;
  QString inputLanguage() const;

  QWidget* nativeWidget() const override;
  void didMoveToWindow() override;
  void draw(QPainter& painter, const QRectF& rect) override;
  void touchesEnded(const TouchSet& touches, const TouchEvent& event) override;

  // The native widget reports here (not for screens).
  void widgetTextEdited(const QString& newText, int cursor);
  void widgetComposition(int cursor, const QString& preedit);
  void widgetFocusChanged(bool focused);

 private:
  bool replaceRange(int start, int length, const QString& replacement);
  void textDidChange();
  QString committedText() const;
  bool admits(QChar c) const;
  void ensureWidget();
  void syncWidget();
  void syncWidgetText();

  QString text_;
  int cursor_ = 0;
  int markedStart_ = -1;
  int markedLength_ = 0;
  QFont font_;
  QColor textColor_ = Qt::black;
  QColor tintColor_ = QColor(0, 122, 255);
  TextAlignment alignment_ = TextAlignment::Left;
  bool editable_ = true;
  KeyboardType keyboard_ = KeyboardType::Default;
  ReturnKeyType returnKey_ = ReturnKeyType::Default;
  bool editing_ = false;
  bool syncing_ = false;
  std::weak_ptr<TextViewDelegate> delegate_;
  QPointer<QPlainTextEdit> widget_;
};

}  // namespace ui
