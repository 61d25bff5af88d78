#include "mall/ShareRecord.h"

#include "mall/SharePicture.h"
#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "platform/services/ShareClient.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageCodec.h"
#include "shell/Alert.h"
#include "shell/AppDelegate.h"

using platform::Value;

namespace {

// Identifiers the application is known by at the QQ open platform (ten
// digits) and at WeChat ("wx" and sixteen hexadecimal digits). They are
// public values of the deployment.
constexpr auto kQQAppId = "1104836752";
constexpr auto kWeChatAppId = "wx5e8c3b1a9f047d26";

// "shareImage", "shareTitle" and the like as texts: a missing key or one that
// is not a text is empty text.
QString textOf(const Value& answer, const char* key) {
  const Value& v = answer[key];
  return v.isText() || v.isNumber() ? v.text() : QString();
}

}  // namespace

std::shared_ptr<ShareRecord> ShareRecord::create() { return std::shared_ptr<ShareRecord>(new ShareRecord()); }

QString ShareRecord::qqAppId() { return QString::fromLatin1(kQQAppId); }
QString ShareRecord::wechatAppId() { return QString::fromLatin1(kWeChatAppId); }

QStringList ShareRecord::qqPermissions() {
  return {QStringLiteral("get_user_info"), QStringLiteral("get_simple_userinfo"), QStringLiteral("add_share"),
          QStringLiteral("list_album")};
}

void ShareRecord::setUpShareClients() {
  services::ShareClient::wechat().registerApp(wechatAppId());
  services::ShareClient::qq().registerApp(qqAppId());
}

void ShareRecord::clear() {
  ++generation_;
  reset(false);
}

void ShareRecord::reset(bool lacksLink) {
  sImage_ = QImage();
  sTitle_.clear();
  sContent_.clear();
  sUrl_.clear();
  filled_ = false;
  filling_ = false;
  lacksLink_ = lacksLink;
  notify();
}

void ShareRecord::fill(const Value& answer, std::function<void()> ready, std::weak_ptr<const void> owner) {
  const quint64 generation = ++generation_;
  if (!answer.isMap() || !answer["shareLink"].isText() || answer["shareLink"].text().trimmed().isEmpty()) {
    // No page to pass on (an error page, an empty or broken answer): the
    // record stays empty and its entries stay off.
    platform::log(QStringLiteral("share record: the answer names no page to share"));
    reset(true);
    return;
  }
  // The texts of this answer stand at once; the record is not filled (its
  // entries stay off) until the picture has come.
  sImage_ = QImage();
  sUrl_ = textOf(answer, "shareLink");
  sContent_ = textOf(answer, "shareSummary");
  sTitle_ = textOf(answer, "shareTitle");
  filled_ = false;
  filling_ = true;
  lacksLink_ = false;

  const Value& picture = answer["shareImage"];
  std::weak_ptr<ShareRecord> weakSelf = weak_from_this();
  auto finish = [weakSelf, generation, ready = std::move(ready), owner](const QImage& image) {
    auto self = weakSelf.lock();
    if (!self || self->generation_ != generation) return;  // cleared or filled again since
    self->sImage_ = image;
    self->filling_ = false;
    self->filled_ = true;
    self->notify();
    if (ready && !net::ownerIsGone(owner)) ready();
  };
  if (!SharePicture::isGiven(picture)) {
    const QImage fallback = SharePicture::fallback();
    SharePicture::download(QString(), [finish, fallback](const QImage&) { finish(fallback); }, weak_from_this());
    return;
  }
  // A given address that cannot be fetched (or is no web address) leaves the
  // picture empty: the messages then go without one.
  SharePicture::download(SharePicture::addressOf(picture), finish, weak_from_this());
}

void ShareRecord::addObserver(std::function<void()> changed, std::weak_ptr<const void> owner) {
  if (changed) observers_.push_back({std::move(changed), std::move(owner)});
}

void ShareRecord::notify() {
  // Observers may clear or fill the record again; work on a copy.
  auto observers = observers_;
  std::erase_if(observers_, [](const Observer& o) { return net::ownerIsGone(o.owner); });
  for (const auto& o : observers)
    if (!net::ownerIsGone(o.owner)) o.changed();
}

QImage ShareRecord::previewImage(const QImage& picture) {
  if (picture.isNull()) return QImage();
  return ui::ImageCodec::imageWithData(ui::ImageCodec::jpegData(picture, kPreviewQuality));
}

QImage ShareRecord::wechatThumbnail(const QImage& picture) {
  if (picture.isNull()) return QImage();
  // Drawn at scale 1: 140 points are 140 pixels.
  const ui::Image scaled = Alert::scale(ui::Image::fromQImage(picture, 1.0), QSizeF(kThumbnailSide, kThumbnailSide));
  return scaled.pixels();
}

QString ShareRecord::weiboText(const QString& title, const QString& link) {
  return QStringLiteral("%1\n%2").arg(title, link);
}

bool ShareRecord::shareQQ() const {
  return services::ShareClient::qq().sendWebPage(sTitle_, sContent_, previewImage(sImage_), sUrl_,
                                                 services::ShareScene::Chat);
}

bool ShareRecord::shareZone() const {
  return services::ShareClient::qq().sendWebPage(sTitle_, sContent_, previewImage(sImage_), sUrl_,
                                                 services::ShareScene::Zone);
}

bool ShareRecord::share2wx(int scene) const {
  auto& wechat = services::ShareClient::wechat();
  const bool sent = wechat.sendWebPage(
      sTitle_, sContent_, wechatThumbnail(sImage_), sUrl_,
      scene == kWeChatMoments ? services::ShareScene::Timeline : services::ShareScene::Chat);
  // Asked after the send, as the WeChat library expects; the answer changes nothing.
  (void)wechat.isInstalled();
  return sent;
}

services::WeiboPostRequest ShareRecord::weiboRequest(const QString& text, const QImage& picture,
                                                     const QString& sender, const QString& accessToken) {
  services::WeiboPostRequest request;
  request.text = text;
  request.image = picture;
  request.authorize.redirectURI = QString::fromLatin1(kWeiboRedirectURI);
  request.authorize.scope = QString::fromLatin1(kWeiboScope);
  request.accessToken = accessToken;
  // Read back by nothing but the log line of the Weibo reply.
  request.userInfo = Value{{"ShareMessageFrom", sender},
                           {"Other_Info_1", 123},
                           {"Other_Info_2", Value::List{Value("obj1"), Value("obj2")}},
                           {"Other_Info_3", Value{{"key1", "obj1"}, {"key2", "obj2"}}}};
  return request;
}

bool ShareRecord::share2sinawb(const QString& sender) const {
  // The token of the last authorisation the application delegate kept; it
  // may be empty for the whole run (nothing has to answer one).
  const auto delegate = AppDelegate::shared();
  const QString token = delegate ? delegate->wbtoken() : QString();
  platform::log(QStringLiteral("share2sinawb: %1").arg(sender));
  return services::ShareClient::weibo().sendWeiboPost(
      weiboRequest(weiboText(sTitle_, sUrl_), previewImage(sImage_), sender, token));
}
