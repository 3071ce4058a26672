/*
 * Runs short scripted sequences against the string list, the memory stream and component
 * ownership, and compares each result with a value worked out by hand. Later checks in a test
 * build on the state left by earlier ones, so the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "rtl/Component.h"
#include "rtl/Encoding.h"
#include "rtl/MemoryStream.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

TEST(StringList, NameValueAccessIsCaseInsensitiveByDefault) {
  TStringList list;
  list.Add(u"Alpha=1");
  // The value holds a separator too: the split is at the first '=', leaving "two=2".
  list.Add(u"beta=two=2");
  list.Add(u"no separator");
  EXPECT_EQ(list.IndexOfName(u"ALPHA"), 0);
  EXPECT_EQ(list.Values(u"Beta"), u"two=2");
  EXPECT_EQ(list.Names(2), u"");
  EXPECT_EQ(list.IndexOfName(u"no separator"), -1);
  list.SetValues(u"gamma", u"3");
  EXPECT_EQ(list.Get(3), u"gamma=3");
  // The whole line is rewritten, so the caller's spelling of the name replaces "Alpha".
  list.SetValues(u"ALPHA", u"9");
  EXPECT_EQ(list.Get(0), u"ALPHA=9");
  // An empty value removes the line, which takes the count from four to three.
  list.SetValues(u"alpha", u"");
  EXPECT_EQ(list.IndexOfName(u"alpha"), -1);
  EXPECT_EQ(list.Count(), 3);
}

TEST(StringList, SortedListsKeepOrderAndHonourDuplicates) {
  TStringList list;
  list.SetSorted(true);
  // Without a duplicates setting the fourth string is dropped silently, leaving Apple, fig, pear.
  for (const char16_t* s : {u"pear", u"Apple", u"fig", u"apple"}) list.Add(s);
  ASSERT_EQ(list.Count(), 3);  // "apple" is a duplicate of "Apple" without regard to case
  EXPECT_EQ(list.Get(0), u"Apple");
  EXPECT_EQ(list.Get(2), u"pear");
  EXPECT_EQ(list.IndexOf(u"FIG"), 1);
  EXPECT_THROW(list.Insert(0, u"x"), EListError);
  list.SetDuplicates(TDuplicates::dupError);
  EXPECT_THROW(list.Add(u"PEAR"), EListError);
}

TEST(StringList, IndexErrorsCarryThePlatformText) {
  TStringList list;
  list.Add(u"a");
  try {
    list.Delete(3);
    FAIL();
  } catch (const EListError& e) {
    EXPECT_EQ(e.Message(), u"List index out of bounds (3)");
  }
  EXPECT_THROW(list.Get(-1), EListError);
  // With one item, 1 is the end of the list and 2 lies past it.
  EXPECT_THROW(list.Insert(2, u"b"), EListError);
}

TEST(StringList, ChangeEventsFireOncePerUpdateBlock) {
  TStringList list;
  int changes = 0, changing = 0;
  list.OnChange = [&](TObject*) { ++changes; };
  list.OnChanging = [&](TObject*) { ++changing; };
  list.Add(u"a");
  EXPECT_EQ(changes, 1);
  list.BeginUpdate();
  list.Add(u"b");
  list.Add(u"c");
  list.Delete(0);
  EXPECT_EQ(changes, 1);
  list.EndUpdate();
  EXPECT_EQ(changes, 2);
  // One for the first Add and one for the whole block of three edits.
  EXPECT_EQ(changing, 2);
}

TEST(StringList, OwnedObjectsAreFreed) {
  // Static because a local struct cannot use an automatic variable of the enclosing function.
  static int alive = 0;
  struct Counted : TObject {
    Counted() { ++alive; }
    ~Counted() override { --alive; }
  };
  {
    TStringList list(true);
    list.AddObject(u"a", new Counted);
    list.AddObject(u"b", new Counted);
    list.Delete(0);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
}

TEST(Strings, TextSplitsAtEveryKindOfBreak) {
  TStringList list;
  // "\r\n" counts as one break, "\n\n" leaves an empty line, and the final break opens no seventh
  // line.
  list.SetText(u"a\r\nb\nc\rd\n\ne\r\n");
  ASSERT_EQ(list.Count(), 6);
  EXPECT_EQ(list.Get(3), u"d");
  EXPECT_EQ(list.Get(4), u"");
  EXPECT_EQ(list.Get(5), u"e");
  list.SetLineBreak(u"|");
  EXPECT_EQ(list.Text(), u"a|b|c|d||e|");
}

TEST(Strings, StreamRoundTripDetectsTheByteOrderMark) {
  TStringList source;
  source.Add(u"caf\u00E9");
  source.Add(u"\u20AC");
  for (TEncoding* encoding : {TEncoding::UTF8(), TEncoding::Unicode(), TEncoding::BigEndianUnicode()}) {
    TMemoryStream stream;
    source.SaveToStream(&stream, encoding);
    stream.SetPosition(0);
    TStringList loaded;
    // No encoding is passed, so the mark at position 0 has to reveal it.
    loaded.LoadFromStream(&stream);
    EXPECT_EQ(loaded.Text(), source.Text()) << Utf8Encode(encoding->EncodingName());
  }
}

TEST(MemoryStream, ReadsWritesAndSeeks) {
  TMemoryStream s;
  s.WriteBuffer("hello", 5);
  EXPECT_EQ(s.Size(), 5);
  // Three before the end of five is position 2, so "llo" remains.
  s.Seek(-3, TSeekOrigin::soEnd);
  char buf[8] = {};
  EXPECT_EQ(s.Read(buf, 8), 3);
  EXPECT_STREQ(buf, "llo");
  EXPECT_EQ(s.Read(buf, 8), 0);
  EXPECT_THROW(s.ReadBuffer(buf, 1), EReadError);
}

TEST(Component, OwnerFreesItsComponents) {
  static int alive = 0;
  struct Part : TComponent {
    explicit Part(TComponent* owner) : TComponent(owner) { ++alive; }
    ~Part() override { --alive; }
  };
  {
    TComponent owner;
    new Part(&owner);
    auto* second = new Part(&owner);
    EXPECT_EQ(owner.ComponentCount(), 2);
    // A component deleted directly leaves its owner's list; otherwise the owner would free it
    // again.
    delete second;
    EXPECT_EQ(owner.ComponentCount(), 1);
  }
  EXPECT_EQ(alive, 0);
}

}  // namespace
}  // namespace ostrel
