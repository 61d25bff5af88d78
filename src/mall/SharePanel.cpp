/*
 * Builds the share sheet. open() adds a dark overlay and a bottom sheet with eight image buttons
 * and captions, slides the sheet up, and subscribes to the share record so that refreshEntries()
 * dims and disables the sending entries until the record is filled. A tap on any entry goes to
 * shareAction(), which closes through closeHost_ (or close()) and then lets runAction() send
 * through the record. close() disables every button, slides the sheet away and removes both views
 * when the animation ends.
 */
#include "mall/SharePanel.h"

#include "platform/core/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

using ui::d;

namespace {

// Dimmed look of an entry that waits for its record.
constexpr qreal kWaitingAlpha = 0.4;

// The sending tags are 200 to 203 and 300; 301 to 303 only close the panel.
bool sends(int tag) { return (tag >= 200 && tag <= 203) || tag == 300; }

}  // namespace

const std::vector<SharePanel::Entry>& SharePanel::entries() {
  static const std::vector<Entry> list = {
      {200, QStringLiteral("QQ好友"), QStringLiteral("share_qq")},
      {201, QStringLiteral("QQ空间"), QStringLiteral("share_zone")},
      {202, QStringLiteral("微信好友"), QStringLiteral("share_wx")},
      {203, QStringLiteral("朋友圈"), QStringLiteral("share_pyq")},
      {300, QStringLiteral("新浪微博"), QStringLiteral("share_wbo")},
      {301, QStringLiteral("短信"), QStringLiteral("share_msg")},
      {302, QStringLiteral("复制链接"), QStringLiteral("share_cpy")},
      {303, QStringLiteral("更多"), QStringLiteral("share_more")},
  };
  return list;
}

std::shared_ptr<SharePanel> SharePanel::open(const std::shared_ptr<ui::View>& root,
                                             std::shared_ptr<ShareRecord> record, const QString& sender,
                                             std::function<void()> closeHost) {
  std::shared_ptr<SharePanel> panel(new SharePanel());
  // A null record is replaced by a fresh one, so record_ is never null afterwards.
  panel->record_ = record ? std::move(record) : ShareRecord::create();
  panel->sender_ = sender;
  panel->closeHost_ = std::move(closeHost);
  panel->open_ = true;
  std::weak_ptr<SharePanel> weakPanel = panel;

  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  panel->blackView_ = ui::View::create(QRectF(0, 0, w, h));
  panel->blackView_->setBackgroundColor(ui::black(0.8));
  panel->blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakPanel] {
    auto self = weakPanel.lock();
    if (!self) return;
    if (self->closeHost_)
      self->closeHost_();
    else
      self->close();
  }));
  root->addSubview(panel->blackView_);

  // Starts with its top at h + d(448), below the screen edge, and slides up to h - d(448).
  panel->inviteView_ = ui::View::create(QRectF(0, h + d(kSheetHeight), w, d(kSheetHeight)));
  panel->inviteView_->setBackgroundColor(sheetColor());
  root->addSubview(panel->inviteView_);
  panel->addViewToInviteView();

  auto sheet = panel->inviteView_;
  ui::animate(kSlideSeconds, [sheet, w, h] { sheet->setFrame(QRectF(0, h - d(kSheetHeight), w, d(kSheetHeight))); });

  // The entries follow the record: dimmed while it is cleared or filling,
  // live once it is filled.
  panel->record_->addObserver(
      [weakPanel] {
        if (auto self = weakPanel.lock()) self->refreshEntries();
      },
      panel);
  // Called once directly because the record may already be filled when the panel opens, and then
  // no change notification would arrive.
  panel->refreshEntries();
  return panel;
}

void SharePanel::addViewToInviteView() {
  // Valid only because open() has already put the panel in a shared_ptr; the buttons hold it
  // weakly so they do not keep the panel alive.
  std::weak_ptr<SharePanel> weakSelf = weak_from_this();
  int index = 0;
  for (const Entry& e : entries()) {
    // Four entries per row: indices 0 to 3 go on the row at 48 and indices 4 to 7 on the row at
    // 238. Column i places the button at x = 58 + 174*i, which gives 58, 232, 406 and 580.
    const int i = index % 4;
    const qreal y = index < 4 ? d(48) : d(238);
    ++index;
    auto button = ui::Button::create(QRectF(d(58 + 174 * i), y, d(104), d(104)));
    button->setImageNamed(e.image, ui::ControlState::Normal);
    button->setTag(e.tag);
    const int tag = e.tag;
    button->onTouchUpInside([weakSelf, tag] {
      if (auto self = weakSelf.lock()) self->shareAction(tag);
    });
    inviteView_->addSubview(button);

    // The caption sits directly under its button, with the same left edge and width, and is 56
    // design units tall.
    auto caption = ui::Label::create(QRectF(button->left(), button->bottom(), button->diy_width(), d(56)));
    caption->setTextColor(Qt::black);
    caption->setFont(ui::Font::system(d(24)));
    caption->setTextAlignment(ui::TextAlignment::Center);
    caption->setText(e.caption);
    inviteView_->addSubview(caption);

    buttons_[e.tag] = button;
    captions_[e.tag] = caption;
  }
}

bool SharePanel::entriesLive() const { return record_ && record_->isFilled(); }

void SharePanel::refreshEntries() {
  const bool live = entriesLive();
  for (const auto& [tag, button] : buttons_) {
    // SMS, copy link and more send nothing: they always close the panel.
    if (!sends(tag)) continue;
    button->setEnabled(live);
    button->setAlpha(live ? 1.0 : kWaitingAlpha);
    // Every button tag got a caption in addViewToInviteView(), so this lookup finds one.
    if (auto caption = captions_[tag]) caption->setAlpha(live ? 1.0 : kWaitingAlpha);
  }
}

std::shared_ptr<ui::Button> SharePanel::entry(int tag) const {
  // Uses find() rather than operator[], so an unknown tag returns null without inserting an empty
  // entry.
  auto it = buttons_.find(tag);
  return it == buttons_.end() ? nullptr : it->second;
}

void SharePanel::shareAction(int tag) {
  // Taps that arrive after close() has begun are ignored.
  if (!open_) return;
  // A sending entry tapped before its record is complete sends nothing (the
  // entries are off until then; this guards a tap already on its way).
  const bool send = sends(tag) && entriesLive();
  if (closeHost_)
    closeHost_();
  else
    close();
  // The send starts while the sheet is already sliding away.
  if (send) runAction(tag);
}

void SharePanel::runAction(int tag) const {
  switch (tag) {
    case 200: record_->shareQQ(); break;
    case 201: record_->shareZone(); break;
    case 202: record_->share2wx(ShareRecord::kWeChatChat); break;
    case 203: record_->share2wx(ShareRecord::kWeChatMoments); break;
    case 300: record_->share2sinawb(sender_); break;
    default: break;
  }
}

void SharePanel::close(std::function<void()> done) {
  if (!open_) {
    if (done) done();
    return;
  }
  open_ = false;
  // Disabled at once so that no entry takes a tap during the slide.
  for (const auto& [tag, button] : buttons_) button->setEnabled(false);
  auto sheet = inviteView_;
  auto black = blackView_;
  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  auto self = shared_from_this();  // kept until the slide has ended
  ui::animate(
      kSlideSeconds, [sheet, w, h] { sheet->setFrame(QRectF(0, h + d(kClosingHeight), w, d(kClosingHeight))); },
      [self, sheet, black, done = std::move(done)](bool) {
        sheet->removeFromSuperview();
        black->removeFromSuperview();
        if (done) done();
      });
}
