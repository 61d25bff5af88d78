#include "platform/ui/NativeTextInput.h"

#include "platform/core/Characters.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Value.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <algorithm>

namespace ui {

NativeTextInput::NativeTextInput(View& node, const char* changeNotification)
    : node_(node), changeNotification_(changeNotification) {}

NativeTextInput::~NativeTextInput() {
  TextField::clearCurrentEditor(&node_);
  if (widget_) {
    if (auto* link = dynamic_cast<NativeEditorLink*>(widget_.data())) link->detach();
    delete widget_.data();
  }
}

bool NativeTextInput::resignEditor(const std::shared_ptr<View>& editor) {
  if (auto f = std::dynamic_pointer_cast<TextField>(editor)) return f->resignFirstResponder();
  if (auto t = std::dynamic_pointer_cast<TextView>(editor)) return t->resignFirstResponder();
  return false;
}

// ---- Content and look ----

void NativeTextInput::setText(const QString& text) {
  refusal_ = Refusal();
  text_ = text;
  cursor_ = int(text_.size());
  markedStart_ = -1;
  markedLength_ = 0;
  syncWidgetText();
  node_.setNeedsDisplay();
}

void NativeTextInput::setFont(const QFont& font) { changeLook(font_, font, true); }

void NativeTextInput::setTextColor(const QColor& color) { changeLook(textColor_, color, true); }

void NativeTextInput::setTintColor(const QColor& color) { changeLook(tintColor_, color, false); }

void NativeTextInput::setTextAlignment(TextAlignment alignment) { changeLook(alignment_, alignment, true); }

// ---- Editing ----

bool NativeTextInput::becomeFirstResponder() {
  if (editing_) return true;
  if (!canBeginEditing()) return false;
  auto keep = node_.weak_from_this().lock();
  if (!editingMayChange(true)) return false;
  // One editor holds the keyboard: the previous one must let it go.
  if (auto previous = TextField::currentEditor(); previous && previous.get() != &node_) {
    if (!resignEditor(previous)) return false;
  }
  editing_ = true;
  if (keep) TextField::setCurrentEditor(keep);
  cursor_ = int(text_.size());
  editingDidChange(true);
  if (widget_ && !widget_->hasFocus()) quietly([this] { widget_->setFocus(Qt::OtherFocusReason); });
  return true;
}

bool NativeTextInput::resignFirstResponder() {
  if (!editing_) return true;
  auto keep = node_.weak_from_this().lock();
  if (!editingMayChange(false)) return false;
  if (markedStart_ >= 0) unmarkText();
  editing_ = false;
  TextField::clearCurrentEditor(&node_);
  editingDidChange(false);
  if (widget_ && widget_->hasFocus()) quietly([this] { widget_->clearFocus(); });
  return true;
}

// ---- Typing ----

QString NativeTextInput::committedText() const {
  if (markedStart_ < 0) return text_;
  QString c = text_;
  c.remove(markedStart_, markedLength_);
  return c;
}

QString NativeTextInput::markedText() const {
  return markedStart_ >= 0 ? text_.mid(markedStart_, markedLength_) : QString();
}

bool NativeTextInput::replaceRange(int start, int length, const QString& replacement) {
  auto keep = node_.weak_from_this().lock();
  QString r;
  r.reserve(replacement.size());
  for (QChar c : replacement)
    if (admitsCharacter(c)) r.append(c);
  start = std::clamp(start, 0, int(text_.size()));
  length = std::clamp(length, 0, int(text_.size()) - start);
  // The rest of a character refused here goes too.
  if (refusal_.at == start && length == 0 && refusal_.text == text_)
    r.remove(0, platform::Characters::joining(text_.left(start), r));
  else
    refusal_ = Refusal();
  if (!replacement.isEmpty() && r.isEmpty()) {
    syncWidgetText();  // the widget may show what was refused
    return false;
  }
  const QString before = text_;
  int at = start, replaced = length;
  const bool done = shouldChange(at, replaced, r);
  // An edit let through goes into the text as the delegate left it, at the
  // range it may have moved (the signature's last character makes room so);
  // one refused is measured against the text it was asked of.
  const QString into = done ? text_ : before;
  if (done) {
    text_.replace(at, replaced, r);
    cursor_ = at + int(r.size());
  }
  syncWidgetText();
  if (done) textDidChange();
  if (done)
    noteRefusal(into, at, replaced, r);
  else
    noteRefusal(before, start, length, r);
  return done;
}

void NativeTextInput::noteRefusal(const QString& before, int start, int length, const QString& inserted) {
  refusal_ = Refusal();
  // Kept: the text around the edit as it was, and a start of `inserted`
  // between (all of it: nothing refused). Anything else is a rewrite (a
  // text of the delegate's own), which refuses nothing.
  const QStringView head = QStringView(before).left(start), tail = QStringView(before).mid(start + length);
  const qsizetype kept = text_.size() - head.size() - tail.size();
  if (kept < 0 || kept >= inserted.size() || !text_.startsWith(head) || !text_.endsWith(tail) ||
      QStringView(text_).mid(head.size(), kept) != QStringView(inserted).left(kept))
    return;
  refusal_ = Refusal{text_, int(head.size() + kept)};
}

void NativeTextInput::textDidChange() {
  auto keep = node_.weak_from_this().lock();
  node_.setNeedsDisplay();
  didChangeText();
  platform::Value info;
  info.set(QStringLiteral("tag"), platform::Value(node_.tag()));
  platform::NotificationCenter::shared().post(QString::fromLatin1(changeNotification_), info);
}

void NativeTextInput::insertText(const QString& text) {
  if (!acceptsTyping()) return;
  if (markedStart_ >= 0) {
    commitMarkedText(text);
    return;
  }
  replaceRange(cursor_, 0, text);
}

void NativeTextInput::typeText(const QString& text) {
  if (!editing_ && !becomeFirstResponder()) return;
  auto keep = node_.weak_from_this().lock();
  // As a keyboard sends them: an emoji sequence goes in whole.
  for (int i = 0; i < text.size();) {
    const int n = int(platform::Characters::left(text.mid(i), 1).size());
    insertText(text.mid(i, n));
    i += n;
  }
}

void NativeTextInput::deleteBackward() {
  if (!acceptsTyping()) return;
  if (markedStart_ >= 0) {
    setMarkedText(markedText().chopped(1));
    return;
  }
  if (cursor_ <= 0) return;
  // The whole character before the cursor, as a phone's Backspace takes it.
  const int start = platform::Characters::startBefore(text_, cursor_);
  replaceRange(start, cursor_ - start, QString());
}

void NativeTextInput::setMarkedText(const QString& composing) {
  refusal_ = Refusal();
  const bool marked = markedStart_ >= 0;
  const int start = marked ? markedStart_ : cursor_;
  const int length = marked ? markedLength_ : 0;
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

void NativeTextInput::commitMarkedText(const QString& committed) {
  if (markedStart_ < 0) {
    insertText(committed);
    return;
  }
  const int start = markedStart_, length = markedLength_;
  markedStart_ = -1;
  markedLength_ = 0;
  // The composition leaves the text; the chosen characters go in its place.
  text_.remove(start, length);
  cursor_ = start;
  if (!replaceRange(start, 0, committed)) textDidChange();
}

void NativeTextInput::unmarkText() {
  if (markedStart_ < 0) return;
  commitMarkedText(markedText());  // keeps the composing text as typed
}

// ---- The native widget ----

int NativeEditorLink::wholeCharacterStart(const QString& text, int at) {
  if (at <= 0 || at > text.size()) return -1;
  const int start = platform::Characters::startBefore(text, at);
  const bool onePoint = at - start == 1 || (at - start == 2 && text.at(at - 1).isLowSurrogate());
  return onePoint ? -1 : start;
}

bool NativeTextInput::widgetShowsText() const {
  return widget_ && widget_->isVisible() && !isRenderingSnapshot();
}

TextDefaults NativeTextInput::textDefaults(int numberOfLines, LineBreakMode lineBreak) const {
  return TextDefaults{font_, textColor_, alignment_, numberOfLines, lineBreak};
}

void NativeTextInput::windowDidChange() {
  if (node_.window()) {
    ensureWidget();
    syncWidget();
  } else if (editing_) {
    resignFirstResponder();  // an editor that leaves the screen gives up the keyboard
  }
}

void NativeTextInput::ensureWidget() {
  if (widget_) return;
  QWidget* w = makeWidget();
  w->setAutoFillBackground(false);
  // A field takes the keyboard when it is tapped or asked to, never by
  // itself: Qt passes the focus along its chain of tab-focusable widgets when
  // the focused one hides (the screen over it popped) or the window becomes
  // active, and an editor given the focus begins editing.
  w->setFocusPolicy(Qt::ClickFocus);
  w->hide();  // the window shows it over the node
  widget_ = w;
  syncWidgetText();
}

void NativeTextInput::syncWidget() {
  if (!widget_) return;
  quietly([this] {
    widget_->setFont(font_);
    QPalette pal = widget_->palette();
    pal.setColor(QPalette::Base, Qt::transparent);
    pal.setColor(QPalette::Window, Qt::transparent);
    pal.setColor(QPalette::Text, textColor_);
    configureWidget(pal);
    widget_->setPalette(pal);
  });
  syncWidgetText();
}

void NativeTextInput::syncWidgetText() {
  if (!widget_ || syncing_) return;
  const QString c = committedText();
  if (widgetText() == c) return;
  int pos = cursor_;
  if (markedStart_ >= 0 && pos > markedStart_) pos = std::max(markedStart_, pos - markedLength_);
  quietly([&] { showInWidget(c, std::clamp(pos, 0, int(c.size()))); });
}

void NativeTextInput::widgetTextEdited(const QString& newText, int cursor) {
  if (syncing_) return;
  auto keep = node_.weak_from_this().lock();
  if (!editing_) becomeFirstResponder();
  // A commit from the input method ends the composition it replaces.
  if (markedStart_ >= 0) {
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
  widgetEditFound(prefix);
  bool ok = false;
  quietly([&] { ok = replaceRange(prefix, removed, inserted); });  // the widget already shows the edit
  if (!ok || text_ != newText) syncWidgetText();
}

void NativeTextInput::widgetComposed(int cursor, const QString& preedit) {
  if (syncing_) return;
  if (preedit.isEmpty() && markedStart_ < 0) return;
  if (!editing_) becomeFirstResponder();
  if (markedStart_ < 0) cursor_ = std::clamp(cursor, 0, int(text_.size()));
  quietly([&] { setMarkedText(preedit); });  // the widget shows its own composition
}

void NativeTextInput::widgetFocusChanged(bool focused) {
  if (syncing_) return;
  if (!focused) {
    resignFirstResponder();
    return;
  }
  if (!becomeFirstResponder() && widget_) quietly([this] { widget_->clearFocus(); });
}

}  // namespace ui
