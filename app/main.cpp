// Placeholder entry of the editor until the main window is built.
#include <QApplication>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle("Vostrel");
  window.show();
  return app.exec();
}
