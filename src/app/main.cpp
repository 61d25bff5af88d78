// The application's entry point.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv) {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  QApplication app(argc, argv);
  QWidget window;
  window.resize(375, 667);
  window.show();
  return app.exec();
}
