// The Route commands' jobs on a pool of threads, their results handed back through the
// window's event queue.
#include "gui/UPaneWork.h"

#include <algorithm>
#include <exception>

#include "core/text/UConst.h"
#include "core/text/ULineEnds.h"

TPaneContent PaneContentOf(std::string bytes, TRouteOrigins origins) {
  // A routing is made in room reserved for the largest one, and a filter leaves its lines in
  // the room of those it read: the text kept beside the pane holds no more than it needs.
  if (bytes.capacity() - bytes.size() > bytes.size() / 4 + 4096) bytes.shrink_to_fit();
  TPaneContent content;
  content.Encoding = EncodingOf(bytes);
  content.Starts = LineStartsOf(bytes);
  content.Starts.shrink_to_fit();
  content.Lines = static_cast<int>(content.Starts.size());
  // The limit's line ends a routing (and stays at the end through the filters).
  const std::string_view tail =
      std::string_view(bytes).substr(bytes.size() - std::min<size_t>(bytes.size(), 256));
  const size_t mark = tail.rfind(Const::RouteTooLarge);
  content.Cut =
      mark != std::string_view::npos &&
      tail.find_first_not_of(" \r\n", mark + Const::RouteTooLarge.size()) == std::string_view::npos;
  content.Bytes = std::move(bytes);
  content.Origins = std::move(origins);
  return content;
}

TPaneWork::TPaneWork(QObject* parent) : QObject(parent) {
  // A cancelled job may still be ending (a filter does not look at the flag) while the next
  // one starts.
  Threads.setMaxThreadCount(4);
}

TPaneWork::~TPaneWork() {
  Cancel();
  ReleaseJobs();
  WaitForThreads();
}

void TPaneWork::Start(TJob job, TDone done) {
  Cancel();
  auto run = std::make_shared<TRun>();
  Current = run;
  Done = std::move(done);
  Threads.start([this, run, job = std::move(job)]() mutable {
    PassGate(*run);
    auto content = std::make_shared<std::optional<TPaneContent>>();
    try {
      *content = job(run->Cancel);
    } catch (const std::exception&) {  // no memory for it: the pane stays as it was
      content->reset();
    }
    job = nullptr;  // what it shared with the window is the window's alone from now on
    // This object lives until every thread has ended, so the call reaches it or is dropped
    // with it.
    QMetaObject::invokeMethod(
        this, [this, run, content] { Finish(run, std::move(*content)); }, Qt::QueuedConnection);
  });
}

void TPaneWork::Cancel() {
  if (Current) {
    Current->Cancel = true;
    const std::lock_guard lock(GateLock);
    GateOpened.notify_all();  // a cancelled job does not wait at the gate
  }
  Current.reset();
  Done = nullptr;
}

void TPaneWork::HoldJobs() {
  const std::lock_guard lock(GateLock);
  GateHeld = true;
}

void TPaneWork::ReleaseJobs() {
  const std::lock_guard lock(GateLock);
  GateHeld = false;
  GateOpened.notify_all();
}

void TPaneWork::PassGate(const TRun& run) {
  std::unique_lock lock(GateLock);
  GateOpened.wait(lock, [this, &run] { return !GateHeld || run.Cancel; });
}

void TPaneWork::WaitForThreads() { Threads.waitForDone(); }

void TPaneWork::Finish(const std::shared_ptr<TRun>& run, std::optional<TPaneContent> content) {
  if (run != Current) return;  // cancelled, or replaced by a later job
  Current.reset();
  TDone done = std::move(Done);
  Done = nullptr;
  if (done) done(std::move(content));
}
