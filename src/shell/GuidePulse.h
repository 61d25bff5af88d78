#pragma once
// One beat of a guide's pulsing ring (the tab bar's guides, the rank board's,
// the result screen's): it shrinks to 0.85 in half a second, then grows back
// to 0.97 in the next half. The guides beat it on a repeating timer.
#include "platform/ui/ImageView.h"

#include <memory>

class GuidePulse {
 public:
  // Nothing without a ring; a ring released meanwhile is left alone.
  static void beat(const std::shared_ptr<ui::ImageView>& ring);
};
