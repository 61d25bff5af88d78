#include "platform/ui/RootViewController.h"

#include "platform/ui/ControllerTransitions.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QObject>
#include <map>

namespace ui {

namespace {
std::shared_ptr<ViewController> topOfChain(std::shared_ptr<ViewController> c) {
  while (c && c->presentedViewController()) c = c->presentedViewController();
  return c;
}

std::map<const Window*, std::shared_ptr<ViewController>>& roots() {
  static auto* map = new std::map<const Window*, std::shared_ptr<ViewController>>();
  return *map;
}
}  // namespace

void setRootViewController(Window& window, const std::shared_ptr<ViewController>& controller) {
  auto& map = roots();
  auto it = map.find(&window);
  std::shared_ptr<ViewController> old = it == map.end() ? nullptr : it->second;
  if (old == controller) return;
  if (it == map.end()) {
    // The controller goes with the window. It is not told that it disappears:
    // a window goes away only when the program ends, when screens must not
    // start anything new.
    QObject::connect(&window, &QObject::destroyed, [w = &window] {
      auto& m = roots();
      auto found = m.find(w);
      if (found == m.end()) return;
      auto keep = found->second;
      m.erase(found);
    });
  }
  map[&window] = controller;
  AppearanceQueue::shared().flush();
  // What comes on screen is the top of the new root's presentations (a root
  // may have presented something before it got its window).
  auto shown = controller;
  std::vector<AppearanceQueue::Step> steps;
  if (old) steps.push_back(transitions::begin(topOfChain(old), false, false));
  if (controller) {
    auto view = controller->view();
    view->setFrame(QRectF(QPointF(0, 0), window.view()->size()));
    window.setRootView(view);
    for (auto p = controller->presentedViewController(); p; p = p->presentedViewController()) {
      auto pv = p->view();
      if (pv->superview() != window.view()) window.view()->addSubview(pv);
      shown = p;
    }
    steps.push_back(transitions::begin(shown, true, false));
  }
  if (old) {
    steps.push_back(transitions::call([old, controller] {
      if (auto v = old->viewIfLoaded(); v && (!controller || v != controller->viewIfLoaded())) v->removeFromSuperview();
      for (auto p = old->presentedViewController(); p; p = p->presentedViewController())
        if (auto pv = p->viewIfLoaded()) pv->removeFromSuperview();
    }));
    steps.push_back(transitions::end(topOfChain(old)));
  }
  if (shown) steps.push_back(transitions::end(shown));
  AppearanceQueue::shared().runNow(std::move(steps));
}

std::shared_ptr<ViewController> rootViewController(const Window& window) {
  auto& map = roots();
  auto it = map.find(&window);
  return it == map.end() ? nullptr : it->second;
}

}  // namespace ui
