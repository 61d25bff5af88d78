// The application's entry point: the platform's application loop with the
// application delegate, which builds the window and the five-tab shell.
#include "app/FirstFrameProbe.h"
#include "app/StallProbe.h"
#include "platform/services/HttpIMClient.h"
#include "platform/ui/Application.h"
#include "shell/AppDelegate.h"

#include <memory>

int main(int argc, char** argv) {
  // Chat goes through the messaging service at the address of the setting
  // imHost (the local stand-in by default); tests keep the in-process client.
  services::IMClient::setShared(std::make_shared<services::HttpIMClient>());
  return ui::Application::main(argc, argv, [] {
    // The delegate is made once the Qt application exists.
    app::FirstFrameProbe::installIfAsked();
    app::StallProbe::installIfAsked();
    return std::make_shared<AppDelegate>();
  });
}
