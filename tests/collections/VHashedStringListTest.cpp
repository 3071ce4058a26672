/*
 * Tests a string list that answers look-ups by line and by name through two hash indexes, and the
 * hash table, TVStringHash, those indexes are made of. The table maps a key to a line number and
 * finds the newest entry of a key first. The list builds an index when a look-up first needs it,
 * keeps it up to date through appends, replacements and deletions, and marks it invalid after
 * other changes so that the next look-up rebuilds it. Tests therefore make look-ups before a
 * change, to have valid indexes for it to act on. The last test compares the list with a plain one
 * over thousands of random changes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collections/VHashedStringList.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"

namespace ostrel {
namespace {

// ---------------------------------------------------------------------------------------
// TVStringHash

TEST(VStringHash, HashFunctionRotatesByTwoAndXorsEachCodeUnit) {
  // For "AB" the 65 of A rotated left by two bits is 260, and XOR with 66 gives 326. The bucket is
  // the remainder by 256, here 70.
  TVStringHash hash(256);
  struct {
    const char16_t* Key;
    uint32_t Hash;
    uint32_t Bucket;
  } const cases[] = {
      {u"", 0, 0},
      {u"A", 65, 65},
      {u"AB", 326, 70},
      {u"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 1821726023u, 71},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hash.KeyHash(c.Key), c.Hash) << std::u16string(c.Key).size();
    EXPECT_EQ(hash.BucketOf(c.Key), c.Bucket);
  }
}

// Adding a key again hides the earlier value without replacing it. Deleting the newer value 2
// brings 1 back.
TEST(VStringHash, NewestItemOfAKeyIsFoundFirstAndDeleteNeedsKeyAndValue) {
  TVStringHash hash(4);
  EXPECT_EQ(hash.ValueOf(u"k"), -1);
  hash.Add(u"k", 1);
  hash.Add(u"k", 2);
  hash.Add(u"K", 3);  // keys compare exactly
  EXPECT_EQ(hash.ValueOf(u"k"), 2);
  EXPECT_EQ(hash.ValueOf(u"K"), 3);
  // The value 3 is in the table, but under "K", so nothing is removed.
  EXPECT_FALSE(hash.Delete(u"k", 3));
  EXPECT_TRUE(hash.Delete(u"k", 2));
  EXPECT_EQ(hash.ValueOf(u"k"), 1);
  EXPECT_FALSE(hash.Delete(u"k", 2));
  hash.Clear();
  EXPECT_EQ(hash.ValueOf(u"K"), -1);
  // Clear drops the items but keeps the buckets.
  EXPECT_EQ(hash.BucketCount(), 4u);
  EXPECT_EQ(hash.ItemCount(), 0);
}

// The bound itself stays put: IncValues(5) turns 4, 5, 6, 7 into 4, 5, 7, 8, and DecValues(5)
// turns them back. This is the shift line numbers need when a line before them comes or goes.
TEST(VStringHash, IncAndDecValuesTouchOnlyGreaterValues) {
  TVStringHash hash(8);
  for (int32_t v = 4; v <= 7; ++v) hash.Add(u"v" + IntToStr(v), v);
  hash.IncValues(5);
  EXPECT_EQ(hash.ValueOf(u"v4"), 4);
  EXPECT_EQ(hash.ValueOf(u"v5"), 5);
  EXPECT_EQ(hash.ValueOf(u"v6"), 7);
  EXPECT_EQ(hash.ValueOf(u"v7"), 8);
  hash.DecValues(5);
  EXPECT_EQ(hash.ValueOf(u"v5"), 5);
  EXPECT_EQ(hash.ValueOf(u"v6"), 6);
}

// Without the growth argument the table stays at 2 buckets, so each look-up has to pick its key
// out of long chains shared by many others.
TEST(VStringHash, FixedTableKeepsItsBucketCount) {
  TVStringHash hash(2);
  for (int32_t i = 0; i < 100; ++i) hash.Add(IntToStr(i), i);
  EXPECT_EQ(hash.BucketCount(), 2u);
  for (int32_t i = 0; i < 100; ++i) EXPECT_EQ(hash.ValueOf(IntToStr(i)), i);
}

// With no bucket there would be no place to put a key, so a size of 0 is raised to 1, for the
// table itself and for a list made with 0.
TEST(VStringHash, ZeroBucketsCountAsOne) {
  TVStringHash hash(0);
  EXPECT_EQ(hash.BucketCount(), 1u);
  hash.Add(u"a", 1);
  EXPECT_EQ(hash.ValueOf(u"a"), 1);
  TVHashedStringList list(0);
  list.Add(u"a=1");
  EXPECT_EQ(list.IndexOfName(u"A"), 0);
}

// Moving the items to a larger table must keep equal keys in order, newest first. If a move turned
// the chains round, "dup" would answer an old value instead of 999, or something other than 998
// after the deletion.
TEST(VStringHash, GrowingKeepsTheOrderOfEqualKeys) {
  TVStringHash hash(2, true);
  for (int32_t i = 0; i < 1000; ++i) {
    hash.Add(u"dup", i);
    hash.Add(u"k" + IntToStr(i), i);
  }
  EXPECT_GT(hash.BucketCount(), 1000u);
  EXPECT_EQ(hash.ValueOf(u"dup"), 999);
  EXPECT_TRUE(hash.Delete(u"dup", 999));
  EXPECT_EQ(hash.ValueOf(u"dup"), 998);
  for (int32_t i = 0; i < 1000; ++i) ASSERT_EQ(hash.ValueOf(u"k" + IntToStr(i)), i);
}

// ---------------------------------------------------------------------------------------
// TVHashedStringList

struct TCounted : TObject {
  // The counter belongs to the test and must outlive the objects; it shows how many exist at any
  // moment.
  explicit TCounted(int* Alive) : FAlive(Alive) { ++*FAlive; }
  ~TCounted() override { --*FAlive; }
  int* FAlive;
};

TEST(VHashedStringList, StartsWithTheDesignedDefaults) {
  TVHashedStringList list(256);
  EXPECT_FALSE(list.OwnsObjects());
  EXPECT_TRUE(list.AutoUpdateHash());
  EXPECT_FALSE(list.KeepEmptyValues());
  EXPECT_FALSE(list.CaseSensitive());
  // Neither index exists until a look-up asks for it.
  EXPECT_EQ(list.ValueHash(), nullptr);
  EXPECT_EQ(list.NameHash(), nullptr);
  EXPECT_EQ(list.IndexOf(u"x"), -1);
  EXPECT_EQ(list.IndexOfName(u"x"), -1);
}

TEST(VHashedStringList, LooksUpIgnoringCaseByDefaultAndExactlyWhenCaseSensitive) {
  TVHashedStringList list(16);
  list.Add(u"HashType=1");
  list.Add(u"Stra\u00DFe=\u00E9t\u00E9");  // non-ASCII names upper-case one to one
  EXPECT_EQ(list.IndexOfName(u"hashtype"), 0);
  EXPECT_EQ(list.Values(u"HASHTYPE"), u"1");
  EXPECT_EQ(list.IndexOf(u"HASHTYPE=1"), 0);
  EXPECT_EQ(list.IndexOfName(u"STRA\u00DFE"), 1);
  EXPECT_EQ(list.Values(u"stra\u00DFe"), u"\u00E9t\u00E9");
  // Changing the mode must also change the answers of look-ups already made, so entries built for
  // the old comparison may not be used again.
  list.SetCaseSensitive(true);
  EXPECT_EQ(list.IndexOfName(u"hashtype"), -1);
  EXPECT_EQ(list.IndexOfName(u"HashType"), 0);
}

TEST(VHashedStringList, NamesFollowTheFirstSeparator) {
  TVHashedStringList list(16);
  list.Add(u"no separator");
  list.Add(u"=x");
  list.Add(u"a=b=c");
  EXPECT_EQ(list.IndexOf(u"no separator"), 0);
  // A line without a separator has no name and cannot be found by one, while "=x" has an empty
  // name that can be found.
  EXPECT_EQ(list.IndexOfName(u"no separator"), -1);
  EXPECT_EQ(list.IndexOfName(u""), 1);
  EXPECT_EQ(list.Values(u""), u"x");
  EXPECT_EQ(list.Values(u"a"), u"b=c");
  // An absent name gives the same empty string as a name with an empty value; IndexOfName tells
  // the two apart.
  EXPECT_EQ(list.Values(u"missing"), u"");
}

TEST(VHashedStringList, LaterDuplicateWinsAfterARebuild) {
  TVHashedStringList list(16);
  list.Add(u"k=first");
  list.Add(u"other=x");
  list.Add(u"K=second");
  EXPECT_EQ(list.IndexOfName(u"k"), 2);
  // Writing goes to the line a look-up finds, here the last of the two. The whole line is
  // rewritten with the name as passed, so "K=second" becomes "k=third".
  list.SetValues(u"k", u"third");
  EXPECT_EQ(list.Get(0), u"k=first");
  EXPECT_EQ(list.Get(2), u"k=third");
}

TEST(VHashedStringList, AppendReplaceAndDeleteKeepValidIndexesValid) {
  TVHashedStringList list(16);
  list.Add(u"x");
  list.Add(u"a=1");
  // These two look-ups build both indexes. Without them there would be nothing valid for the
  // changes below to keep valid.
  ASSERT_EQ(list.IndexOf(u"a=1"), 1);
  ASSERT_EQ(list.IndexOfName(u"a"), 1);
  const TVStringHash* valueHash = list.ValueHash();

  list.Add(u"b=2");  // append
  EXPECT_TRUE(list.ValueHashValid());
  EXPECT_TRUE(list.NameHashValid());
  EXPECT_EQ(list.IndexOfName(u"b"), 2);
  EXPECT_EQ(list.IndexOf(u"b=2"), 2);

  list.Put(1, u"c=3");  // replace
  EXPECT_TRUE(list.ValueHashValid());
  EXPECT_TRUE(list.NameHashValid());
  EXPECT_EQ(list.IndexOfName(u"a"), -1);
  EXPECT_EQ(list.IndexOfName(u"c"), 1);
  EXPECT_EQ(list.IndexOf(u"a=1"), -1);

  // The deleted line has no entry in the name index, yet the positions stored there must still go
  // down by one: b from 2 to 1 and c from 1 to 0.
  list.Delete(0);  // the line without a name: later names move up
  EXPECT_TRUE(list.ValueHashValid());
  EXPECT_TRUE(list.NameHashValid());
  EXPECT_EQ(list.IndexOfName(u"b"), 1);
  EXPECT_EQ(list.IndexOfName(u"c"), 0);
  EXPECT_EQ(list.IndexOf(u"x"), -1);
  EXPECT_EQ(list.ValueHash(), valueHash);  // updated in place, not recreated
  // Two entries for two lines: nothing is left behind for the replaced "a=1" or the deleted "x".
  EXPECT_EQ(list.ValueHash()->ItemCount(), 2);
  EXPECT_EQ(list.NameHash()->ItemCount(), 2);
}

// Each change runs on a fresh list with both indexes built. An update bracket with no change
// inside counts as a change, and so does storing an object.
TEST(VHashedStringList, OtherChangesInvalidateBothIndexes) {
  struct TCase {
    const char* Name;
    void (*Change)(TVHashedStringList&);
  } const cases[] = {
      {"insert in the middle", [](TVHashedStringList& l) { l.Insert(0, u"z=0"); }},
      {"exchange", [](TVHashedStringList& l) { l.Exchange(0, 1); }},
      {"sort", [](TVHashedStringList& l) { l.Sort(); }},
      {"object", [](TVHashedStringList& l) { l.PutObject(0, nullptr); }},
      {"update bracket", [](TVHashedStringList& l) {
         l.BeginUpdate();
         l.EndUpdate();
       }},
      {"text", [](TVHashedStringList& l) { l.SetText(u"b=2\na=1\n"); }},
      {"append without auto update", [](TVHashedStringList& l) {
         l.SetAutoUpdateHash(false);
         l.Add(u"c=3");
       }},
  };
  for (const auto& c : cases) {
    TVHashedStringList list(16);
    list.Add(u"b=2");
    list.Add(u"a=1");
    // Both indexes must be valid before the change; an index never built would pass the checks
    // below without the change doing anything.
    list.IndexOf(u"a=1");
    list.IndexOfName(u"a");
    c.Change(list);
    EXPECT_FALSE(list.ValueHashValid()) << c.Name;
    EXPECT_FALSE(list.NameHashValid()) << c.Name;
    // The next look-up rebuilds and answers from the list as it now is.
    for (int32_t i = 0; i < list.Count(); ++i) {
      // The lines and their names are all different here, so looking up line i can only answer i.
      EXPECT_EQ(list.IndexOf(list.Get(i)), i) << c.Name;
      EXPECT_EQ(list.IndexOfName(list.Names(i)), i) << c.Name;
    }
  }
}

TEST(VHashedStringList, AnInvalidIndexStaysInvalidThroughAnAppend) {
  TVHashedStringList list(16);
  list.Add(u"a=1");
  list.IndexOfName(u"a");  // only the name index is built
  // The append goes into the name index but must not make the value index look valid: that one
  // never saw "a=1", and a look-up for it would miss.
  list.Add(u"b=2");
  EXPECT_TRUE(list.NameHashValid());
  EXPECT_FALSE(list.ValueHashValid());
  EXPECT_EQ(list.IndexOf(u"b=2"), 1);
}

TEST(VHashedStringList, AssigningTheSameTextChangesNothing) {
  TVHashedStringList list(16);
  list.Add(u"a=1");
  int changes = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.Put(0, u"a=1");
  EXPECT_EQ(changes, 0);
  // Look-ups ignore case here, but the stored text would differ, so the line is replaced and the
  // handler called.
  list.Put(0, u"A=1");  // case-sensitive comparison: a change
  EXPECT_EQ(changes, 1);
}

TEST(VHashedStringList, ChangeHandlersSeeTheListAsItNowIs) {
  TVHashedStringList list(16);
  list.Add(u"a=1");
  list.IndexOfName(u"a");
  // Starts at -2 because -1 is a possible answer and would not show that the handler ran.
  int32_t seen = -2;
  list.OnChange = [&](TObject*) { seen = list.IndexOfName(u"b"); };
  list.Add(u"b=2");
  EXPECT_EQ(seen, 1);
  // The look-up in the handler rebuilds the index while Add is still running, with the new line
  // already in it. An entry added again afterwards would make the count 3.
  EXPECT_EQ(list.NameHash()->ItemCount(), 2);  // rebuilt by the handler, not added twice
  list.OnChange = nullptr;
  list.Delete(1);
  EXPECT_EQ(list.IndexOfName(u"b"), -1);
}

TEST(VHashedStringList, HandlersThatChangeTheListLeaveNoStaleIndex) {
  TVHashedStringList list(16);
  list.Add(u"a=1");
  list.IndexOf(u"a=1");
  list.IndexOfName(u"a");
  bool once = true;
  list.OnChange = [&](TObject*) {
    // The nested Add calls the handler again, and the flag stops it from adding lines without end.
    if (once) {
      once = false;
      list.Add(u"nested=2");
    }
  };
  list.Add(u"b=3");
  list.OnChange = nullptr;
  ASSERT_EQ(list.Count(), 3);
  // When the outer Add goes on, the list has one line more than it put there. Each line must still
  // be found at its own position, whether the indexes were updated or rebuilt.
  for (int32_t i = 0; i < list.Count(); ++i) {
    EXPECT_EQ(list.IndexOf(list.Get(i)), i);
    EXPECT_EQ(list.IndexOfName(list.Names(i)), i);
  }
}

TEST(VHashedStringList, ValuesWriteAppendsReplacesAndRemoves) {
  TVHashedStringList list(16);
  list.SetValues(u"k", u"1");
  list.SetValue(u"j", u"2");
  EXPECT_EQ(list.Text(), String(u"k=1") + list.LineBreak() + u"j=2" + list.LineBreak());
  // The name is matched without regard to case but written as passed, so the line becomes "K=3".
  list.SetValues(u"K", u"3");
  EXPECT_EQ(list.Get(0), u"K=3");
  // By default an empty value removes the line, and for an absent name does nothing.
  list.SetValues(u"k", u"");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOfName(u"j"), 0);
  list.SetValues(u"absent", u"");
  EXPECT_EQ(list.Count(), 1);

  // In this mode an empty value is stored like another: the existing line becomes "j=" and an
  // absent name is appended as "new=".
  list.SetKeepEmptyValues(true);
  list.SetValues(u"j", u"");
  EXPECT_EQ(list.Get(0), u"j=");
  list.SetValues(u"new", u"");
  EXPECT_EQ(list.Get(1), u"new=");
}

TEST(VHashedStringList, ValueObjectsAddressWholeLines) {
  TVHashedStringList list(16);
  TObject a, b;
  list.Add(u"k=1");
  // The key is the whole line, not its name, so "k" finds nothing although "k=1" is there.
  EXPECT_EQ(list.ValueObjects(u"k"), nullptr);
  list.SetValueObjects(u"k=1", &a);
  EXPECT_EQ(list.Objects(0), &a);
  EXPECT_EQ(list.ValueObjects(u"K=1"), &a);
  // Setting an object for an absent line adds the line. Setting null does the opposite below: it
  // removes the line, and an absent one is ignored.
  list.SetValueObjects(u"other", &b);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(1), u"other");
  EXPECT_EQ(list.GetValueObject(u"other"), &b);
  list.SetValueObject(u"k=1", nullptr);
  EXPECT_EQ(list.Count(), 1);
  list.SetValueObject(u"missing", nullptr);
  EXPECT_EQ(list.Count(), 1);
}

TEST(VHashedStringList, OwnedObjectsAreFreedOnReplaceDeleteClearAndDestroy) {
  int alive = 0;
  {
    TVHashedStringList list(16);
    list.SetOwnsObjects(true);
    list.AddObject(u"a", new TCounted(&alive));
    list.AddObject(u"b", new TCounted(&alive));
    list.AddObject(u"c", new TCounted(&alive));
    list.AddObject(u"d", new TCounted(&alive));
    EXPECT_EQ(alive, 4);
    // One object is created and the one it replaces is freed, so the count stays at 4.
    list.PutObject(0, new TCounted(&alive));  // the old one goes
    EXPECT_EQ(alive, 4);
    // Freeing the old object here would leave the list pointing at freed memory, so storing the
    // same pointer must free nothing.
    list.PutObject(0, list.Objects(0));  // storing the same object keeps it
    EXPECT_EQ(alive, 4);
    list.Delete(1);
    EXPECT_EQ(alive, 3);
    // A move done as an ordinary delete and insert would free the object on the way.
    list.Move(0, 1);  // moving a line keeps its object
    EXPECT_EQ(alive, 3);
    EXPECT_NE(list.Objects(1), nullptr);
    list.Clear();
    EXPECT_EQ(alive, 0);
    // These two are left in the list on purpose, so that its destruction at the end of the block
    // has to free them.
    list.AddObject(u"e", new TCounted(&alive));
    list.AddObject(u"f", new TCounted(&alive));
  }
  EXPECT_EQ(alive, 0);

  TVHashedStringList notOwning(16);
  TCounted kept(&alive);
  notOwning.AddObject(u"x", &kept);
  notOwning.Delete(0);
  // The one still counted is kept, a local object that a list which does not own its objects must
  // not free.
  EXPECT_EQ(alive, 1);
}

// A call that raises must do so before it touches an index, or the index would describe a change
// that never took place.
TEST(VHashedStringList, BaseErrorsLeaveTheIndexesAlone) {
  TVHashedStringList list(16);
  list.Add(u"a=1");
  list.IndexOf(u"a=1");
  list.IndexOfName(u"a");
  EXPECT_THROW(list.Delete(5), EListError);
  EXPECT_THROW(list.Put(-1, u"x"), EListError);
  EXPECT_THROW(list.PutObject(1, nullptr), EListError);
  EXPECT_TRUE(list.ValueHashValid());
  EXPECT_TRUE(list.NameHashValid());
  TVHashedStringList sorted(16);
  sorted.SetSorted(true);
  sorted.Add(u"b=2");
  sorted.Add(u"a=1");
  EXPECT_EQ(sorted.IndexOfName(u"b"), 1);
  // Replacing a line could break the order, so a sorted list refuses it. The refused text must not
  // turn up in a look-up.
  EXPECT_THROW(sorted.Put(0, u"c=3"), EListError);
  EXPECT_EQ(sorted.IndexOfName(u"a"), 0);
  EXPECT_EQ(sorted.IndexOf(u"c=3"), -1);
}

TEST(VHashedStringList, ThroughABaseReferenceLookUpsUseTheIndexes) {
  TVHashedStringList list(16);
  TStrings& strings = list;
  strings.Add(u"Width=10");
  strings.SetValues(u"height", u"20");
  EXPECT_EQ(strings.IndexOfName(u"WIDTH"), 0);
  EXPECT_EQ(strings.Values(u"HEIGHT"), u"20");
  // The calls went through TStrings. A valid name index shows that they reached the list's own
  // look-up and not a line-by-line search.
  EXPECT_TRUE(list.NameHashValid());
}

TEST(VHashedStringList, AgreesWithALinearSearchThroughMixedChanges) {
  TVHashedStringList list(4);
  TStringList plain;
  uint32_t seed = 7;
  // A small generator of its own makes the sequence the same in each run. The low 8 bits are
  // dropped because in this kind of generator they repeat after short cycles.
  auto next = [&](uint32_t range) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % range;
  };
  for (int step = 0; step < 3000; ++step) {
    const String name = u"n" + IntToStr(next(40));
    // One line in five has no separator, and with only 40 names there are many duplicates.
    const String line = next(5) == 0 ? name : name + u"=" + IntToStr(next(3));
    switch (next(6)) {
      case 0:
      case 1:
        list.Add(line);
        plain.Add(line);
        break;
      case 2:
        if (list.Count() > 0) {
          const int32_t i = static_cast<int32_t>(next(static_cast<uint32_t>(list.Count())));
          list.Put(i, line);
          plain.Put(i, line);
        }
        break;
      case 3:
        if (list.Count() > 0) {
          const int32_t i = static_cast<int32_t>(next(static_cast<uint32_t>(list.Count())));
          list.Delete(i);
          plain.Delete(i);
        }
        break;
      case 4: {
        // One more than the last index is allowed, so some of the inserts are appends.
        const int32_t i = static_cast<int32_t>(next(static_cast<uint32_t>(list.Count() + 1)));
        list.Insert(i, line);
        plain.Insert(i, line);
        break;
      }
      default: {
        const String value = next(4) == 0 ? String() : IntToStr(next(9));
        // Asked before the write, because with duplicate names the plain list has to change the
        // same line the hashed list picks, and after the write that line may be gone.
        const int32_t i = list.IndexOfName(name);
        list.SetValues(name, value);
        if (value.empty()) {
          if (i >= 0) plain.Delete(i);
        } else if (i < 0) {
          plain.Add(name + u"=" + value);
        } else {
          plain.Put(i, name + u"=" + value);
        }
        break;
      }
    }
    ASSERT_EQ(list.Text(), plain.Text()) << step;
    // Where several lines match, the index may answer any of them (the last one after a
    // rebuild); it must answer a matching line, and one exactly when there is one.
    const String probe = u"n" + IntToStr(next(40));
    // The plain list is searched from the top to learn whether a match exists. Its position is not
    // compared, only whether both sides found something.
    int32_t byName = -1, byLine = -1;
    for (int32_t i = 0; i < plain.Count(); ++i) {
      String n;
      if (byName < 0 && plain.ExtractName(plain.Get(i), n) && SameText(n, probe)) byName = i;
      if (byLine < 0 && SameText(plain.Get(i), line)) byLine = i;
    }
    const int32_t foundName = list.IndexOfName(probe), foundLine = list.IndexOf(line);
    ASSERT_EQ(foundName < 0, byName < 0) << step;
    ASSERT_EQ(foundLine < 0, byLine < 0) << step;
    if (foundName >= 0) {
      ASSERT_TRUE(SameText(list.Names(foundName), probe)) << step;
    }
    if (foundLine >= 0) {
      ASSERT_TRUE(SameText(list.Get(foundLine), line)) << step;
    }
  }
}

}  // namespace
}  // namespace ostrel
