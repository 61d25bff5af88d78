// Entry point of every test program: a QApplication on the offscreen platform
// (set by CTest's environment), so that views, fonts, images and web views work,
// with Qt's own values in Chinese as in the program.
#include "platform/ui/Application.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
  // Qt's values in Chinese, as the program has them.
  ui::Application::useChineseValues();
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
