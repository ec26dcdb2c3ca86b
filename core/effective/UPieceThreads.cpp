// How many threads read pieces, from the processors the system gives.
#include "core/effective/UPieceThreads.h"

#include <algorithm>
#if defined(__linux__)
#include <sched.h>
#endif

size_t ProcessorsToUse() {
#if defined(__linux__)
  cpu_set_t allowed;
  // The call fails, for one, when the kernel's CPU mask is larger than cpu_set_t; the count below
  // then stands in.
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) return std::max(1, CPU_COUNT(&allowed));
#endif
  return std::max<size_t>(1, std::thread::hardware_concurrency());
}

size_t ThreadsFor(size_t size, size_t piece, size_t wanted) {
  constexpr size_t MaxThreads = 8;
  const size_t most = wanted != 0 ? wanted : std::min(ProcessorsToUse(), MaxThreads);
  // The division rounds down: 250 bytes in pieces of 100 give 2 threads.
  return std::min(most, std::max<size_t>(1, size / piece));
}
