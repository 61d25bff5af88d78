#pragma once
// Stamina (体力) as the stamina page tells the student: the maximum is 10 at
// level 1 and level + 10 from level 2 on; every level gained gives 10; below
// the maximum one point comes back every full 10 minutes, never past the
// maximum; a set of questions costs 10. Rewards pay it whole, so it may stand
// above the maximum; it never goes below 0. (The two daily gifts the page
// also tells of are left out: no screen claims them.)
#include <QtGlobal>
#include <optional>

namespace standin::stamina {

constexpr int kPerLevelGained = 10;
constexpr int kSessionCost = 10;
constexpr qint64 kRecoveryMs = 10 * 60 * 1000;

int maximumFor(int level);

// Stamina as stored: the figure and, while it is below the maximum, the
// moment from which its next point is counted. None at or above the maximum.
struct Stored {
  int hp = 0;
  std::optional<qint64> sinceMs;
  bool operator==(const Stored&) const = default;
};

// `s` as it stands at `nowMs` under `maximum`: a point for each full
// kRecoveryMs since its moment, up to the maximum; the moment moves on by the
// points given, so that the part of a period already waited is kept.
Stored recovered(const Stored& s, int maximum, qint64 nowMs);

// `s` (stored under `oldMaximum`) changed by `delta` at `nowMs`, after which
// the maximum is `newMaximum` (a level gained raises it). What has come back
// by then is counted first. A figure left below the maximum goes on counting
// from the moment it had if it was already below; otherwise its recovery
// starts now, when it falls below.
Stored changed(const Stored& s, int oldMaximum, int newMaximum, int delta, qint64 nowMs);

}  // namespace standin::stamina
