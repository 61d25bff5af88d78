/*
 * Sends the promotions and reminder polls for the tab roots and turns their replies into the
 * rewards and discovery red dots. Both replies go through setDot, which reaches the tab controller
 * through current() and does nothing when none is registered. The reminder reply also stores itip,
 * which the discovery rule later reads back through storedItipCount, so the dot depends on the
 * latest reminder that arrived before the promotions reply.
 */
#include "shell/TabRootPolls.h"

#include "platform/core/Log.h"
#include "platform/net/HttpClient.h"
#include "session/ServerClient.h"
#include "session/ServiceRequest.h"
#include "session/ToolUtils.h"
#include "session/UserInfo.h"
#include "shell/Alert.h"
#include "shell/KMTabBarController.h"

namespace {

// The tab numbers setNoForRed takes: the tab's index plus one.
constexpr long long kRewardsDot = KMTabBarController::Rewards + 1;
// With Rewards = 1 and Discovery = 3 these are 2 and 4; the negated values clear the same dots.
constexpr long long kDiscoveryDot = KMTabBarController::Discovery + 1;

void setDot(long long n) {
  if (auto tabs = KMTabBarController::current()) tabs->setNoForRed(n);
}

}  // namespace

// Numbers are taken directly; text is trimmed and parsed, so " 3 " gives 3 and "abc" gives 0;
// every other kind counts 0.
long long TabRootPolls::itipCount(const platform::Value& itip) {
  if (itip.isNumber()) return itip.integerValue();
  if (!itip.isText()) return 0;
  bool ok = false;
  const long long n = itip.text().trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

long long TabRootPolls::storedItipCount() { return itipCount(UserInfo::shareUserInfo().itip()); }

bool TabRootPolls::rewardsDotShows(const platform::Value& reminder) {
  // Either count alone is enough: jobRewards 0 with messageBonus 2 lights the dot.
  return reminder["jobRewards"].integerValue() > 0 || reminder["messageBonus"].integerValue() > 0;
}

bool TabRootPolls::discoveryDotShows(const platform::Value& promotions, long long itip) {
  // The dot hides only when both are zero: sign_enabled 0 with itip 0 hides it, while sign_enabled
  // 0 with itip 3 lights it.
  return !(promotions["sign_enabled"].integerValue() == 0 && itip == 0);
}

void TabRootPolls::getTaskRedPointJsonData(ui::ViewController& screen) {
  const QString url = ServiceRequest::remindUrl();
  platform::log(QStringLiteral("URL:%1").arg(url));
  ServerClient::manager()->get(
      url,
      [](const net::HttpResponse& response) {
        const platform::Value reply = ServiceRequest::object(response);
        platform::log(QStringLiteral("获取到的数据为：%1").arg(QString::fromUtf8(reply.toJson())));
        // The count is kept as its decimal text; a reply without one clears it.
        ServiceRequest::keepItip(reply);
        // The dot is always set one way or the other, so a reply without rewards clears a dot an
        // earlier reply lit.
        setDot(rewardsDotShows(reply) ? kRewardsDot : -kRewardsDot);
      },
      [](const net::HttpError& error, const net::HttpResponse&) {
        platform::log(QStringLiteral("Error: %1").arg(error.text));
      },
      screen.lifetime());
}

void TabRootPolls::getActiveInfo(ui::ViewController& screen, ActiveHook hook) {
  const QString url = QStringLiteral("%1/active/?version=%2")
                          .arg(ServiceRequest::web(), ToolUtils::getNeiBuAppVersion());
  platform::log(QStringLiteral("url : %1").arg(url));
  // The success handler needs no screen, but the failure handler must not keep the screen alive,
  // so it holds only a weak reference.
  std::weak_ptr<ui::ViewController> weakScreen = screen.weak_from_this();
  ServerClient::manager()->get(
      url,
      [hook](const net::HttpResponse& response) {
        const platform::Value reply = ServiceRequest::object(response);
        platform::log(QStringLiteral("活动数据:%1").arg(QString::fromUtf8(reply.toJson())));
        // The hook runs before the dot rule, so the discovery root sees the reply even when no tab
        // controller is registered.
        if (hook) hook(reply);
        // Reads the stored itip at reply time, not when the request was sent.
        setDot(discoveryDotShows(reply, storedItipCount()) ? kDiscoveryDot : -kDiscoveryDot);
      },
      [weakScreen](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakScreen.lock();
        if (!self) return;
        if (ServiceRequest::isForbidden(error)) Alert::reLogin(*self);
        // The body is logged only when it parses into a value; an empty or unparsable body leaves
        // no log line.
        const platform::Value body = Alert::getDict(response.bodyText());
        if (!body.isNothing())
          platform::log(QStringLiteral("获取到的数据为Error：%1 %2 %3")
                            .arg(QString::fromUtf8(body.toJson()), body["detail"].textOr(QString()),
                                 body["msg"].textOr(QString())));
      },
      screen.lifetime());
}

void TabRootPolls::poll(ui::ViewController& screen, ActiveHook hook) {
  // Signed out, the services refuse both, and a refusal would greet someone
  // who merely signed out with the "signed in elsewhere" notice.
  if (UserInfo::shareUserInfo().token().textOr(QString()).isEmpty()) return;
  // Promotions go first, yet the replies may arrive in either order.
  getActiveInfo(screen, std::move(hook));
  getTaskRedPointJsonData(screen);
}
