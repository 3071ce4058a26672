/*
 * Pins down the behaviour of TIntList that callers can see: how its capacity grows, what the
 * sorted and no-duplicates modes do to additions, which calls raise which message, and the bytes
 * it saves. Most tests build a small list, change it and compare its contents through Items;
 * ExpectError does the same for calls that must fail. The two modes interact, so the order in
 * which they are set matters in several tests. Sorting and shuffling run on seeded random numbers,
 * which keeps their results repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "collections/IntList.h"
#include "rtl/MemoryStream.h"
#include "rtl/Random.h"
#include "rtl/Unicode.h"

#include <unistd.h>

namespace ostrel {
namespace {

std::vector<int32_t> Items(const TIntList& list) {
  std::vector<int32_t> r;
  for (int32_t i = 0; i < list.Count(); ++i) r.push_back(list[i]);
  return r;
}

// Catches only EIntListError, so an exception of another type leaves the helper and fails the
// test. The message is compared whole, including the offending index.
void ExpectError(const std::function<void()>& action, const String& message) {
  try {
    action();
    ADD_FAILURE() << "no EIntListError";
  } catch (const EIntListError& e) {
    EXPECT_EQ(e.Message(), message);
  }
}

// The figures fit three steps: 4 places up to a capacity of 8, 16 places from 12 to 64, and a
// quarter of the capacity above that, as in 68 + 17 = 85 and 100 + 25 = 125. At 64 the last two
// rules both give 16.
TEST(IntList, GrowsByTheDesignedSteps) {
  TIntList list;
  EXPECT_EQ(list.Capacity(), 0);
  list.Add(1);
  EXPECT_EQ(list.Capacity(), 4);
  for (int32_t i = 0; i < 4; ++i) list.Add(i);
  EXPECT_EQ(list.Capacity(), 8);
  // From a full list of capacity c, one more item gives:
  const int32_t cases[][2] = {{12, 28}, {64, 80}, {68, 85}, {100, 125}, {8, 12}};
  for (const auto& c : cases) {
    TIntList full;
    full.SetCapacity(c[0]);
    // Filling the reserved places exactly must not grow the list; only the next item may.
    full.AddN(0, c[0]);
    ASSERT_EQ(full.Capacity(), c[0]);
    full.Add(1);
    EXPECT_EQ(full.Capacity(), c[1]) << c[0];
  }
}

TEST(IntList, BulkAdditionsGrowOnce) {
  TIntList list;
  list.AddRange(3, 5);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(list.Capacity(), 4);  // 3 missing places: the default step
  // There are 3 items in 4 places and 10 more to come, so 9 places are missing. That is more than
  // the default step, and the list grows to exactly 13. Adding one at a time would have gone
  // through 8 and 12 to 28.
  list.AddN(7, 10);
  EXPECT_EQ(list.Count(), 13);
  EXPECT_EQ(list.Capacity(), 13);  // 9 missing places
  // A range that runs backwards and a count of zero or less add nothing and raise nothing.
  list.AddRange(5, 3);
  list.AddN(7, 0);
  list.AddN(7, -2);
  EXPECT_EQ(list.Count(), 13);
}

// Add answers the position where the value went, or -1 when it was refused. Here 1 goes in before
// 3 at position 0, and 2 between them at position 1.
TEST(IntList, SortedModeInsertsInOrderAndNoDuplicatesRejects) {
  TIntList list;
  list.SetSorted(true);
  list.SetNoDuplicates(true);
  EXPECT_EQ(list.Add(3), 0);
  EXPECT_EQ(list.Add(1), 0);
  EXPECT_EQ(list.Add(3), -1);
  EXPECT_EQ(list.Add(2), 1);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3}));
  // Bulk additions obey the modes too: three 7s leave one, and of the range 2 to 5 only 4 and 5
  // are new.
  list.AddN(7, 3);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 7}));
  list.AddRange(2, 5);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4, 5, 7}));

  TIntList dups;
  dups.SetSorted(true);
  dups.Add(2);
  dups.Add(2);
  dups.Add(2);
  EXPECT_EQ(dups.Count(), 3);
  EXPECT_EQ(dups.FindSorted(2), 0);
  EXPECT_EQ(dups.Find(3), -1);
  // This list allows duplicates, yet the true argument refuses them for the single call: 1 is new
  // and goes in front, 2 is already there.
  EXPECT_EQ(dups.AddSorted(1, true), 0);
  EXPECT_EQ(dups.AddSorted(2, true), -1);
}

// With seven items a binary search looks at index 3 first and finds a 3 there, but must go on to
// the left to answer 1. The misses cover a gap between values and both ends.
TEST(IntList, FindSortedAnswersTheFirstOccurrence) {
  TIntList list;
  for (int32_t v : {1, 3, 3, 3, 5, 5, 9}) list.Add(v);
  list.SetSorted(true);
  EXPECT_EQ(list.FindSorted(3), 1);
  EXPECT_EQ(list.FindSorted(5), 4);
  EXPECT_EQ(list.FindSorted(1), 0);
  EXPECT_EQ(list.FindSorted(9), 6);
  EXPECT_EQ(list.FindSorted(4), -1);
  EXPECT_EQ(list.FindSorted(0), -1);
  EXPECT_EQ(list.FindSorted(10), -1);
  EXPECT_EQ(list.IndexOf(5), 4);
}

TEST(IntList, IndexChecksRaiseTheListErrors) {
  TIntList list;
  list.AddRange(1, 3);
  ExpectError([&] { list.Insert(4, 0); }, u"List index out of bounds (4)");
  // An index equal to the count is valid for Insert and appends. From here the list has 4 items,
  // so 4 is the first bad index in the calls that follow.
  list.Insert(3, 4);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4}));
  ExpectError([&] { list.Exchange(0, 4); }, u"List index out of bounds (4)");
  ExpectError([&] { list.Delete(-1); }, u"List index out of bounds (-1)");
  ExpectError([&] { list.GetValue(4); }, u"List index out of bounds (4)");
  ExpectError([&] { list.SetValue(9, 0); }, u"List index out of bounds (9)");
  ExpectError([&] { list.GetPInt(4); }, u"List index out of bounds (4)");
  ExpectError([&] { list.IncValue(4, 1); }, u"List index out of bounds (4)");
  ExpectError([&] { list.DecValue(-3, 1); }, u"List index out of bounds (-3)");
  ExpectError([&] { list.SortRange(0, 4); }, u"List index out of bounds (4)");
  // A capacity below the count would cut items off, so it is refused.
  ExpectError([&] { list.SetCapacity(2); }, u"List capacity out of bounds (2)");
  list.SetSorted(true);
  // The index is valid here, but in sorted mode the order decides where a value goes, so the
  // caller may not choose.
  ExpectError([&] { list.Insert(0, 0); }, u"Operation not allowed on sorted list");
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4}));
}

TEST(IntList, ExchangeCallsTheHandlerOnlyForTwoPositions) {
  TIntList list;
  list.AddRange(10, 12);
  std::vector<std::pair<int32_t, int32_t>> calls;
  list.OnExchangeItems = [&](int32_t a, int32_t b) { calls.emplace_back(a, b); };
  list.Exchange(1, 1);
  EXPECT_TRUE(calls.empty());
  list.Exchange(2, 0);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{12, 11, 10}));
  ASSERT_EQ(calls.size(), 1u);
  // The handler gets the two positions in the order of the call, not in ascending order.
  EXPECT_EQ(calls[0], std::make_pair(2, 0));
}

TEST(IntList, DeleteMovesDownAndClearReleases) {
  TIntList list;
  list.AddRange(0, 9);
  list.Delete(0);
  // Nine items are left after the first deletion, so 8 is now the last index and the 9 goes.
  // Capacity stays at 10 or more because deleting does not give memory back.
  list.Delete(8);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8}));
  EXPECT_GE(list.Capacity(), 10);
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Capacity(), 0);
  TIntList empty;
  empty.SetCapacity(5);
  // With no items to remove, Clear leaves the reserved places alone, unlike the clear of a filled
  // list above.
  empty.Clear();
  EXPECT_EQ(empty.Capacity(), 5);
}

TEST(IntList, SortingModesAndDuplicateRemoval) {
  TIntList list;
  for (int32_t v : {3, 1, 2}) list.Add(v);
  list.SetSorted(true);
  EXPECT_EQ(Items(list), (std::vector<int32_t>{1, 2, 3}));

  TIntList dup;
  for (int32_t v : {1, 1, 2}) dup.Add(v);
  dup.SetSorted(true);
  // Switching the mode on for a list already sorted removes the duplicates it holds, not just
  // later ones.
  dup.SetNoDuplicates(true);
  EXPECT_EQ(Items(dup), (std::vector<int32_t>{1, 2}));

  TIntList unsortedRule;
  for (int32_t v : {2, 2, 1}) unsortedRule.Add(v);
  unsortedRule.SetNoDuplicates(true);  // takes effect only when sorted
  EXPECT_EQ(unsortedRule.Count(), 3);
  // Sort puts the values in order once and applies the waiting no-duplicates rule, but does not
  // switch sorted mode on.
  unsortedRule.Sort();
  EXPECT_EQ(Items(unsortedRule), (std::vector<int32_t>{1, 2}));
  EXPECT_FALSE(unsortedRule.Sorted());

  TIntList range;
  for (int32_t v : {9, 5, 4, 3, 0}) range.Add(v);
  // Both bounds are included: the values at 1, 2 and 3 are sorted, while the 9 and the 0 outside
  // stay.
  range.SortRange(1, 3);
  EXPECT_EQ(Items(range), (std::vector<int32_t>{9, 3, 4, 5, 0}));
}

TEST(IntList, QuickSortSortsEveryShape) {
  RandSeed(11);
  for (int32_t n : {2, 3, 7, 64, 1000}) {
    for (int shape = 0; shape < 4; ++shape) {
      TIntList list;
      std::vector<int32_t> expected;
      for (int32_t i = 0; i < n; ++i) {
        // The shapes are ascending, descending, many equal values, and values spread from -2^29 to
        // 2^29 - 1.
        const int32_t v = shape == 0 ? i : shape == 1 ? n - i : shape == 2 ? Random(5) : Random(1 << 30) - (1 << 29);
        list.Add(v);
        expected.push_back(v);
      }
      list.Sort();
      std::sort(expected.begin(), expected.end());
      EXPECT_EQ(Items(list), expected) << n << " " << shape;
    }
  }
}

TEST(IntList, ShuffleKeepsTheValuesAndClearsSorted) {
  RandSeed(3);
  TIntList list;
  list.AddRange(1, 50);
  list.SetSorted(true);
  list.Shuffle();
  EXPECT_FALSE(list.Sorted());
  std::vector<int32_t> expected(50);
  for (int32_t i = 0; i < 50; ++i) expected[static_cast<size_t>(i)] = i + 1;
  std::vector<int32_t> items = Items(list);
  // A shuffle may by chance give the order it started from. The fixed seed keeps this check from
  // failing now and then.
  EXPECT_NE(items, expected);
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, expected);
}

TEST(IntList, ShuffleIsUniformOverSmallLists) {
  RandSeed(5);
  std::map<std::vector<int32_t>, int> counts;
  for (int trial = 0; trial < 6000; ++trial) {
    TIntList list;
    list.AddRange(1, 3);
    list.Shuffle();
    ++counts[Items(list)];
  }
  ASSERT_EQ(counts.size(), 6u);
  // Three values have 6 orders, so 6000 trials give about 1000 each. The standard deviation is
  // near 29, which makes 150 more than five of them.
  for (const auto& c : counts) EXPECT_NEAR(c.second, 1000, 150);
}

TEST(IntList, ValuesPointersAndAssign) {
  TIntList list;
  list.AddRange(1, 3);
  list.IncValue(0, 5);
  list.DecValue(1, 5);
  list.SetValue(2, 40);
  *list.GetPInt(2) += 2;
  EXPECT_EQ(Items(list), (std::vector<int32_t>{6, -3, 42}));
  TIntList copy;
  copy.SetSorted(true);
  // Assign takes over the values and the capacity but neither sorts nor changes the mode: the copy
  // holds 6, -3, 42 in that order and still answers that it is sorted.
  copy.Assign(list);
  EXPECT_EQ(Items(copy), Items(list));
  EXPECT_EQ(copy.Capacity(), list.Capacity());
  EXPECT_TRUE(copy.Sorted());  // modes are not copied
}

TEST(IntList, BinaryFormIsLittleEndianWithoutHeader) {
  TIntList list;
  list.Add(1);
  list.Add(-1);
  TMemoryStream stream;
  list.SaveToStream(&stream);
  EXPECT_EQ(stream.Bytes(), (TBytes{0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));

  // Two whole values and two bytes over. Loading takes the whole values and leaves the position at
  // 8, in front of the rest.
  const uint8_t ten[10] = {2, 0, 0, 0, 3, 0, 0, 0, 9, 9};
  TMemoryStream in;
  in.Write(ten, 10);
  in.SetPosition(0);
  TIntList loaded;
  loaded.LoadFromStream(&in);
  EXPECT_EQ(Items(loaded), (std::vector<int32_t>{2, 3}));
  EXPECT_EQ(in.Position(), 8);

  TIntList empty;
  TMemoryStream none;
  empty.SaveToStream(&none);
  EXPECT_EQ(none.Size(), 0);
}

TEST(IntList, FilesRoundTripAndMissingFilesRaise) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files.
  const auto dir = std::filesystem::temp_directory_path() / ("ostrel-intlist-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const String file = Utf8Decode((dir / "list.bin").string());
  TIntList list;
  list.AddRange(-2, 2);
  list.SaveToFile(file);
  TIntList back;
  back.SetSorted(true);
  back.LoadFromFile(file);
  EXPECT_EQ(Items(back), Items(list));
  EXPECT_TRUE(back.Sorted());
  EXPECT_THROW(back.LoadFromFile(file + u".missing"), EFOpenError);
  // The directory "no" does not exist, so the file cannot be created.
  EXPECT_THROW(list.SaveToFile(Utf8Decode((dir / "no" / "such.bin").string())), EFCreateError);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ostrel
