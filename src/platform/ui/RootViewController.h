#pragma once
// The window's root view controller: its view becomes the window's root view
// (under every presentation and overlay) and it comes on screen at once.
// Replacing the root makes the old one disappear. The window keeps the
// controller for as long as the window lives (or until replaced).
#include <memory>

namespace ui {

class Window;
class ViewController;

void setRootViewController(Window& window, const std::shared_ptr<ViewController>& controller);
std::shared_ptr<ViewController> rootViewController(const Window& window);

}  // namespace ui
