#pragma once
// The pieces of the framed tab-root look that the tab roots build on their
// own views: the framed panel, the title written on its top edge, and the
// notice a panel shows until its content is built. (CommonViewController
// makes the same panel for the roots built on it.)
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "shell/KMlabel.h"
#include <QString>
#include <memory>

class TabRootFrame {
 public:
  // The framed panel, 704 × 1075 on the 750-point design, centred, 65 below
  // the status bar, added to `root`.
  static std::shared_ptr<ui::Button> addPanel(ui::View& root);
  // The outlined brown title on a band of the tab-root colour, across the
  // panel's top edge, added to `root`.
  static std::shared_ptr<KMlabel> addTitle(ui::View& root, const QString& title);
  // The gold notice in the middle of `panel`.
  static std::shared_ptr<ui::Label> addNotice(ui::View& panel, const QString& text);
};
