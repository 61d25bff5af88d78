// One-to-one chat: the history and its time lines, own messages known by the
// sender's account, rows tall enough for their text, emoji drawn as colour
// pictures, sending (blank texts, failures, double taps), receiving (this
// conversation only, read at once), and the re-login when the client has no
// account. Emoji typed into the input show as the same colour pictures.
#include "EmojiReads.h"
#include "SocialTestSupport.h"
#include "platform/ui/Snapshot.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "social/ChatViewController.h"

#include <QLineEdit>

namespace {

using namespace social_test;

// Fixture for the chat page: each test opens one ChatViewController on a fresh stack and reads its
// cells' parts by tag.
class Chat : public SocialScreens {
 protected:
  // The partner's account is set before the page is pushed, so the page appears already holding
  // that conversation's history; kBob is the default partner.
  std::shared_ptr<ChatViewController> open(const QString& partner = kBob) {
    auto chat = std::make_shared<ChatViewController>();
    chat->setFaccid(partner);
    stack({chat});
    return chat;
  }
  // Looks up the row in section 0 and the tagged view in that cell's content view; it returns null
  // when the table gives no cell for the row.
  std::shared_ptr<ui::View> part(ChatViewController& chat, int row, int tag) {
    auto cell = chat.table()->cellForRow(ui::IndexPath::forRow(row, 0));
    return cell ? cell->contentView()->viewWithTag(tag) : nullptr;
  }
};

// The clock is traced here: Bob's first message comes at 0 s, the student's reply at 299 s and
// Bob's long text at 599 s. Row 0 always carries a time line, row 1 comes too soon for one, and
// row 2 comes exactly 300 s after row 1.
TEST_F(Chat, TheHistoryShowsTimeLinesFiveMinutesApartAndOwnMessagesByAccount) {
  // The partner shares the student's nickname: only the account tells them apart.
  auto bob = peer(kBob, "小红");
  bob.sendText("早上好");
  screen.advance(299);
  // The student's reply goes through the client with an empty completion. runPending delivers it
  // before the clock moves on.
  im->sendText(kBob, "早", {});
  screen.runPending();
  screen.advance(300);
  bob.sendText("今天的单元做完了吗？我做完了第三单元，正确率还不错，你呢？我们比一比谁的星星多吧！");
  auto chat = open();
  EXPECT_TRUE(screen.isShowing("小红")) << "the title is the partner's name";
  ASSERT_EQ(chat->resultArray().size(), 3);
  EXPECT_TRUE(chat->showsTime(0));
  EXPECT_FALSE(chat->showsTime(1)) << "299 s after";
  EXPECT_TRUE(chat->showsTime(2)) << "300 s after";
  // A hidden time line also drops to zero height, so the row keeps no gap for it.
  EXPECT_TRUE(part(*chat, 1, ChatViewController::kTimeLine)->isHidden());
  EXPECT_EQ(part(*chat, 1, ChatViewController::kTimeLine)->diy_height(), 0);

  // Rows alternate Bob, student, Bob. Own rows show the right avatar on the bg_4 bubble, the
  // partner's rows the left avatar on bg_5.
  const struct {
    int row;
    bool own;
  } sides[] = {{0, false}, {1, true}, {2, false}};
  for (const auto& s : sides) {
    SCOPED_TRACE(s.row);
    EXPECT_EQ(part(*chat, s.row, ChatViewController::kLeftAvatar)->isHidden(), s.own);
    EXPECT_EQ(part(*chat, s.row, ChatViewController::kRightAvatar)->isHidden(), !s.own);
    EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(part(*chat, s.row, ChatViewController::kBubble))->image().name(),
              s.own ? "bg_4" : "bg_5");
  }
  // SetUp gives the student gender "1" and IMGenderGirl, and the right avatar shows it as this
  // picture.
  EXPECT_EQ(std::static_pointer_cast<ui::ImageView>(part(*chat, 1, ChatViewController::kRightAvatar))->imageName(),
            "female_icon")
      << "the student's own gender";

  // The long text wraps inside its bubble and its row.
  auto text = std::static_pointer_cast<ui::Label>(part(*chat, 2, ChatViewController::kText));
  EXPECT_GT(text->renderedLineCount(), 1);
  const qreal rowHeight = chat->table()->rectForRow(ui::IndexPath::forRow(2, 0)).height();
  // A 7-point margin below the text must still fit inside the row's height.
  EXPECT_LE(text->frame().bottom() + 7, rowHeight);
  // The label is at least as tall as its text needs at its own width with unbounded height; half a
  // point allows for rounding.
  EXPECT_GE(text->frame().height(), text->sizeThatFits(QSizeF(text->diy_width(), 10000)).height() - 0.5);
  screen.snapshot("social-chat");
}

// Each message is a single emoji sequence. The label must lay it out as one glyph at its width,
// and a 2x snapshot is checked against the label's text colour.
TEST_F(Chat, EmojiInABubbleDrawAsOneColourPictureEachASkinToneIncluded) {
  // Without a colour emoji face the checks below mean nothing, so the test stops here instead of
  // failing row by row.
  ASSERT_TRUE(emoji_reads::colourEmojiFaceInstalled());
  auto bob = peer(kBob, "阿杰");
  // As a keyboard sends them: a skin tone, selectors inside a keycap and
  // inside joined pictographs.
  const char* sent[] = {"👍🏻", "😀", "1️⃣", "#️⃣", "❤️‍🔥", "🏳️‍🌈"};
  for (const char* text : sent) bob.sendText(QString::fromUtf8(text));
  auto chat = open();
  // There is one row per sent text, in sending order.
  ASSERT_EQ(chat->resultArray().size(), std::size(sent));
  for (int row = 0; row < int(std::size(sent)); ++row) {
    auto text = std::static_pointer_cast<ui::Label>(part(*chat, row, ChatViewController::kText));
    SCOPED_TRACE(text->text().toStdString());
    EXPECT_TRUE(emoji_reads::oneEmojiGlyph(text->effectiveText(), text->textDefaults(), text->diy_width()));
    EXPECT_TRUE(emoji_reads::drawnInColour(ui::snapshot(text, 2.0, true), text->textColor()));
  }
}

TEST_F(Chat, EmojiTypedIntoTheInputShowAsOneColourPictureEach) {
  ASSERT_TRUE(emoji_reads::colourEmojiFaceInstalled());
  peer(kBob, "阿杰");
  auto chat = open();
  auto field = chat->contentTf();
  auto* edit = qobject_cast<QLineEdit*>(field->nativeWidget());
  // drawsAsOnePicture reads the native QLineEdit, so that widget must exist and be on screen.
  ASSERT_TRUE(edit && edit->isVisible());
  // Not the digit and an empty keycap, nor the field's own ❤ and a 🔥.
  for (const char* typed : {"1️⃣", "❤️‍🔥"}) {
    SCOPED_TRACE(typed);
    // Each case starts from the same state: editing is ended and the field is cleared before
    // typing.
    ui::TextField::endEditing(*chat->view());
    screen.settle();  // the input bar back down
    field->setText(QString());
    ASSERT_TRUE(screen.type(field, QString::fromUtf8(typed)));
    ASSERT_TRUE(field->isFirstResponder());
    // The field must hold exactly the typed sequence, with no selector or joiner lost on the way.
    ASSERT_EQ(edit->text(), QString::fromUtf8(typed));
    EXPECT_TRUE(emoji_reads::drawsAsOnePicture(*edit));
  }
}

TEST_F(Chat, AnEmptyConversationShowsAnEmptyTable) {
  peer(kBob, "");
  auto chat = open();
  EXPECT_EQ(chat->table()->numberOfRows(0), 0);
  EXPECT_TRUE(screen.isShowing("没有名字"));
}

TEST_F(Chat, BlankTextsAreNotSentAFailedSendKeepsItsTextAndASecondTapWaits) {
  auto bob = peer(kBob, "小明");
  auto chat = open();
  // Spaces alone count as blank: nothing reaches Bob and no row is added.
  chat->contentTf()->setText("   ");
  ASSERT_TRUE(tapCaption(screen, "发送"));
  screen.runPending();
  EXPECT_TRUE(bob.messages().isEmpty());
  EXPECT_EQ(chat->resultArray().size(), 0);

  // failNext makes the next sendText fail. The text stays in the field for a retry, a hint shows,
  // and no row appears.
  im->failNext("sendText", "网络错误");
  chat->contentTf()->setText("你好");
  ASSERT_TRUE(tapCaption(screen, "发送"));
  screen.runPending();
  EXPECT_EQ(chat->contentTf()->text(), "你好");
  EXPECT_EQ(hintOn(*chat), "发送失败，请重试");
  EXPECT_EQ(chat->resultArray().size(), 0);

  // Two taps before the pending work runs give one message to Bob and one row, and the successful
  // send empties the field.
  ASSERT_TRUE(tapCaption(screen, "发送"));
  ASSERT_TRUE(tapCaption(screen, "发送"));
  screen.runPending();
  EXPECT_EQ(bob.messages().size(), 1);
  EXPECT_EQ(chat->resultArray().size(), 1);
  EXPECT_TRUE(chat->contentTf()->text().isEmpty());
}

TEST_F(Chat, OnlyThisConversationsMessagesArriveAndTheyCountAsRead) {
  auto bob = peer(kBob, "小明");
  auto amy = peer(kAmy, "阿美");
  auto chat = open();
  // Both messages arrive while Bob's chat is open; only Bob's becomes a row.
  bob.sendText("在吗");
  amy.sendText("我是阿美");
  screen.runPending();
  ASSERT_EQ(chat->resultArray().size(), 1);
  EXPECT_EQ(chat->resultArray().front().text, "在吗");
  int bobUnread = -1, amyUnread = -1;
  // Each recent session's unread count lands in Bob's or Amy's slot by peer. A missing session
  // leaves -1, which fails the checks below.
  for (const auto& s : im->recentSessions()) (s.peer == kBob ? bobUnread : amyUnread) = s.unreadCount;
  EXPECT_EQ(bobUnread, 0) << "read in the chat";
  EXPECT_EQ(amyUnread, 1);
}

// After the client logs out, sending signs the student out; signedOut reads that as an empty
// token.
TEST_F(Chat, AMessageWhileTheClientHasNoAccountSignsOut) {
  auto chat = open();
  im->logout({});
  screen.runPending();
  chat->contentTf()->setText("你好");
  ASSERT_TRUE(tapCaption(screen, "发送"));
  screen.runPending();
  EXPECT_TRUE(signedOut());
}

TEST_F(Chat, EditingRaisesThePageAndEndingLowersIt) {
  auto chat = open();
  const qreal y = chat->view()->diy_y();
  ASSERT_TRUE(screen.tap(chat->contentTf()));
  screen.settle();
  // Editing raises the page by ui::d(550), and clearJianpan brings it back; 0.01 allows for
  // floating-point error.
  EXPECT_NEAR(chat->view()->diy_y(), y - ui::d(550), 0.01);
  chat->clearJianpan();
  screen.settle();
  EXPECT_NEAR(chat->view()->diy_y(), y, 0.01);
}

}  // namespace
