// The Route commands' work on threads of their own: the routing and the filters run there,
// and the window's thread only fills the pane with what they made, so that it keeps answering.
#pragma once

#include <QObject>
#include <QString>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/route/URouteCfg.h"
#include "gui/UQtText.h"

// Whether a line of the routing pane that heads a file opens the file it names: in a routing
// it does; in other texts (Check Syntax's complaints) no line does.
enum class TPaneHeaders { Open, None };

// Everything the routing pane shows of a text and keeps beside it, made away from the window's
// thread: finding the encoding and where the lines start is a pass over every byte. The pane
// paints from the bytes and the line starts; nothing is converted for it beforehand.
struct TPaneContent {
  std::string Bytes;  // as the core sees it (CR LF)
  TTextEncoding Encoding = TTextEncoding::Utf8;
  std::vector<uint32_t> Starts{0};  // where each line begins (LineStartsOf)
  int Lines = 1;
  TRouteOrigins Origins;  // where each line came from
  TPaneHeaders Headers = TPaneHeaders::None;
  bool Cut = false;  // the routing stopped at a size limit: its last line says so
};
TPaneContent PaneContentOf(std::string bytes, TRouteOrigins origins);

class TPaneWork : public QObject {
  Q_OBJECT
 public:
  // A job makes the pane's next content; it looks at the flag now and then and may stop early
  // once it is set (what it returns then is thrown away).
  using TJob = std::function<TPaneContent(const std::atomic<bool>& cancel)>;
  // Runs on the window's thread with the job's content, or nothing when the job failed (no
  // memory for it). A cancelled job calls nothing.
  using TDone = std::function<void(std::optional<TPaneContent>)>;

  explicit TPaneWork(QObject* parent = nullptr);
  // Cancels the job and waits until every thread has ended.
  ~TPaneWork() override;

  // Runs a job; one still running is cancelled first.
  void Start(TJob job, TDone done);
  // The running job ends as soon as it looks at its flag; its result is thrown away.
  void Cancel();
  bool Busy() const { return Current != nullptr; }
  // Waits for the threads of cancelled jobs as well (before the program ends).
  void WaitForThreads();

  // The gate before every job: while it is held, a job that has started waits there until
  // the gate is let go or the job is cancelled, so that tests see work in progress for as
  // long as they need it.
  void HoldJobs();
  void ReleaseJobs();

 private:
  struct TRun {
    std::atomic<bool> Cancel{false};
  };
  void PassGate(const TRun& run);
  void Finish(const std::shared_ptr<TRun>& run, std::optional<TPaneContent> content);

  std::shared_ptr<TRun> Current;
  TDone Done;
  std::mutex GateLock;
  std::condition_variable GateOpened;
  bool GateHeld = false;
  QThreadPool Threads;
};
