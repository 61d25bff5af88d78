#pragma once
// The share record of the pages that pass a promotions page on to friends (a
// red envelope won with an exchange, an invitation, a request for a tip): a
// picture, a title, a summary and a link, taken from an answer of the
// promotions service ("shareImage", "shareTitle", "shareSummary",
// "shareLink"), and the messages built from it for the QQ, WeChat and Weibo
// share clients.
//
//   record_ = ShareRecord::create();
//   ShareRecord::setUpShareClients();          // when the hosting page loads
//   record_->clear();                          // a new request is under way
//   ... on its answer: record_->fill(answer, [weakSelf] { ...send or enable... }, lifetime());
//   record_->share2wx(0);
//
// Filling never holds the screen: the texts are taken at once, the picture is
// downloaded on the main loop's own time, and the record counts as filled
// only when the picture has arrived (or failed). clear() starts over and
// drops a fill still waiting for its picture, so a record never sends the
// texts of one answer with the picture of another.
#include "platform/core/Value.h"
#include "platform/services/ShareClient.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class ShareRecord : public std::enable_shared_from_this<ShareRecord> {
 public:
  // Scenes of the WeChat message.
  static constexpr int kWeChatChat = 0;
  static constexpr int kWeChatMoments = 1;
  // The WeChat thumbnail's side, in pixels.
  static constexpr int kThumbnailSide = 140;
  // The quality of the JPEG picture handed to QQ and Weibo.
  static constexpr double kPreviewQuality = 0.02;

  static std::shared_ptr<ShareRecord> create();

  // ---- The share clients ----
  // The application's identifiers with the QQ open platform and WeChat
  // (public identifiers of the deployment, not secrets).
  static QString qqAppId();
  static QString wechatAppId();
  // The QQ permissions a hosting page keeps beside its QQ client. Nobody is
  // signed in to QQ, so they are never handed over.
  static QStringList qqPermissions();
  // What every hosting page does when its view loads: registers the
  // application with WeChat and makes its QQ identifier known to the QQ
  // client. (Weibo is registered once, at start-up.)
  static void setUpShareClients();

  // ---- The record ----
  QImage sImage() const { return sImage_; }
  QString sTitle() const { return sTitle_; }
  QString sContent() const { return sContent_; }
  QString sUrl() const { return sUrl_; }
  // True once an answer has been taken in whole (its picture included).
  bool isFilled() const { return filled_; }
  // True while an answer waits for its picture.
  bool isFilling() const { return filling_; }
  // True when the last answer taken in named no page to share (no
  // "shareLink"): nothing can be shared until another answer comes.
  bool lacksLink() const { return lacksLink_; }

  // Empties the record (a new request is on its way): every field, the
  // filled state, and any fill still waiting for its picture.
  void clear();
  // Takes in an answer of the promotions service. An answer that is not a
  // map, or names no page ("shareLink" not a text, or empty), fills nothing: the
  // record stays empty and `ready` does not run. A non-empty
  // "shareImage" is downloaded (the picture stays empty when that fails);
  // without one the application's share picture is used. `ready` runs once
  // the record is filled, on the main loop, unless `owner` is gone or the
  // record was cleared or filled again in between.
  void fill(const platform::Value& answer, std::function<void()> ready = {}, std::weak_ptr<const void> owner = {});

  // `changed` runs after every clear() and whenever the record becomes
  // filled, for as long as `owner` lives.
  void addObserver(std::function<void()> changed, std::weak_ptr<const void> owner);

  // ---- Sending (the record as it stands; results are not examined) ----
  // A QQ news message to a QQ friend / to QQ zone.
  bool shareQQ() const;
  bool shareZone() const;
  // A WeChat web-page message to a chat (scene 0) or the Moments timeline (1).
  bool share2wx(int scene) const;
  // A Weibo post: the title, a line feed and the link, with the picture,
  // beside an authorisation request (Weibo's default redirect page, scope
  // "all"), the access token the application delegate holds (empty until
  // Weibo has answered an authorisation) and the user-info record naming
  // `sender`, the sending page.
  bool share2sinawb(const QString& sender) const;

  // The message pieces, as the clients receive them.
  static QImage previewImage(const QImage& picture);    // JPEG at quality 0.02, decoded again
  static QImage wechatThumbnail(const QImage& picture);  // 140 × 140 pixels
  static QString weiboText(const QString& title, const QString& link);
  static services::WeiboPostRequest weiboRequest(const QString& text, const QImage& picture, const QString& sender,
                                                 const QString& accessToken);
  // Weibo's own page that ends an authorisation, and the scope asked for.
  static constexpr const char* kWeiboRedirectURI = "https://api.weibo.com/oauth2/default.html";
  static constexpr const char* kWeiboScope = "all";

 private:
  ShareRecord() = default;
  void notify();
  // Empties the record (its entries go off), noting whether the answer
  // that emptied it named no page, and tells the observers.
  void reset(bool lacksLink);

  QImage sImage_;
  QString sTitle_;
  QString sContent_;
  QString sUrl_;
  bool filled_ = false;
  bool filling_ = false;
  bool lacksLink_ = false;
  quint64 generation_ = 0;
  struct Observer {
    std::function<void()> changed;
    std::weak_ptr<const void> owner;
  };
  std::vector<Observer> observers_;
};
