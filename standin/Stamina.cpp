#include "Stamina.h"

#include <algorithm>

namespace standin::stamina {

int maximumFor(int level) { return level < 2 ? 10 : level + 10; }

Stored recovered(const Stored& s, int maximum, qint64 nowMs) {
  if (s.hp >= maximum) return Stored{s.hp, std::nullopt};
  // Below the maximum without a moment (nothing started its count yet), or a
  // clock set back before the moment: nothing has come back.
  if (!s.sinceMs || nowMs <= *s.sinceMs) return s;
  const qint64 points = (nowMs - *s.sinceMs) / kRecoveryMs;
  if (points >= maximum - s.hp) return Stored{maximum, std::nullopt};
  return Stored{s.hp + static_cast<int>(points), *s.sinceMs + points * kRecoveryMs};
}

Stored changed(const Stored& s, int oldMaximum, int newMaximum, int delta, qint64 nowMs) {
  const Stored current = recovered(s, oldMaximum, nowMs);
  Stored out{std::max(0, current.hp + delta), std::nullopt};
  if (out.hp < newMaximum) out.sinceMs = current.sinceMs ? current.sinceMs : nowMs;
  return out;
}

}  // namespace standin::stamina
