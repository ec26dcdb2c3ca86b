// Waits, with the event loop running, until a widget has been painted again.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>

class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(QWidget* widget) { widget->installEventFilter(this); }

  // True once a paint after this call has happened; false after the time bound.
  bool AwaitPaint(int boundMs = 60000) {
    Painted = false;
    QElapsedTimer timer;
    timer.start();
    while (!Painted && timer.elapsed() < boundMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return Painted;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) Painted = true;
    return false;
  }

 private:
  bool Painted = false;
};
