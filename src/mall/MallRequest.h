#pragma once
// What the mall's screens share about their requests beyond ServiceRequest
// (the addresses, the GETs built by hand with the session token alone,
// sending, parsing, the "forbidden" test, the failure log and message
// fields): the red envelopes' share details and the mall's own messages.
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/ViewController.h"
#include "session/ServiceRequest.h"

#include <QString>
#include <functional>
#include <memory>

class ShareRecord;

class MallRequest : public ServiceRequest {
 public:
  // Asks the web service for the red envelopes' share details of exchange
  // `exid` (empty record first: the share entries wait for the answer) and
  // fills `record` with the answer. `answered` runs once the answer or a
  // failure is in, unless `owner` is gone; a refused session signs in again.
  // An answer that names no page to share (no "shareLink") cannot be shared:
  // `unshareable` runs (the page closes its share panel) and the student is
  // told why.
  static void fetchRedEnvelopeShare(ui::ViewController& owner, const QString& exid,
                                    const std::shared_ptr<ShareRecord>& record, std::function<void()> answered,
                                    std::function<void()> unshareable);
  // What the student is told then.
  static QString noShareLinkMessage() { return QStringLiteral("没有拿到这个红包的分享链接，暂时不能分享"); }

  // Shown when a money-moving request failed without a message of its own.
  static QString fallbackFailureMessage() { return QStringLiteral("网络不给力，请稍后再试"); }
};
