// ClassStrList: the program's ordered list of strings, newest first, read by 1-based position.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TItem {
  std::string Text;
  std::unique_ptr<TItem> Next;
};

class ClassStrList {
 public:
  ClassStrList() = default;
  ClassStrList(ClassStrList&&) noexcept = default;
  ClassStrList& operator=(ClassStrList&& other) noexcept;
  // Inline, so that an empty list (the program's lists at exit, most often) is gone without a
  // call into the list's code.
  ~ClassStrList() {
    if (Head) Release();
  }

  // Puts a copy of s in front; constant time.
  void Add(std::string_view s);
  // Number of entries, counted by a walk.
  int32_t Count() const;
  // Entry i (1 is the newest); empty when i is below 1 or above Count.
  std::string Get(int32_t i) const;

  std::unique_ptr<TItem> Head;

 private:
  void Release() noexcept;
};

// The entries in the order they were added (Get(Count) down to Get(1)), and a list that holds
// given entries in that order.
std::vector<std::string> OldestFirst(const ClassStrList& list);
ClassStrList ListOldestFirst(const std::vector<std::string>& entries);
