#pragma once
// The picture of a share record: downloaded from its address without holding
// the screen (through the image loader, so it is cached like every other
// remote picture), or the application's own share picture when the answer
// names none.
#include "platform/core/Value.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class SharePicture {
 public:
  // The image resource shared when an answer carries no picture address.
  static constexpr const char* kFallbackImageName = "kemora_icon_test";

  // The picture address an answer's value names: a non-empty text of an
  // http or https address. Anything else (absent, null, a number, another
  // scheme such as a local file) names none and gives an empty text.
  static QString addressOf(const platform::Value& value);
  // True when `value` is present as a text that is not empty, whatever it
  // points at (such a value never falls back on the application's picture).
  static bool isGiven(const platform::Value& value);

  // The application's share picture (the image resource's pixels).
  static QImage fallback();

  // Fetches the picture at `address`; `done` gets it later on the main loop
  // (a null image when the download fails or the address is not usable), and
  // never runs once `owner` is gone.
  static void download(const QString& address, std::function<void(const QImage&)> done,
                       std::weak_ptr<const void> owner);
};
