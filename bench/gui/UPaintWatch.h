// Waits, with the event loop running, until a widget has been painted since it was told to
// expect a paint.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

class TPaintWatch : public QObject {
 public:
  explicit TPaintWatch(QWidget* widget) { widget->installEventFilter(this); }

  // From now on a paint counts, one made while `ready` holds when it is given: a paint before
  // the work's end shows what the widget showed before. Called before the action, since the
  // paint may come in the same turn of the event loop in which the work ends.
  void Expect(std::function<bool()> ready = {}) {
    Painted = false;
    Ready = std::move(ready);
  }
  // True once a paint that counts has happened; false after the time bound.
  bool AwaitPaint(int boundMs = 60000) {
    QElapsedTimer timer;
    timer.start();
    while (!Painted && timer.elapsed() < boundMs)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    return Painted;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && (!Ready || Ready())) Painted = true;
    return false;
  }

 private:
  bool Painted = false;
  std::function<bool()> Ready;
};
