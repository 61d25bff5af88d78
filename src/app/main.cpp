// The application's entry point: the platform's application loop with the
// application delegate, which builds the window and the five-tab shell.
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"

#include <memory>

int main(int argc, char** argv) {
  return ui::Application::main(argc, argv, [] { return std::make_shared<AppDelegate>(); });
}
