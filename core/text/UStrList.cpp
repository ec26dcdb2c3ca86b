// A singly linked list that owns its nodes; released node by node, never recursively.
#include "core/text/UStrList.h"

ClassStrList& ClassStrList::operator=(ClassStrList&& other) noexcept {
  if (this != &other) {
    Release();
    Head = std::move(other.Head);
  }
  return *this;
}

// Unlinking each node before it is destroyed keeps the stack flat for any length of list.
void ClassStrList::Release() noexcept {
  while (Head) Head = std::move(Head->Next);
}

void ClassStrList::Add(std::string_view s) {
  auto item = std::make_unique<TItem>();
  item->Text = s;
  item->Next = std::move(Head);
  Head = std::move(item);
}

int32_t ClassStrList::Count() const {
  int32_t n = 0;
  for (const TItem* item = Head.get(); item; item = item->Next.get()) ++n;
  return n;
}

std::string ClassStrList::Get(int32_t i) const {
  if (i < 1 || i > Count()) return {};
  const TItem* item = Head.get();
  for (int32_t step = 1; step < i; ++step) item = item->Next.get();
  return item->Text;
}

std::vector<std::string> OldestFirst(const ClassStrList& list) {
  std::vector<std::string> entries;
  for (const TItem* item = list.Head.get(); item; item = item->Next.get())
    entries.push_back(item->Text);
  return {entries.rbegin(), entries.rend()};
}

ClassStrList ListOldestFirst(const std::vector<std::string>& entries) {
  ClassStrList list;
  for (const std::string& entry : entries) list.Add(entry);
  return list;
}
