// The threads that read pieces of a text: how many to start, how to start them, and what they
// share.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// The processors this process may run on: where the system tells, those it is allowed (a
// container or "taskset" may allow fewer than the machine has).
size_t ProcessorsToUse();

// How many threads code a text's lines, in pieces of a size: one for a text of one piece,
// else one a piece up to the threads wanted, or without a wish (0) up to the processors there
// are (at most eight: the walk after them is the rest of the work).
size_t ThreadsFor(size_t size, size_t piece, size_t wanted = 0);

// Up to count threads in workers, each running work(k) for its number k = 1, 2...; fewer when
// the system gives no more, and the caller's thread does the rest.
template <typename Work>
void LaunchThreads(std::vector<std::thread>& workers, size_t count, const Work& work) {
  try {
    while (workers.size() < count) workers.emplace_back(work, workers.size() + 1);
  } catch (const std::exception&) {
  }
}

// Threads that read pieces of a text, and what they share: the lock, the signal that more
// pieces came or that no more will come, the failure.
struct TPieceThreads {
  std::mutex Mutex;
  std::condition_variable Wake;
  bool Complete = false;  // no more pieces will come
  bool Dropped = false;   // the pieces are of no use
  std::vector<std::thread> Workers;
  std::exception_ptr Failure;

  // Every thread stops at its next piece.
  void Drop() {
    {
      const std::lock_guard lock(Mutex);
      Dropped = true;
    }
    Wake.notify_all();
  }

  // Called while an exception is handled (no memory for a piece): it ends the reading.
  void Fail() {
    {
      const std::lock_guard lock(Mutex);
      Failure = std::current_exception();
    }
    Wake.notify_all();
  }

  void Stop() {
    {
      const std::lock_guard lock(Mutex);
      Complete = true;
    }
    Wake.notify_all();
    for (std::thread& worker : Workers) worker.join();
    Workers.clear();
  }
};
