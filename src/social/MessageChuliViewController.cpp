/*
 * Shows one mailbox message: a title from "mtype", the time, the body text and, when "aname" is
 * non-empty, a claim block. The claim block is a coin picture and a button captioned with "aname".
 * claimIsOpen decides at build time whether the button is live. A tap sends a GET to "aurl"
 * through ServerClient. On success the block turns grey and an overlay animation shows the reply's
 * "detail" as the amount. On failure the button comes back and a hint or a re-login follows.
 * active_ and claiming_ guard repeat taps. Comparing blackView_ with the captured overlay lets
 * stale animation steps stop.
 */
#include "social/MessageChuliViewController.h"

#include "platform/core/Log.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ServerClient.h"
#include "session/ServiceReply.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"
#include "social/SocialViews.h"

#include <QUrl>

using platform::Value;
using ui::d;

namespace {

// The port a URL names, or the default of its scheme.
int portOf(const QUrl& url) { return url.port(url.scheme() == QLatin1String("https") ? 443 : 80); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
  return a.isValid() && b.isValid() && !a.host().isEmpty() && a.scheme().toLower() == b.scheme().toLower() &&
         a.host().toLower() == b.host().toLower() && portOf(a) == portOf(b);
}

// The scheduler's wall time is multiplied by 1000 into milliseconds since the epoch.
QDateTime nowMoment() {
  return QDateTime::fromMSecsSinceEpoch(qint64(platform::Scheduler::main().wallTime() * 1000.0));
}

}  // namespace

// Titles here differ from the mailbox row's names: 0 gives "系统通知", not "系统消息".
QString MessageChuliViewController::titleForType(const Value& mtype) {
  switch (mtype.integerValue()) {
    case 0:
      return QStringLiteral("系统通知");
    case 1:
      return QStringLiteral("排行榜奖励");
    default:
      return QStringLiteral("鲜花消息");
  }
}

QString MessageChuliViewController::bodyText(const Value& message) {
  QString text = SocialViews::textOf(message["msg"]);
  text.replace(QLatin1String("<br>"), QLatin1String(" "));
  // Unlike the one-line row, "<br/>" becomes a line break here, while "<br>" still becomes a
  // blank.
  text.replace(QLatin1String("<br/>"), QLatin1String("\n"));
  return text;
}

// Parsed in strict mode. A relative address or a scheme other than http/https is refused before
// the origin check against the configured api and web hosts.
bool MessageChuliViewController::isServiceAddress(const QString& url) {
  const QUrl target(url, QUrl::StrictMode);
  if (target.isRelative() || !(target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")))
    return false;
  const auto& settings = platform::Settings::current();
  return sameOrigin(target, QUrl(settings.apiHost)) || sameOrigin(target, QUrl(settings.webHost));
}

// Closed when: "aurl" is not text or is empty, it is off the configured origins, "status" is 2, or
// "etime" does not parse. Otherwise open only while the end is at least one second ahead. With
// etime 10:00:00, a now of 09:59:59 gives 1 and is open; a now of 10:00:00 gives 0 and is closed.
bool MessageChuliViewController::claimIsOpen(const Value& message, const QDateTime& now) {
  const QString aurl = message["aurl"].isText() ? message["aurl"].text() : QString();
  if (aurl.isEmpty()) return false;
  // The claim carries the student's token: an address of any other host is
  // never requested, and the block shows as a spent one.
  if (!isServiceAddress(aurl)) {
    platform::log(QStringLiteral("claim address refused: not one of the configured services"));
    return false;
  }
  if (message["status"].integerValue() == 2) return false;
  const QDateTime end = SocialViews::mailMoment(SocialViews::textOf(message["etime"]));
  if (!end.isValid()) return false;
  return end.toSecsSinceEpoch() - now.toSecsSinceEpoch() >= 1;
}

void MessageChuliViewController::viewDidLoad() {
  setTitleString(titleForType(dict_["mtype"]));
  BaseViewController::viewDidLoad();
  std::weak_ptr<MessageChuliViewController> weakSelf = weakSelfAs<MessageChuliViewController>();
  leftButton()->setHidden(false);
  leftButton()->onTouchUpInside([weakSelf] {
    auto self = weakSelf.lock();
    if (self && self->navigationController()) self->navigationController()->popViewControllerAnimated(true);
  });

  const qreal w = ui::screenWidth();
  timeLab_ = KMlabel::initWithFrame(QRectF(d(50), d(190), d(400), d(50)), ui::rgb(110, 180, 182), d(36), true, false,
                                    false, 0, SocialViews::mailTime(SocialViews::textOf(dict_["mtime"])));
  timeLab_->setColor(ui::rgb(10, 66, 62));
  timeLab_->setFontFloat(2);
  view()->addSubview(timeLab_);

  const QString body = bodyText(dict_);
  bodyLab_ = ui::Label::create(
      QRectF(d(50), timeLab_->bottom(), w - d(100), body.contains(QLatin1Char('\n')) ? d(270) : d(200)));
  bodyLab_->setText(body);
  bodyLab_->setTextColor(Qt::white);
  bodyLab_->setFont(ui::Font::system(d(32)));
  bodyLab_->setNumberOfLines(0);
  view()->addSubview(bodyLab_);

  if (dict_["aname"].isText() && !dict_["aname"].text().isEmpty()) initClaimBlock();
}

void MessageChuliViewController::initClaimBlock() {
  const qreal w = ui::screenWidth();
  coin_ = ui::ImageView::create(QRectF((w - d(361)) / 2, bodyLab_->bottom() + 10, d(361), d(358)));
  view()->addSubview(coin_);

  lingquBt_ = ui::Button::create(QRectF((w - d(379)) / 2, coin_->bottom() + 30, d(379), d(107)));
  lingquBt_->setBackgroundImageNamed(QStringLiteral("ling"), ui::ControlState::Normal);
  lingquBt_->setBackgroundImageNamed(QStringLiteral("ling_c"), ui::ControlState::Highlighted);
  std::weak_ptr<MessageChuliViewController> weakSelf = weakSelfAs<MessageChuliViewController>();
  lingquBt_->onTouchUpInside([weakSelf] {
    if (auto self = weakSelf.lock()) self->lingquAction();
  });
  view()->addSubview(lingquBt_);

  // Two captions share one frame, one brown-outlined and one grey; setActive keeps exactly one of
  // them visible.
  const QString caption = dict_["aname"].text();
  const QRectF captionFrame(0, 0, lingquBt_->diy_width(), lingquBt_->diy_height());
  lingquLabel_ = KMlabel::initWithFrame(captionFrame, Qt::white, d(36), true, false, false, 1, caption);
  lingquLabel_->setColor(ui::palette::brown());
  lingquLabel_->setFontFloat(2);
  lingquBt_->addSubview(lingquLabel_);
  lingquLabel_gray_ = KMlabel::initWithFrame(captionFrame, Qt::white, d(36), true, false, false, 1, caption);
  lingquLabel_gray_->setColor(ui::rgb(91, 91, 91));
  lingquLabel_gray_->setFontFloat(2);
  lingquBt_->addSubview(lingquLabel_gray_);

  // The time is read once here. lingquAction checks active_ and the address again, but not
  // "etime".
  setActive(claimIsOpen(dict_, nowMoment()));
}

void MessageChuliViewController::setActive(bool active) {
  active_ = active;
  // Without a claim block there is no button; only active_ is stored.
  if (!lingquBt_) return;
  lingquBt_->setUserInteractionEnabled(active);
  lingquBt_->setBackgroundImageNamed(active ? QStringLiteral("ling") : QStringLiteral("linghui"),
                                     ui::ControlState::Normal);
  lingquBt_->setBackgroundImageNamed(active ? QStringLiteral("ling_c") : QStringLiteral("linghui"),
                                     ui::ControlState::Highlighted);
  coin_->setImageNamed(active ? QStringLiteral("jinbi_icon") : QStringLiteral("jinbi_icon_gray"));
  lingquLabel_->setHidden(!active);
  lingquLabel_gray_->setHidden(active);
}

// ---- Claim ----

void MessageChuliViewController::lingquAction() {
  if (!active_ || claiming_) return;
  const QString aurl = dict_["aurl"].isText() ? dict_["aurl"].text() : QString();
  // The address is checked again right before the request is sent to it.
  if (!isServiceAddress(aurl)) return;
  claiming_ = true;
  // No second claim while this one runs.
  lingquBt_->setUserInteractionEnabled(false);
  // Only the path is logged, not the host or the query.
  platform::log(QStringLiteral("claim: %1").arg(QUrl(aurl).path()));
  std::weak_ptr<MessageChuliViewController> weakSelf = weakSelfAs<MessageChuliViewController>();
  ServerClient::manager()->get(
      aurl,
      [weakSelf](const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->claimAnswered(response);
      },
      [weakSelf](const net::HttpError& error, const net::HttpResponse& response) {
        if (auto self = weakSelf.lock()) self->claimFailed(error, response);
      },
      lifetime());
}

void MessageChuliViewController::claimAnswered(const net::HttpResponse& response) {
  claiming_ = false;
  const Value reply = Alert::getDict(response.bodyText());
  if (ServiceReply::succeeded(reply)) {
    // Greys the block for good, then plays the overlay with the reply's "detail" as the credited
    // amount.
    setActive(false);
    lingquAnimation(SocialViews::textOf(reply["detail"]));
    return;
  }
  // Re-applies the unchanged state. This turns interaction back on, after lingquAction switched it
  // off for the duration of the request.
  setActive(active_);
  const QString detail = SocialViews::textOf(reply["detail"]);
  Alert::showHintMessageView(*this, detail.isEmpty() ? QStringLiteral("领取失败，请稍后再试") : detail);
}

void MessageChuliViewController::claimFailed(const net::HttpError& error, const net::HttpResponse& response) {
  claiming_ = false;
  setActive(active_);
  ServiceRequest::logFailure(QStringLiteral("claim"), error, response);
  // A forbidden answer goes to re-login with no hint. Other failures show the body's "detail" only
  // when it is non-empty, and otherwise stay silent.
  if (ServiceRequest::isForbidden(error)) {
    Alert::reLogin(*this);
    return;
  }
  const Value body = Alert::getDict(response.bodyText());
  const QString detail = SocialViews::textOf(body["detail"]);
  if (!detail.isEmpty()) Alert::showHintMessageView(*this, detail);
}

// ---- Coin animation ----

void MessageChuliViewController::lingquAnimation(const QString& credited) {
  // Removes any earlier overlay so only one exists; its pending closures then see a different
  // blackView_ and stop.
  if (blackView_) clearBlackView();
  const qreal w = ui::screenWidth();
  const qreal h = ui::screenHeight();
  blackView_ = ui::View::create(QRectF(0, 0, w, h));
  blackView_->setBackgroundColor(ui::black(0.9));
  view()->addSubview(blackView_);
  // Taps cannot dismiss the overlay until the amount has slid in.
  overlayTappable_ = false;

  rays_.clear();
  // Six rays share one frame. Three 0.1 s steps turn them in pairs by ±0.33, ±0.7 and ±1.0
  // radians, so the slide-in starts after about 0.3 s.
  for (int i = 0; i < 6; ++i) {
    auto ray = ui::ImageView::create(QRectF((w - d(184.5)) / 2 + 15, (h - d(451.8)) / 2, d(184.5), d(451.8)));
    ray->setImageNamed(QStringLiteral("guang"));
    // Each ray turns about the point at half its width and 90 % of its height.
    ray->setAnchorPoint(QPointF(0.5, 0.9));
    blackView_->addSubview(ray);
    rays_.push_back(ray);
  }
  auto coin = ui::ImageView::create(QRectF((w - d(414)) / 2, d(450), d(414), d(389.7)));
  coin->setImageNamed(QStringLiteral("result_jinbi"));
  auto heading = ui::ImageView::create(QRectF((w - d(198)) / 2, coin->top() - d(50), d(198), d(128)));
  heading->setImageNamed(QStringLiteral("result_huode"));
  blackView_->addSubview(heading);
  blackView_->addSubview(coin);

  std::weak_ptr<MessageChuliViewController> weakSelf = weakSelfAs<MessageChuliViewController>();
  std::weak_ptr<ui::View> weakOverlay = blackView_;
  blackView_->addGestureRecognizer(ui::TapGestureRecognizer::create([weakSelf, weakOverlay] {
    auto self = weakSelf.lock();
    auto overlay = weakOverlay.lock();
    if (self && overlay && self->blackView_ == overlay && self->overlayTappable_) self->clearBlackView();
  }));

  auto turn = [](const std::shared_ptr<ui::ImageView>& ray, qreal radians) {
    QTransform t = ray->transform();
    t.rotateRadians(radians);
    ray->setTransform(t);
  };
  // The closures index rays 0 to 5, which relies on the six made above. They hold this copy, so
  // clearing rays_ does not free the rays while a step is running.
  auto rays = rays_;
  const qreal labelY = coin->bottom() + d(40);
  auto slideIn = [weakSelf, weakOverlay, credited, labelY] {
    auto self = weakSelf.lock();
    auto overlay = weakOverlay.lock();
    if (!self || !overlay || self->blackView_ != overlay) return;
    // Starts off-screen at x −d(500) and slides to d(95) in 0.5 s; the amount follows at the
    // word's right edge.
    auto word = KMlabel::initWithFrame(QRectF(-d(500), labelY, d(300), d(64)), Qt::white, d(62), true, false, false, 2,
                                       QStringLiteral("金币"));
    word->setColor(ui::rgb(167, 90, 0));
    word->setFontFloat(2);
    overlay->addSubview(word);
    auto amount = KMlabel::initWithFrame(QRectF(word->right(), labelY, d(250), d(64)), ui::rgb(255, 162, 0), d(20),
                                         true, false, false, 0, QStringLiteral("+%1").arg(credited));
    amount->setColor(Qt::white);
    amount->setFontFloat(2);
    overlay->addSubview(amount);
    self->amountLab_ = amount;
    amount->setFont(ui::Font::house(d(62)));
    ui::animate(
        0.5,
        [word, amount] {
          word->setDiy_x(d(95));
          amount->setFrame(QRectF(word->right(), word->top(), d(200), d(64)));
        },
        [weakSelf, weakOverlay, amount](bool) {
          auto self = weakSelf.lock();
          auto overlay = weakOverlay.lock();
          if (!self || !overlay || self->blackView_ != overlay) return;
          // Once the slide ends, the overlay becomes tappable and the amount pulses: scaled to 1.3
          // over 0.3 s, then back to 1.04.
          self->overlayTappable_ = true;
          ui::animate(
              0.3, [amount] { amount->setTransform(QTransform::fromScale(1.3, 1.3)); },
              [amount](bool) { ui::animate(0.3, [amount] { amount->setTransform(QTransform::fromScale(1.04, 1.04)); }); });
        });
  };
  ui::animate(
      0.1,
      [rays, turn] {
        turn(rays[0], 0.33);
        turn(rays[1], -0.33);
      },
      [rays, turn, slideIn](bool) {
        ui::animate(
            0.1,
            [rays, turn] {
              turn(rays[2], 0.7);
              turn(rays[3], -0.7);
            },
            [rays, turn, slideIn](bool) {
              ui::animate(
                  0.1,
                  [rays, turn] {
                    turn(rays[4], 1.0);
                    turn(rays[5], -1.0);
                  },
                  [slideIn](bool) { slideIn(); });
            });
      });
}

// Resets every piece of overlay state. Any animation step still pending then finds blackView_ null
// or different and does nothing.
void MessageChuliViewController::clearBlackView() {
  if (!blackView_) return;
  blackView_->removeFromSuperview();
  blackView_.reset();
  rays_.clear();
  amountLab_.reset();
  overlayTappable_ = false;
}
