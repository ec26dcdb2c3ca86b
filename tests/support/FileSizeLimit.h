// Makes writes past a few bytes fail as on a full disk, for the lifetime of the object.
#pragma once

#include <sys/resource.h>

#include <csignal>

class TFileSizeLimit {
 public:
  explicit TFileSizeLimit(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
    getrlimit(RLIMIT_FSIZE, &Old);
    rlimit small = Old;
    small.rlim_cur = bytes;
    Active = setrlimit(RLIMIT_FSIZE, &small) == 0;
  }
  ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &Old); }
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

  bool Active = false;

 private:
  rlimit Old{};
};
