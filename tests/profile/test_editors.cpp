// The nickname and signature editors: the limits counted in characters (with
// Chinese and emoji, typed or pasted), the composition, the empty-input hints,
// the one-member PUT, what an accepted or refused reply does, double taps.
#include "ProfileFixture.h"

#include "platform/core/Characters.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "profile/FixNicknameViewController.h"
#include "profile/FixSignatrueViewController.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace profile_test;

namespace {

const QString kEmoji = QString::fromUtf8("😀");   // one character, two UTF-16 units
const QString kRare = QString::fromUtf8("𠀋");    // a CJK character outside the basic plane

class EditorTest : public ProfileTest {};

TEST_F(EditorTest, NicknameStartsWithTheHandedTextOrThePlaceholder) {
  auto editor = std::make_shared<FixNicknameViewController>();
  editor->setNickname("小明");
  open(editor);
  EXPECT_TRUE(screen.isShowing("昵称"));
  EXPECT_EQ(editor->nicknameField()->text(), "小明");

  auto empty = open(std::make_shared<FixNicknameViewController>());
  EXPECT_TRUE(empty->nicknameField()->text().isEmpty());
  EXPECT_EQ(empty->nicknameField()->placeholder(), "不超过10字");
}

TEST_F(EditorTest, NicknameKeepsTenCharactersTypedOrPastedEmojiIncluded) {
  auto editor = open(std::make_shared<FixNicknameViewController>());
  auto field = editor->nicknameField();
  ASSERT_TRUE(screen.type(field, "abcdefghijk"));
  EXPECT_EQ(field->text(), "abcdefghij");

  // Ten characters, four of them emoji (fourteen UTF-16 units), stay whole;
  // the eleventh is dropped without splitting a pair.
  const QString ten = kEmoji + "小" + kEmoji + "明" + kEmoji + "同学" + kEmoji + "ab";
  ASSERT_EQ(platform::Characters::count(ten), 10);
  ASSERT_TRUE(screen.replaceText(field, QString()));
  field->insertText(ten + kEmoji + "c");
  EXPECT_EQ(field->text(), ten);
  ASSERT_TRUE(screen.replaceText(field, "123456789"));
  field->insertText(kRare + kRare);
  EXPECT_EQ(field->text(), "123456789" + kRare);
  EXPECT_TRUE(hintOn(*editor).isNull()) << "the nickname is cut without a hint";
}

// What a student sees as one character counts as one: a keycap, a joined
// emoji, a flag. Typed code point by code point, as a keyboard that sends
// them does, or whole, the nickname keeps every one of them whole.
TEST_F(EditorTest, NicknameCountsAndCutsWhatTheStudentSeesAsCharacters) {
  auto editor = open(std::make_shared<FixNicknameViewController>());
  auto field = editor->nicknameField();
  const QString six = QString::fromUtf8("小明1️⃣❤️‍🔥😀好");
  const QString sixMore = QString::fromUtf8("小明同学1️⃣❤️‍🔥");
  for (const QString& text : {six, sixMore}) {
    ASSERT_TRUE(screen.replaceText(field, QString()));
    ASSERT_TRUE(screen.type(field, text));
    EXPECT_EQ(field->text(), text);
    ASSERT_TRUE(screen.replaceText(field, QString()));
    for (const uint point : text.toUcs4()) field->insertText(QString::fromUcs4(reinterpret_cast<const char32_t*>(&point), 1));
    EXPECT_EQ(field->text(), text);
  }
  // At the limit, a pasted flag after nine characters goes in whole, and the
  // joined emoji after it is dropped whole.
  ASSERT_TRUE(screen.replaceText(field, "123456789"));
  field->insertText(QString::fromUtf8("🇨🇳❤️‍🔥"));
  EXPECT_EQ(field->text(), QString::fromUtf8("123456789🇨🇳"));
}

// X sends each code point of what its keyboard map lacks as a key of its
// own (xdotool types emoji so); keys typed while the editor is busy wait in
// Qt's queue, which still hands them over one at a time; an input method may
// pass on what was typed meanwhile in one event. However a character
// arrives, one that would pass the limit leaves nothing behind: what is
// refused of it (a selector, a joiner, a keycap, a skin tone, the rest of a
// family or a flag) does not join the last character kept. Below the limit
// it builds up whole; at the signature's limit a typed character takes the
// place of the last one and builds up whole there, even where its first code
// point is that last character (making room refuses nothing).
TEST_F(EditorTest, ACharacterRefusedAtTheLimitLeavesNothingHoweverItArrives) {
  const QString heart = QString::fromUtf8("❤️‍🔥"), family = QString::fromUtf8("👨‍👩‍👧"),
                keycap = QString::fromUtf8("1️⃣"), flag = QString::fromUtf8("🇨🇳"), thumb = QString::fromUtf8("👍🏽");
  const QString eight = QString::fromUtf8("小明同学好朋友们");
  const QString xue = QString::fromUtf8("学");
  struct Case {
    const char* name;
    bool signature;
    QString before;  // the text there, the cursor after it
    QString typed;   // code point by code point
    QString kept;
  };
  const Case cases[] = {
      {"twelve hearts", false, "", heart.repeated(12), heart.repeated(10)},
      {"twelve families", false, "", family.repeated(12), family.repeated(10)},
      {"a keycap after ten", false, "", kEmoji.repeated(10) + keycap, kEmoji.repeated(10)},
      {"a flag and a skin tone after ten", false, kEmoji.repeated(10), flag + thumb, kEmoji.repeated(10)},
      {"a keycap and a heart from eight", false, eight, keycap + heart, eight + keycap + heart},
      {"a flag after nine", false, kEmoji.repeated(9), flag, kEmoji.repeated(9) + flag},
      {"sixteen flags and sixteen families", true, "", flag.repeated(16) + family.repeated(16),
       flag.repeated(16) + family.repeated(14)},
      {"a keycap at the limit", true, xue.repeated(30), keycap, xue.repeated(29) + keycap},
      {"a heart at the limit", true, xue.repeated(30), heart, xue.repeated(29) + heart},
      {"a family at the limit", true, xue.repeated(30), family, xue.repeated(29) + family},
      {"a keycap and a heart from twenty-eight", true, xue.repeated(28), keycap + heart,
       xue.repeated(28) + keycap + heart},
      {"a toned thumb where a thumb was", true, xue.repeated(29) + QString::fromUtf8("👍"), thumb,
       xue.repeated(29) + thumb},
      {"a keycap where its digit was", true, xue.repeated(29) + "1", keycap, xue.repeated(29) + keycap},
      {"a family where its father was", true, xue.repeated(29) + QString::fromUtf8("👨"), family,
       xue.repeated(29) + family},
      {"a heart on fire where a heart was", true, xue.repeated(29) + QString::fromUtf8("❤"), heart,
       xue.repeated(29) + heart},
  };
  // Keys: each sent to the editor and handled before the next is made.
  // Queued: all of them posted before any is handled, then delivered from
  // Qt's queue, which hands the editor one at a time, each handled in full:
  // the queue must leave what one key at a time leaves. Pairs: two code
  // points a key, as an input method passes on what was typed meanwhile.
  enum class Delivery { Keys, Queued, Pairs };
  auto press = [](QWidget* widget, const QString& text) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &key);
  };
  for (const Case& c : cases) {
    std::shared_ptr<ui::TextField> field;
    std::shared_ptr<ui::TextView> view;
    if (c.signature)
      view = open(std::make_shared<FixSignatrueViewController>())->signatureView();
    else
      field = open(std::make_shared<FixNicknameViewController>())->nicknameField();
    QWidget* widget = field ? field->nativeWidget() : view->nativeWidget();
    ASSERT_NE(widget, nullptr);
    for (const Delivery delivery : {Delivery::Keys, Delivery::Queued, Delivery::Pairs}) {
      SCOPED_TRACE(::testing::Message() << c.name << (delivery == Delivery::Keys     ? ", a key each"
                                                      : delivery == Delivery::Queued ? ", queued"
                                                                                     : ", two a key"));
      if (view) {
        view->setText(c.before);
        ASSERT_TRUE(view->becomeFirstResponder());
      } else {
        field->setText(c.before);
        ASSERT_TRUE(field->becomeFirstResponder());
      }
      const QList<uint> points = c.typed.toUcs4();
      const qsizetype step = delivery == Delivery::Pairs ? 2 : 1;
      for (qsizetype i = 0; i < points.size(); i += step) {
        const QList<uint> chunk = points.mid(i, step);
        const QString text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chunk.data()), chunk.size());
        if (delivery == Delivery::Queued)
          QCoreApplication::postEvent(widget, new QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text));
        else
          press(widget, text);
      }
      QCoreApplication::sendPostedEvents(widget, QEvent::KeyPress);
      const QString shown = field ? field->text() : view->text();
      EXPECT_EQ(shown, c.kept);
      EXPECT_EQ(field ? qobject_cast<QLineEdit*>(widget)->text() : qobject_cast<QPlainTextEdit*>(widget)->toPlainText(),
                c.kept);
      EXPECT_EQ(platform::Characters::count(shown), platform::Characters::count(c.kept));
      EXPECT_LE(platform::Characters::count(shown), c.signature ? 30 : 10);
    }
  }

  // Pinyin composed right after a refused code point runs past the limit
  // until it is chosen, and is then cut, as ever.
  auto field = open(std::make_shared<FixNicknameViewController>())->nicknameField();
  field->setText(kEmoji.repeated(10));
  ASSERT_TRUE(field->becomeFirstResponder());
  QWidget* line = field->nativeWidget();
  press(line, QString::fromUtf8("👨"));
  QInputMethodEvent composing("ni", {});
  QCoreApplication::sendEvent(line, &composing);
  EXPECT_EQ(field->text(), kEmoji.repeated(10) + "ni");
  QInputMethodEvent chosen;
  chosen.setCommitString(QString::fromUtf8("你"));
  QCoreApplication::sendEvent(line, &chosen);
  EXPECT_EQ(field->text(), kEmoji.repeated(10));
}

TEST_F(EditorTest, NicknameCompositionMayRunPastTheLimitUntilItIsChosen) {
  auto editor = open(std::make_shared<FixNicknameViewController>());
  auto field = editor->nicknameField();
  ASSERT_TRUE(screen.type(field, "小明小明小明小明"));
  field->setMarkedText("xiaohong");
  EXPECT_EQ(field->text(), "小明小明小明小明xiaohong");
  field->commitMarkedText("小红");
  EXPECT_EQ(field->text(), "小明小明小明小明小红");
  field->setMarkedText("ta");
  field->commitMarkedText("他们");
  EXPECT_EQ(field->text(), "小明小明小明小明小红");
}

TEST_F(EditorTest, SignatureAtTheLimitDropsItsLastCharacterForTheTypedOne) {
  auto editor = std::make_shared<FixSignatrueViewController>();
  const QString thirty = QString("学").repeated(28) + kEmoji + "x";
  ASSERT_EQ(platform::Characters::count(thirty), 30);
  editor->setSignature(thirty);
  open(editor);
  auto view = editor->signatureView();
  EXPECT_EQ(view->text(), thirty);
  EXPECT_EQ(editor->placeholderLabel()->alpha(), 0.0);

  view->becomeFirstResponder();
  view->setCursorPosition(int(view->text().size()));
  view->insertText("y");
  EXPECT_EQ(view->text(), QString("学").repeated(28) + kEmoji + "y");
  EXPECT_EQ(hintOn(*editor), "已超过30字");

  // An emoji last is dropped whole.
  view->setText(QString("学").repeated(29) + kEmoji);
  view->setCursorPosition(int(view->text().size()));
  view->insertText("z");
  EXPECT_EQ(view->text(), QString("学").repeated(29) + "z");
}

TEST_F(EditorTest, SignatureTakesAPasteOnlyAsFarAsItFits) {
  auto editor = open(std::make_shared<FixSignatrueViewController>());
  auto view = editor->signatureView();
  EXPECT_EQ(editor->placeholderLabel()->alpha(), 1.0);
  EXPECT_EQ(editor->placeholderLabel()->text(), "不超过30字");
  view->becomeFirstResponder();
  view->insertText(QString("好").repeated(25));
  EXPECT_EQ(editor->placeholderLabel()->alpha(), 0.0);
  view->insertText(QString(kEmoji).repeated(10));
  EXPECT_EQ(view->text(), QString("好").repeated(25) + QString(kEmoji).repeated(5));
  EXPECT_EQ(platform::Characters::count(view->text()), 30);
  EXPECT_EQ(hintOn(*editor), "已超过30字");

  // Deleting at the limit is a plain deletion.
  view->deleteBackward();
  EXPECT_EQ(platform::Characters::count(view->text()), 29);
  view->setText(QString());
  view->insertText("a");
  view->deleteBackward();
  EXPECT_EQ(editor->placeholderLabel()->alpha(), 1.0);
}

TEST_F(EditorTest, EmptyInputSendsNothing) {
  auto nick = open(std::make_shared<FixNicknameViewController>());
  ASSERT_TRUE(screen.tap(nick->confirmButton()));
  EXPECT_EQ(hintOn(*nick), "昵称不能为空");
  auto signature = open(std::make_shared<FixSignatrueViewController>());
  ASSERT_TRUE(screen.tap(signature->confirmButton()));
  EXPECT_EQ(hintOn(*signature), "不能为空");
  EXPECT_EQ(count("PUT", "/users/"), 0);
}

TEST_F(EditorTest, AnAcceptedChangeIsStoredAndReturnsARefusalStays) {
  struct Case {
    std::function<std::shared_ptr<ui::ViewController>()> make;
    const char* key;
    QString typed;
    std::function<Value()> stored;
  };
  const Case cases[] = {
      {[] { return std::make_shared<FixNicknameViewController>(); }, "realname", "小红" + kEmoji,
       [] { return user().realname(); }},
      {[] { return std::make_shared<FixSignatrueViewController>(); }, "signature", " 天天向上 ",
       [] { return user().signature(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    screen.http().reset();
    auto page = open(c.make());
    auto nick = std::dynamic_pointer_cast<FixNicknameViewController>(page);
    auto sign = std::dynamic_pointer_cast<FixSignatrueViewController>(page);
    auto confirm = nick ? nick->confirmButton() : sign->confirmButton();
    if (nick) ASSERT_TRUE(screen.replaceText(nick->nicknameField(), c.typed));
    if (sign) sign->signatureView()->setText(c.typed);

    screen.http().onPath("PUT", "/kemoraapi/v1/users/101").after(1.0).json({{"code", 1}, {"msg", "含有敏感词"}});
    ASSERT_TRUE(screen.tap(confirm));
    ASSERT_TRUE(screen.tap(confirm));  // while the first is on its way
    screen.advance(1.0);
    EXPECT_EQ(count("PUT", "/users/101"), 1);
    EXPECT_EQ(hintOn(*page), "含有敏感词");
    EXPECT_EQ(top(), page);
    EXPECT_TRUE(c.stored().isNothing());

    screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json({{"code", 0}});
    ASSERT_TRUE(screen.tap(confirm));
    screen.settle();
    const auto* put = screen.http().findLast("PUT", "/users/101");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->jsonBody, Value(Value::Map{{c.key, c.typed}})) << "one member, spaces kept";
    EXPECT_EQ(put->header("Authorization"), "Token tok-1");
    EXPECT_EQ(c.stored().text(), c.typed);
    EXPECT_EQ(top(), root);
  }
}

TEST_F(EditorTest, ACodeThatIsNotZeroIsNoSuccess) {
  for (const Value& code : {Value(false), Value(""), Value("00"), Value::null(), Value(Value::List{})}) {
    screen.http().reset();
    auto editor = std::make_shared<FixNicknameViewController>();
    editor->setNickname("小明");
    open(editor);
    screen.http().onPath("PUT", "/kemoraapi/v1/users/101").json(Value::Map{{"code", code}});
    ASSERT_TRUE(screen.tap(editor->confirmButton()));
    screen.settle();
    EXPECT_EQ(top(), editor) << code.toJson().constData();
    EXPECT_TRUE(user().realname().isNothing());
  }
}

TEST_F(EditorTest, AForbiddenChangeSignsOut) {
  auto editor = std::make_shared<FixNicknameViewController>();
  editor->setNickname("小明");
  open(editor);
  screen.http().onPath("PUT", "/kemoraapi/v1/users/101").status(403, Value::Map{{"detail", "expired"}});
  ASSERT_TRUE(screen.tap(editor->confirmButton()));
  screen.settle();
  EXPECT_TRUE(user().token().isNothing());
  EXPECT_EQ(store().string("ABC"), "ABC");
}

}  // namespace
