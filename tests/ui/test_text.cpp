// Text fields and text views: Return, the keyboard's one holder, typing with
// the change notification, keypads that admit digits only, composition (marked
// text) with the input language, the text view's before-edit rule, the
// native editors kept in step with the nodes, and emoji set in the colour face
// in both editors while typed.
#include "EmojiReads.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/TestClock.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRawFont>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using ui::TextField;
using ui::TextView;
using ui::View;

namespace {

// A form screen: Return gives up the keyboard, as the screens' delegates do.
class TextFormScreen : public ui::TextFieldDelegate {
 public:
  std::vector<std::string> calls;
  bool allowChanges = true;
  void textFieldDidBeginEditing(TextField&) override { calls.push_back("didBegin"); }
  void textFieldDidEndEditing(TextField&) override { calls.push_back("didEnd"); }
  bool textFieldShouldChange(TextField&, int, int, const QString&) override { return allowChanges; }
  bool textFieldShouldReturn(TextField& field) override {
    calls.push_back("shouldReturn");
    field.resignFirstResponder();
    return true;
  }
};

class TextTest : public ::testing::Test {
 protected:
  platform::TestClock clock;
  std::shared_ptr<View> root = View::create(QRectF(0, 0, 375, 667));
  std::shared_ptr<TextFormScreen> screen = std::make_shared<TextFormScreen>();
  void TearDown() override {
    platform::NotificationCenter::shared().reset();
    TextField::setInputLanguageOverride(QString());
  }
  std::shared_ptr<TextField> addField(qreal y) {
    auto f = TextField::create(QRectF(20, y, 300, 40));
    f->setDelegate(screen);
    root->addSubview(f);
    return f;
  }
};

TEST_F(TextTest, ReturnAsksTheDelegateWhichGivesUpTheKeyboard) {
  auto field = addField(100);
  int exits = 0;
  field->addAction(ui::ControlEvent::EditingDidEndOnExit, [&] { ++exits; });
  ASSERT_TRUE(field->becomeFirstResponder());
  EXPECT_EQ(TextField::currentEditor(), field);
  field->typeText("13800000000");
  field->pressReturn();
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_EQ(TextField::currentEditor(), nullptr);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"didBegin", "shouldReturn", "didEnd"}));
  EXPECT_EQ(exits, 1);
  EXPECT_EQ(field->text(), "13800000000");
}

TEST_F(TextTest, OneFieldHoldsTheKeyboardAndABackgroundTapTakesIt) {
  auto user = addField(100);
  auto password = addField(160);
  auto elsewhere = TextField::create(QRectF(0, 0, 100, 40));
  user->becomeFirstResponder();
  password->becomeFirstResponder();
  EXPECT_FALSE(user->isFirstResponder());
  EXPECT_TRUE(password->isFirstResponder());
  auto other = View::create();
  EXPECT_FALSE(TextField::endEditing(*other));  // not in that tree
  EXPECT_TRUE(password->isFirstResponder());
  EXPECT_TRUE(TextField::endEditing(*root));
  EXPECT_FALSE(password->isFirstResponder());
  EXPECT_EQ(TextField::currentEditor(), nullptr);
  EXPECT_EQ(screen->calls, (std::vector<std::string>{"didBegin", "didEnd", "didBegin", "didEnd"}));
  // A disabled field does not take the keyboard, and gives it up when disabled.
  elsewhere->setEnabled(false);
  EXPECT_FALSE(elsewhere->becomeFirstResponder());
  user->becomeFirstResponder();
  user->setEnabled(false);
  EXPECT_FALSE(user->isFirstResponder());
}

TEST_F(TextTest, EveryTypedChangePostsTheNotificationButTextSetFromCodeDoesNot) {
  auto field = addField(100);
  field->setTag(7);
  auto owner = std::make_shared<int>(0);
  std::vector<long long> tags;
  platform::NotificationCenter::shared().addObserver(TextField::kTextDidChangeNotification, owner,
                                                     [&](const platform::Value& info) {
                                                       tags.push_back(info["tag"].integerValue());
                                                     });
  int changed = 0;
  field->addAction(ui::ControlEvent::EditingChanged, [&] { ++changed; });
  field->typeText("abc");
  field->deleteBackward();
  EXPECT_EQ(field->text(), "ab");
  EXPECT_EQ(tags, (std::vector<long long>{7, 7, 7, 7}));
  EXPECT_EQ(changed, 4);
  field->setText("from code");
  EXPECT_EQ(tags.size(), 4u);
  screen->allowChanges = false;  // the delegate refuses: nothing changes, nothing is posted
  field->typeText("x");
  EXPECT_EQ(field->text(), "from code");
  EXPECT_EQ(tags.size(), 4u);
}

struct PadCase {
  ui::KeyboardType type;
  const char* typed;
  const char* kept;
};

class Keypads : public TextTest, public ::testing::WithParamInterface<PadCase> {};

TEST_P(Keypads, AdmitOnlyTheirCharacters) {
  const auto& c = GetParam();
  auto field = addField(100);
  field->setKeyboardType(c.type);
  field->typeText(QString::fromUtf8(c.typed));
  EXPECT_EQ(field->text(), QString::fromUtf8(c.kept));
}

INSTANTIATE_TEST_SUITE_P(Pads, Keypads,
                         ::testing::Values(PadCase{ui::KeyboardType::NumberPad, "4a8 9x7", "4897"},
                                           PadCase{ui::KeyboardType::PhonePad, "+86 138-0*#", "+861380*#"},
                                           PadCase{ui::KeyboardType::Default, "昵称 a1\n", "昵称 a1"}));

// The nickname editor's rule: cut to 10 on every change, unless a Chinese
// input method is still composing.
class NicknameRule {
 public:
  explicit NicknameRule(std::shared_ptr<TextField> f) : field(std::move(f)) {
    platform::NotificationCenter::shared().addObserver(TextField::kTextDidChangeNotification, owner,
                                                       [this](const platform::Value&) { apply(); });
  }
  void apply() {
    if (field->inputLanguage() == "zh-Hans" && field->hasMarkedText()) return;
    if (field->text().size() > 10) field->setText(field->text().left(10));
  }
  std::shared_ptr<TextField> field;
  std::shared_ptr<int> owner = std::make_shared<int>(0);
};

TEST_F(TextTest, AComposingInputMethodMayRunPastTheLimitUntilItCommits) {
  auto field = addField(100);
  NicknameRule rule(field);
  field->typeText("小明同学abcd");  // 8
  field->setMarkedText("ni");
  field->setMarkedText("nihao");
  EXPECT_TRUE(field->hasMarkedText());
  EXPECT_EQ(field->markedText(), "nihao");
  EXPECT_EQ(field->inputLanguage(), "zh-Hans");
  EXPECT_EQ(field->text(), "小明同学abcdnihao");  // 13: composing, not cut
  field->commitMarkedText("你好啊");
  EXPECT_FALSE(field->hasMarkedText());
  EXPECT_EQ(field->text(), "小明同学abcd你好");  // 11 cut to 10

  TextField::setInputLanguageOverride("en-US");
  field->typeText("z");
  EXPECT_EQ(field->text(), "小明同学abcd你好");
}

TEST_F(TextTest, TheNativeLineEditMirrorsTheFieldBothWays) {
  ui::Window window;
  window.setRootView(root);
  auto field = addField(100);
  field->setText("hello");
  field->setSecureTextEntry(true);
  ui::AttributedString placeholder("请输入手机号");
  ui::TextAttributes grey;
  grey.color = QColor(255, 255, 255, 128);
  placeholder.addAttributes(grey);
  field->setAttributedPlaceholder(placeholder);
  window.layoutAndSync();
  auto* line = qobject_cast<QLineEdit*>(field->nativeWidget());
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->parentWidget(), &window);
  EXPECT_EQ(line->geometry(), QRect(20, 100, 300, 40));
  EXPECT_EQ(line->text(), "hello");
  EXPECT_EQ(line->echoMode(), QLineEdit::Password);
  EXPECT_EQ(line->placeholderText(), "请输入手机号");
  EXPECT_EQ(line->palette().color(QPalette::PlaceholderText), QColor(255, 255, 255, 128));

  // Typing into the widget reaches the node, the delegate and the notification.
  field->setKeyboardType(ui::KeyboardType::NumberPad);
  field->setText("");
  line->setFocus();
  field->becomeFirstResponder();
  line->insert("12a3");
  EXPECT_EQ(field->text(), "123");
  EXPECT_EQ(line->text(), "123");  // what the pad refuses leaves the widget too
  QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QApplication::sendEvent(line, &ret);
  EXPECT_FALSE(field->isFirstResponder());
  EXPECT_NE(std::find(screen->calls.begin(), screen->calls.end(), "shouldReturn"), screen->calls.end());

  // Text set from code shows in the widget.
  field->setText("456");
  EXPECT_EQ(line->text(), "456");
  field->setEnabled(false);
  EXPECT_FALSE(line->isEnabled());
  field->removeFromSuperview();
  window.layoutAndSync();
  EXPECT_EQ(line->parentWidget(), nullptr);  // the window gave it back
  EXPECT_FALSE(line->isVisible());
}

// The line edit gets its emoji formats through input-method events: they are
// no edit (nothing reaches the node, the cursor and selection stay), they
// keep an input method's composition as it shows, and a password's dots
// get none.
TEST_F(TextTest, TheNativeLineEditSetsEmojiInTheColourFaceAndLeavesTheEditAlone) {
  ASSERT_TRUE(emoji_reads::colourEmojiFaceInstalled());
  ui::Window window;
  window.setRootView(root);
  auto field = addField(100);
  window.layoutAndSync();
  auto* line = qobject_cast<QLineEdit*>(field->nativeWidget());
  ASSERT_NE(line, nullptr);
  int edits = 0, changes = 0;
  QObject::connect(line, &QLineEdit::textEdited, [&] { ++edits; });
  field->addAction(ui::ControlEvent::EditingChanged, [&] { ++changes; });
  line->setFocus();
  field->becomeFirstResponder();
  // Keys, as a keyboard sends them; the system face has a one-colour 😀.
  for (const char* key : {"o", "k", "😀"}) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromUtf8(key));
    QApplication::sendEvent(line, &press);
  }
  ASSERT_EQ(field->text(), QString::fromUtf8("ok😀"));
  EXPECT_EQ(edits, 3);
  EXPECT_EQ(changes, 3);
  EXPECT_TRUE(emoji_reads::drawnWithEmojiFormats(*line));

  // A new font: the selection stays, nothing is edited.
  line->setSelection(0, 2);
  field->setFont(ui::Font::system(20));
  EXPECT_EQ(line->selectedText(), "ok");
  EXPECT_EQ(line->cursorPosition(), 2);
  line->setCursorPosition(2);
  EXPECT_TRUE(emoji_reads::drawnWithEmojiFormats(*line));

  // A composition before the 😀, its cursor after its first letter: it shows,
  // with that cursor, and the 😀 after it stays in colour.
  const qreal before = line->inputMethodQuery(Qt::ImCursorRectangle).toRect().x();
  QTextCharFormat underline;
  underline.setFontUnderline(true);
  QInputMethodEvent composing("ni", {{QInputMethodEvent::TextFormat, 0, 2, underline},
                                     {QInputMethodEvent::Cursor, 1, 1, QVariant()}});
  QApplication::sendEvent(line, &composing);
  EXPECT_EQ(field->markedText(), "ni");
  EXPECT_EQ(field->text(), QString::fromUtf8("okni😀"));
  EXPECT_EQ(line->text(), QString::fromUtf8("ok😀"));
  EXPECT_NEAR(line->inputMethodQuery(Qt::ImCursorRectangle).toRect().x() - before,
              QFontMetricsF(line->font()).horizontalAdvance("n"), 1.0);
  EXPECT_TRUE(emoji_reads::drawnInColour(emoji_reads::overWhite(line->grab().toImage()), Qt::black));
  QInputMethodEvent committed;
  committed.setCommitString("你");
  QApplication::sendEvent(line, &committed);
  EXPECT_EQ(field->text(), QString::fromUtf8("ok你😀"));
  EXPECT_FALSE(field->hasMarkedText());
  EXPECT_EQ(edits, 4);
  EXPECT_TRUE(emoji_reads::drawnWithEmojiFormats(*line));

  // A password shows as its dots do without formats.
  field->setSecureTextEntry(true);
  const QImage dots = emoji_reads::lineDrawn(line->displayText(), line->font(), Qt::black, false);
  EXPECT_LE(emoji_reads::meanDifference(emoji_reads::ink(emoji_reads::lineEditText(*line)), emoji_reads::ink(dots)), 6);
  EXPECT_EQ(edits, 4);
  EXPECT_EQ(changes, 5);  // the keys, the composition, its commit
}

// The signature editor: at 30 characters the text is cut to 29 (with a hint)
// and the edit is allowed, so the typed character lands last.
class SignatureScreen : public ui::TextViewDelegate {
 public:
  int hints = 0;
  int changes = 0;
  bool placeholderShown = true;
  bool textViewShouldChangeTextInRange(TextView& view, int, int, const QString&) override {
    if (view.text().size() >= 30) {
      view.setText(view.text().left(29));
      ++hints;
    }
    return true;
  }
  void textViewDidChange(TextView& view) override {
    ++changes;
    placeholderShown = view.text().isEmpty();
  }
};

TEST_F(TextTest, TheTextViewAsksBeforeEachEditAndTheTypedCharacterLandsLast) {
  auto view = TextView::create(QRectF(26, 230, 319, 70));
  auto signature = std::make_shared<SignatureScreen>();
  view->setDelegate(signature);
  root->addSubview(view);
  const QString thirty = QString(30, QLatin1Char('a'));
  view->setText(thirty);
  EXPECT_EQ(signature->changes, 0);  // set from code
  view->typeText("Z");
  EXPECT_EQ(view->text(), QString(29, QLatin1Char('a')) + "Z");
  EXPECT_EQ(signature->hints, 1);
  EXPECT_EQ(signature->changes, 1);
  view->typeText("Y");
  EXPECT_EQ(view->text().size(), 30);
  EXPECT_TRUE(view->text().endsWith("Y"));
  EXPECT_EQ(signature->hints, 2);

  view->setText("ab");
  view->deleteBackward();
  view->deleteBackward();
  EXPECT_TRUE(signature->placeholderShown);
  EXPECT_TRUE(TextField::endEditing(*root));
  EXPECT_FALSE(view->isFirstResponder());
}

TEST_F(TextTest, TheNativeTextEditFollowsTheSameRule) {
  ui::Window window;
  window.setRootView(root);
  auto view = TextView::create(QRectF(26, 230, 319, 70));
  auto signature = std::make_shared<SignatureScreen>();
  view->setDelegate(signature);
  root->addSubview(view);
  view->setText(QString(30, QLatin1Char('b')));
  window.layoutAndSync();
  auto* edit = qobject_cast<QPlainTextEdit*>(view->nativeWidget());
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(edit->toPlainText(), QString(30, QLatin1Char('b')));
  QTextCursor c = edit->textCursor();
  c.movePosition(QTextCursor::End);
  edit->setTextCursor(c);
  edit->insertPlainText("Q");
  EXPECT_EQ(view->text(), QString(29, QLatin1Char('b')) + "Q");
  EXPECT_EQ(edit->toPlainText(), view->text());
  EXPECT_EQ(signature->hints, 1);
  EXPECT_TRUE(view->isFirstResponder());
}

// Backspace takes the whole character before the cursor in both native
// editors and the node, as on a phone; the native ones keep their undo, which
// brings the character back as it was (the cursor after it, nothing
// selected: the next key goes in after it) and redo takes it again.
TEST_F(TextTest, BackspaceDeletesOneWholeCharacterInEveryEditor) {
  ui::Window window;
  window.setRootView(root);
  auto field = addField(100);
  auto view = TextView::create(QRectF(26, 230, 319, 70));
  root->addSubview(view);
  window.layoutAndSync();
  auto* line = qobject_cast<QLineEdit*>(field->nativeWidget());
  auto* edit = qobject_cast<QPlainTextEdit*>(view->nativeWidget());
  ASSERT_NE(line, nullptr);
  ASSERT_NE(edit, nullptr);
  auto backspace = [](QWidget* w) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(w, &key);
  };
  auto typeKey = [](QWidget* w, const QString& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &key);
  };
  const QString kept = QString::fromUtf8("a好");
  for (const char* last : {"❤️‍🔥", "1️⃣", "👨‍👩‍👧", "🇨🇳", "😀", "b"}) {
    const QString typed = kept + QString::fromUtf8(last);
    SCOPED_TRACE(last);
    field->setText(QString());
    line->setFocus();
    field->becomeFirstResponder();
    line->insert(typed);
    ASSERT_EQ(field->text(), typed);
    backspace(line);
    EXPECT_EQ(line->text(), kept);
    EXPECT_EQ(field->text(), kept);
    line->undo();
    EXPECT_EQ(field->text(), typed);
    EXPECT_FALSE(line->hasSelectedText());
    line->redo();
    EXPECT_EQ(field->text(), kept);
    line->undo();
    typeKey(line, "z");
    EXPECT_EQ(line->text(), typed + "z");
    EXPECT_EQ(field->text(), typed + "z");

    view->setText(QString());
    edit->setFocus();
    view->becomeFirstResponder();
    edit->insertPlainText("x\n" + typed);
    backspace(edit);
    EXPECT_EQ(edit->toPlainText(), "x\n" + kept);
    EXPECT_EQ(view->text(), "x\n" + kept);
    edit->undo();
    EXPECT_EQ(view->text(), "x\n" + typed);
    EXPECT_FALSE(edit->textCursor().hasSelection());
    edit->redo();
    EXPECT_EQ(view->text(), "x\n" + kept);
    edit->undo();
    typeKey(edit, "z");
    EXPECT_EQ(edit->toPlainText(), "x\n" + typed + "z");
    EXPECT_EQ(view->text(), "x\n" + typed + "z");

    view->setText(typed);
    view->becomeFirstResponder();
    view->deleteBackward();
    EXPECT_EQ(view->text(), kept);
  }
  // A selection goes whole, as before.
  field->setText(QString::fromUtf8("ab🇨🇳"));
  line->setSelection(1, 5);
  backspace(line);
  EXPECT_EQ(field->text(), "a");
  // At the start of a line, Backspace joins it to the one above.
  view->setText("x\ny");
  QTextCursor c = edit->textCursor();
  c.setPosition(2);
  edit->setTextCursor(c);
  backspace(edit);
  EXPECT_EQ(view->text(), "xy");
}

TEST_F(TextTest, TheNativeTextEditSetsEmojiInTheColourFace) {
  ASSERT_TRUE(emoji_reads::colourEmojiFaceInstalled());
  ui::Window window;
  window.setRootView(root);
  auto view = TextView::create(QRectF(26, 230, 319, 70));
  root->addSubview(view);
  window.layoutAndSync();
  auto* edit = qobject_cast<QPlainTextEdit*>(view->nativeWidget());
  ASSERT_NE(edit, nullptr);
  // The system face has a one-colour 😀 of its own, and a selector (U+FE0F)
  // the colour face lacks, inside the keycap and the joined pictographs.
  edit->insertPlainText(QString::fromUtf8("ok😀1️⃣❤️‍🔥"));
  EXPECT_EQ(view->text(), QString::fromUtf8("ok😀1️⃣❤️‍🔥"));
  const QTextBlock block = edit->document()->firstBlock();
  edit->document()->documentLayout()->blockBoundingRect(block);  // lays the block out
  EXPECT_EQ(emoji_reads::facesOf(block.layout()->lineAt(0)), QStringList({ui::Font::systemFamily() + " ×2", ui::Font::emojiFamily() + " ×3"}));
}

}  // namespace
