#pragma once
// The program's web engine (QtWebEngine) lives in a module of its own,
// libkemora_webengine, loaded when the first web view that uses it is made:
// Chromium's libraries (some fifty, with Qt Quick) and its start-up cost
// nothing to a program that shows no page, and the program starts and idles
// as light as a plain Qt program.
//
// Nothing in the program creates an OpenGL context for it: pages are drawn
// in software (QT_QUICK_BACKEND=software, set before the first page), which
// renders the same on machines with and without a graphics card, so
// Qt::AA_ShareOpenGLContexts is not set either.
#include "platform/ui/WebEngine.h"

#include <QString>
#include <memory>

namespace ui {

// A new Qt engine for a web view. When the module cannot be loaded (a broken
// installation) the engine fails every load, and the reason is logged once.
// While a window awaits its first frame (Window::afterFirstFrame) nothing is
// loaded or started: the engine returned keeps what the view asks of it
// until that frame is on the screen, then the module loads on a turn of its
// own and each such view's real engine is made, on a turn of its own, and
// asked the same. A page thus never holds up the first frame.
std::unique_ptr<WebEngine> makeQtWebEngine(WebEngineHost& host);

// Where the module was looked for and why it did not load (empty once loaded
// or before the first try): for tests and the log.
QString webEngineModuleError();

}  // namespace ui
