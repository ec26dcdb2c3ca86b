// The string list: newest first, read by position, released without recursion.
#include "core/text/UStrList.h"

#include <gtest/gtest.h>

namespace {

TEST(UStrList, NewListIsEmpty) {
  ClassStrList list;
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Get(1), "");
  EXPECT_EQ(list.Head, nullptr);
}

TEST(UStrList, PositionOneIsTheNewestAndEmptiesAndDuplicatesCount) {
  ClassStrList list;
  list.Add("X");
  list.Add("Y");
  list.Add("");
  list.Add("Y");
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get(1), "Y");
  EXPECT_EQ(list.Get(2), "");
  EXPECT_EQ(list.Get(3), "Y");
  EXPECT_EQ(list.Get(4), "X");
  // Valid positions run from 1 to Count(), so 5 and 0 lie just outside; they read as "", exactly
  // like the stored empty entry at 2.
  EXPECT_EQ(list.Get(5), "");
  EXPECT_EQ(list.Get(0), "");
}

TEST(UStrList, OldestFirstReadsTheAddingOrderAndListOldestFirstRebuildsIt) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(OldestFirst(ClassStrList()), Words{});
  const ClassStrList list = ListOldestFirst({"X", "", "Y", "Y"});
  EXPECT_EQ(list.Count(), 4);
  EXPECT_EQ(list.Get(1), "Y");
  EXPECT_EQ(list.Get(4), "X");
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(OldestFirst(list), (Words{"X", "", "Y", "Y"}));
}

TEST(UStrList, AMillionEntriesAreReleasedWithoutStackOverflow) {
  {
    ClassStrList list;
    for (int i = 0; i < 1'000'000; ++i) list.Add("entry");
    EXPECT_EQ(list.Count(), 1'000'000);
    ClassStrList moved = std::move(list);
    EXPECT_EQ(moved.Count(), 1'000'000);
    // Assignment must release the million entries that the move handed over.
    moved = ClassStrList();
    EXPECT_EQ(moved.Count(), 0);
  }
  ClassStrList again;
  // This list is still full at the closing brace, so here the destructor releases the long chain.
  for (int i = 0; i < 1'000'000; ++i) again.Add("x");
}  // destroyed here

}  // namespace
