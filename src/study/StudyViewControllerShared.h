#pragma once
// File-local helpers shared by the parts of StudyViewController's definition
// (StudyViewController*.cpp); no other file includes this.

#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/core/Value.h"
#include "platform/net/HttpClient.h"
#include "platform/ui/Label.h"
#include "session/ServiceRequest.h"
#include "shell/Alert.h"

#include <algorithm>

using platform::Value;

namespace {

// The service addresses and the "forbidden" test are ServiceRequest's.
inline QString apiBase() { return ServiceRequest::api(); }
inline platform::UserDefaults& store() { return platform::UserDefaults::standard(); }
inline void log(const QString& text) { platform::log(text); }

inline bool isForbidden(const net::HttpError& error) { return ServiceRequest::isForbidden(error); }

const QString kNetworkFailure = QStringLiteral("网络不给力，请稍后再试");
const QString kZoneSuffix = QStringLiteral("                 点击换区");  // 17 spaces, then the words

// Shows a zone caption (the zone's name, then kZoneSuffix). A long name
// would push "点击换区" out of the button: the gap before the words gives
// way first (to two spaces), then the name, ending in "…", so that the words
// to tap stay whole, clear of the arrows drawn at the button's right end.
inline void showZoneCaption(ui::Label& label, const QString& caption) {
  if (!caption.endsWith(kZoneSuffix)) {
    label.setText(caption);
    return;
  }
  // The words end where they end after a short name (the button's picture
  // leaves that room for them).
  label.setText(QStringLiteral("一区") + kZoneSuffix);
  const qreal room = label.sizeThatFits(QSizeF(1e6, 1e6)).width();
  label.setText(caption);
  const auto fits = [&label, room] { return label.sizeThatFits(QSizeF(1e6, 1e6)).width() <= room; };
  QString name = caption.left(caption.size() - kZoneSuffix.size());
  const QString words = kZoneSuffix.trimmed();
  for (int gap = int(kZoneSuffix.size() - words.size()) - 1; gap >= 2 && !fits(); --gap)
    label.setText(name + QString(gap, QLatin1Char(' ')) + words);
  while (name.size() > 1 && !fits()) {
    name.chop(1);
    label.setText(name + QStringLiteral("…") + QStringLiteral("  ") + words);
  }
}

// The message of a refusal or failure body ("msg"), or `fallback`.
inline QString messageOf(const Value& body, const QString& fallback) {
  return ServiceRequest::messageOr(body["msg"], fallback);
}

// A failure the student is told of: the body's "detail" and "msg" go to the
// log; a refused session signs in again (at once: the re-login reads the
// failing request), anything else shows the body's "msg" or the network hint.
inline void reLoginOrHint(ui::ViewController& screen, const net::HttpError& error, const Value& body) {
  log(body["detail"].text());
  log(body["msg"].text());
  if (isForbidden(error)) {
    Alert::reLogin(screen);
    return;
  }
  Alert::showHintMessageView(screen, messageOf(body, kNetworkFailure));
}

inline QString bodyForLog(const net::HttpError& error, const net::HttpResponse& response) {
  const Value body = Alert::getDict(response.bodyText());
  return body.isNothing() ? error.text : QString::fromUtf8(body.toJson());
}

// The header's figures are sized to fit within a box, keeping their origin.
inline void fitLabel(ui::Label& label, qreal maxWidth) {
  const QSizeF fit = label.sizeThatFits(QSizeF(maxWidth, 9999));
  label.setFrame(QRectF(label.frame().topLeft(), QSizeF(std::min(fit.width(), maxWidth), fit.height())));
}

}  // namespace
