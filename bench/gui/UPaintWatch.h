// Waits, with the event loop running, until a widget has been painted since it was told to
// expect a paint.
#pragma once

#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>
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
  // True once a paint that counts has happened; false after the time bound. The event loop
  // sleeps between events, as the program's own does, instead of turning without end beside
  // the work's threads.
  bool AwaitPaint(int boundMs = 60000) {
    if (Painted) return true;
    QEventLoop loop;
    QTimer::singleShot(boundMs, &loop, &QEventLoop::quit);
    Waiting = &loop;
    loop.exec();
    Waiting = nullptr;
    return Painted;
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !Painted && (!Ready || Ready())) {
      Painted = true;
      // After this paint, so that it is done when the waiting ends.
      if (Waiting) QMetaObject::invokeMethod(Waiting, &QEventLoop::quit, Qt::QueuedConnection);
    }
    return false;
  }

 private:
  bool Painted = false;
  std::function<bool()> Ready;
  QEventLoop* Waiting = nullptr;
};
