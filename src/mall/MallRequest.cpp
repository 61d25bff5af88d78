/*
 * Posts for a red envelope's share details and routes the answer into a ShareRecord that the
 * caller also holds. The screen is held only weakly, so an answer or failure that arrives after
 * the screen is gone does nothing. Otherwise `answered` runs first, and then either the record is
 * filled or the failure goes to the sign-in path.
 */
#include "mall/MallRequest.h"

#include "platform/core/Log.h"
#include "mall/ShareRecord.h"
#include "session/ServerClient.h"
#include "session/ToolUtils.h"
#include "shell/Alert.h"
#include "shell/RequestFailure.h"

using platform::Value;

void MallRequest::fetchRedEnvelopeShare(ui::ViewController& owner, const QString& exid,
                                        const std::shared_ptr<ShareRecord>& record, std::function<void()> answered,
                                        std::function<void()> unshareable) {
  // The record is cleared before posting, so anything that reads it sees no details from an
  // earlier exchange while this answer is pending.
  record->clear();
  const QString url = QStringLiteral("%1/redenvelopes/?exid=%2").arg(web(QString()), ToolUtils::encodingUTF8(exid));
  platform::log(url);
  // The reference is weak so the callbacks do not keep the screen alive; each one locks it and
  // returns early once it is released.
  std::weak_ptr<ui::ViewController> weakOwner = owner.weak_from_this();
  ServerClient::manager()->post(
      url, Value(),
      [weakOwner, record, answered, unshareable](const net::HttpResponse& response) {
        auto self = weakOwner.lock();
        if (!self) return;
        // This runs before parsing, so the caller's waiting state ends even when the answer cannot
        // be used.
        if (answered) answered();
        const Value answer = parse(response);
        platform::log(QStringLiteral("分享红包数据为：%1").arg(QString::fromUtf8(answer.toJson())));
        record->fill(answer, {}, self->lifetime());
        if (!record->lacksLink()) return;
        // Without a page to point to there is nothing to share: rather than
        // leave the entries waiting, the panel goes and the student learns why.
        if (unshareable) unshareable();
        Alert::showHintMessageView(*self, noShareLinkMessage());
      },
      [weakOwner, answered](const net::HttpError& error, const net::HttpResponse& response) {
        auto self = weakOwner.lock();
        if (!self) return;
        if (answered) answered();
        RequestFailure::logThenReLogin(*self, QStringLiteral("/redenvelopes/"), error, response);
      },
      owner.lifetime());
}
