// The bare Qt Widgets program that bench_startup measures the application
// against: one window of the phone screen's size (375 x 667) with a label,
// started, reported and measured the same way.
#include "app/FirstFrameProbe.h"
#include "app/StallProbe.h"

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  app::FirstFrameProbe::installIfAsked();
  app::StallProbe::installIfAsked();
  QWidget window;
  window.setFixedSize(375, 667);
  auto* layout = new QVBoxLayout(&window);
  layout->addWidget(new QLabel(QStringLiteral("Hello"), &window), 0, Qt::AlignCenter);
  window.show();
  return app.exec();
}
