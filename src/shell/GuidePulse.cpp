/*
 * Runs one two-step scale animation on a ring; the second step starts from the first step's
 * completion.
 */
#include "shell/GuidePulse.h"

#include "platform/ui/Animation.h"

#include <QTransform>

void GuidePulse::beat(const std::shared_ptr<ui::ImageView>& ring) {
  if (!ring) return;
  // Weak captures keep the animations from holding the ring alive.
  std::weak_ptr<ui::ImageView> weakRing = ring;
  ui::animate(
      0.5,
      [weakRing] {
        if (auto r = weakRing.lock()) r->setTransform(QTransform::fromScale(0.85, 0.85));
      },
      [weakRing](bool) {
        ui::animate(0.5, [weakRing] {
          if (auto r = weakRing.lock()) r->setTransform(QTransform::fromScale(0.97, 0.97));
        });
      });
}
