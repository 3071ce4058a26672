/*
 * Runs small and large delimited tables through the table hashing and compares the output byte for
 * byte. A test builds its options, usually with Md5Columns, hands them to RunTableOn with the
 * input and a number of threads, and then checks the written bytes, the counts or the column
 * layout. Bad rows are expected as ETableRowError and columns that cannot be used as
 * ETableColumnError. Many cases run on one and on several threads, because neither the output nor
 * the reported row may depend on that number.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/TableHashRun.h"
#include "engine/TableTestSupport.h"

namespace ostrel {
namespace {

using namespace table_test;

TEST(TableHashRun, HashedFieldsAreReplacedAndEveryOtherByteStays) {
  struct Case {
    const char* name;
    TTableOptions options;
    std::string in, out;
  };
  // Without a header the column is chosen by its position, counted from 1, and the first row is
  // data too: "a,b" becomes a and the digest of b.
  TTableOptions noHeader = Md5Columns({u"2"});
  noHeader.Header = false;
  TTableOptions semicolons = Md5Columns({u"v"});
  semicolons.Delimiter = ';';
  // A hashed field is written without quotes: "a""b,c" is read as a"b,c and replaced by its bare
  // digest, while the neighbouring field of four quotes is copied unchanged. A quoted empty value
  // in a hashed column also loses its quotes, so "",2 becomes ,2.
  const Case cases[] = {
      {"quotes around other fields stay", Md5Columns({u"Email"}), "Email,Name\nA@x.com,\"Smith, J\"\n",
       "Email,Name\n" + Md5("A@x.com") + ",\"Smith, J\"\n"},
      {"byte-order mark, CR LF and a last row without a row end", Md5Columns({u"v"}),
       "\xEF\xBB\xBFid,v\r\n1,x\r\n2,y", "\xEF\xBB\xBFid,v\r\n1," + Md5("x") + "\r\n2," + Md5("y")},
      {"a quoted value is hashed without its quotes", Md5Columns({u"v"}), "v,w\n\"a\"\"b,c\",\"\"\"\"\n",
       "v,w\n" + Md5("a\"b,c") + ",\"\"\"\"\n"},
      {"breaks inside quotes, mixed row ends", Md5Columns({u"v"}), "n,v\r\n\"l1\nl2\",x\n\"a\r\nb\",y\r\n",
       "n,v\r\n\"l1\nl2\"," + Md5("x") + "\n\"a\r\nb\"," + Md5("y") + "\r\n"},
      {"empty values stay empty, quoted or not", Md5Columns({u"v"}), "v,w\n,1\n\"\",2\n", "v,w\n,1\n,2\n"},
      {"columns by number without a header", noHeader, "a,b\nc,d\n", "a," + Md5("b") + "\nc," + Md5("d") + "\n"},
      {"another delimiter", semicolons, "k;v\n\"x;y\";a,b\n", "k;v\n\"x;y\";" + Md5("a,b") + "\n"},
      {"header names compare without case when none is exact", Md5Columns({u"EMAIL"}), "email\nq\n",
       "email\n" + Md5("q") + "\n"},
      {"only a header", Md5Columns({u"v"}), "v\r\n", "v\r\n"},
      {"nothing at all", Md5Columns({u"v"}), "", ""},
  };
  for (const Case& c : cases)
    for (const int32_t threads : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", threads " + std::to_string(threads));
      EXPECT_EQ(RunTableOn(c.options, c.in, threads).Output, c.out);
    }
}

TEST(TableHashRun, ARowThatCannotBeReadStopsTheRunNamingIt) {
  struct Case {
    std::string in;
    int64_t row;
    const char* message;
  };
  // Row numbers count from 1 and include the header, so the short row after one data row is row 3.
  // An unclosed quote takes in everything up to the end of the input, yet the error names the row
  // in which it opened.
  const Case cases[] = {
      {"a,b\n1,2\n3\n4,5\n", 3, "row 3 has 1 fields, the first row 2"},
      {"a,b\n1,2\n3,4,5\n", 3, "row 3 has 3 fields, the first row 2"},
      {"a,b\n1,2\n\"3,4\n5,6\n", 3, "row 3: a quoted field is not closed before the end"},
      {"a,b\n\"1\"x,2\n", 2, "row 2: a closing quote is followed by text"},
      {"\"a,b\n", 1, "row 1: a quoted field is not closed"},
  };
  for (const Case& c : cases)
    for (const int32_t threads : {1, 2}) {
      SCOPED_TRACE(c.in + ", threads " + std::to_string(threads));
      try {
        // No header here is called "1", so it is taken as a position, which suits every case
        // whatever its header holds.
        RunTableOn(Md5Columns({u"1"}), c.in, threads);
        ADD_FAILURE() << "no error";
      } catch (const ETableRowError& e) {
        EXPECT_EQ(e.Row(), c.row);
        // Finding the text at position 0 means that the message starts with it; the full message
        // may go on with an explanation.
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
      }
    }
}

// Enough rows for many blocks: every thread count writes the bytes of one thread, and the
// first bad row is the one named whichever worker finds it.
TEST(TableHashRun, ManyBlocksOnSeveralThreadsGiveTheBytesOfOne) {
  // The header name is quoted because it contains the delimiter, and the column is asked for by
  // its unquoted form. Every seventh row has a line break and doubled quotes inside a field, and
  // row ends alternate between LF and CR LF, so a line break alone does not show where a row ends.
  std::string in = "id,\"e,mail\",note\r\n";
  for (int i = 0; i < 40000; ++i)
    in += std::to_string(i) + ",user" + std::to_string(i) + "@x.com," +
          (i % 7 == 0 ? "\"multi\nline, \"\"quoted\"\"\"" : "plain") + (i % 3 ? "\r\n" : "\n");
  TTableOptions options = Md5Columns({u"e,mail"});
  const TTableRun one = RunTableOn(options, in, 1);
  // The header is not counted among the rows.
  EXPECT_EQ(one.Result.Rows, 40000);
  // Row 39998 ends in CR LF because 39998 % 3 is 2, and row 39999 has the plain note because 39999
  // % 7 is 1.
  EXPECT_NE(one.Output.find("\r\n39999," + Md5("user39999@x.com") + ",plain"), std::string::npos);
  for (const int32_t threads : {2, 4}) EXPECT_EQ(RunTableOn(options, in, threads).Output, one.Output) << threads;

  // The header and 40000 rows come first, so the two-field row is row 40002 of a three-field
  // table. All the data rows follow it again, which leaves other workers later rows to process
  // while the error is found.
  const std::string bad = in + "1,2\n" + in.substr(in.find('\n') + 1);
  for (const int32_t threads : {1, 4}) {
    try {
      RunTableOn(options, bad, threads);
      ADD_FAILURE() << "no error";
    } catch (const ETableRowError& e) {
      EXPECT_EQ(e.Row(), 40002) << threads;
    }
  }
}

TEST(TableHashRun, ColumnsTheTableDoesNotHaveAreNamedWithTheHeader) {
  try {
    RunTableOn(Md5Columns({u"Mail"}), "Email,Phone\nx,y\n", 1);
    ADD_FAILURE();
  } catch (const ETableColumnError& e) {
    EXPECT_STREQ(e.what(), "unknown column 'Mail' (the header: 1 'Email', 2 'Phone')");
  }
  // The table has two fields, so position 3 does not exist. Without a header this can only be
  // judged from the width of the data.
  TTableOptions noHeader = Md5Columns({u"3"});
  noHeader.Header = false;
  EXPECT_THROW(RunTableOn(noHeader, "a,b\n", 1), ETableColumnError);
  const TTableProfile x = ShippedProfile("x");
  TTableOptions phone = Md5Columns({u"Phone"});
  phone.Columns[0].Kind = TFieldKind::Phone;
  // The options keep a pointer to the profile, so the profile must outlive every run that uses
  // them.
  phone.Profile = &x;
  EXPECT_THROW(RunTableOn(phone, "Phone\n1\n", 1), ETableColumnError) << "x has no rule for telephone numbers";
}

TEST(TableHashRun, SeveralDigestsGiveAColumnEachAndEncodingsApply) {
  TTableOptions options = Md5Columns({u"v"});
  options.Hash.HashTypes = {0, 2};  // md5, sha256
  options.Hash.Encoding = TDigestEncoding::Base64Url;
  const std::string out = RunTableOn(options, "k,v\n1,abc\n2,\n", 2).Output;
  // Each algorithm adds its name to the header and gets its own field, so one hashed column
  // becomes two. The empty value stays empty in both, which turns "2," into "2,,".
  EXPECT_EQ(out, "k,v_md5,v_sha256\n1," + Digest(u"md5", "abc", TDigestEncoding::Base64Url) + "," +
                     Digest(u"sha256", "abc", TDigestEncoding::Base64Url) + "\n2,,\n");
}

TEST(TableHashRun, CountsAndWhatBecomesOfInvalidValuesAndDigests) {
  // The header is row 1, so the values are: valid in row 2, invalid in row 3, empty in row 4, a
  // digest in row 5 and invalid in row 6. By default invalid values are hashed as well as counted,
  // which gives 3 hashed and 2 invalid. The digest is passed through unchanged and counted apart.
  const std::string in = "Email\nok@x.com\nbad\n\n" + Md5("z") + "\nalso-bad@nodot\n";
  TTableOptions options = Md5Columns({u"Email"});
  options.Columns[0].Kind = TFieldKind::Email;
  TTableRun run = RunTableOn(options, in, 1);
  const TTableColumnCounts& n = run.Result.Counts.at(0);
  EXPECT_EQ(n.Hashed, 3);
  EXPECT_EQ(n.Invalid, 2);
  EXPECT_EQ(n.FirstInvalid, 3);
  EXPECT_EQ(n.Empty, 1);
  EXPECT_EQ(n.FirstEmpty, 4);
  EXPECT_EQ(n.Digests, 1);
  EXPECT_EQ(n.FirstDigest, 5);
  EXPECT_EQ(run.Output, "Email\n" + Md5("ok@x.com") + "\n" + Md5("bad") + "\n\n" + Md5("z") + "\n" +
                            Md5("also-bad@nodot") + "\n");

  options.Invalid = TInvalidValues::Keep;
  EXPECT_EQ(RunTableOn(options, in, 1).Output,
            "Email\n" + Md5("ok@x.com") + "\nbad\n\n" + Md5("z") + "\nalso-bad@nodot\n");
  options.Invalid = TInvalidValues::Empty;
  EXPECT_EQ(RunTableOn(options, in, 2).Output, "Email\n" + Md5("ok@x.com") + "\n\n\n" + Md5("z") + "\n\n");
  options.Invalid = TInvalidValues::Hash;
  // With Rehash on, the digest in row 5 is treated like any other value: it is hashed again and
  // fails the e-mail check, so Invalid rises from 2 to 3 and Digests falls to 0.
  options.Rehash = true;
  run = RunTableOn(options, in, 2);
  EXPECT_EQ(run.Output.substr(run.Output.find(Md5("bad"))), Md5("bad") + "\n\n" + Md5(Md5("z")) + "\n" +
                                                                Md5("also-bad@nodot") + "\n");
  EXPECT_EQ(run.Result.Counts[0].Digests, 0);
  EXPECT_EQ(run.Result.Counts[0].Invalid, 3) << "a digest is no e-mail address";
  options.Invalid = TInvalidValues::Error;
  try {
    RunTableOn(options, in, 2);
    ADD_FAILURE();
  } catch (const ETableRowError& e) {
    // Row 6 is invalid too, but the earliest bad row must be the one reported, on two threads as
    // well.
    EXPECT_EQ(e.Row(), 3);
    EXPECT_STREQ(e.what(), "row 3: column 'Email' holds an invalid e-mail address") << "never the value itself";
  }
}

TEST(TableHashRun, AProfileFindsItsColumnsAndKeepsWhatItDoesNotHash) {
  SKIP_WITHOUT_PHONE_NUMBERS();
  const TTableProfile google = ShippedProfile("google");
  TTableOptions options;
  options.Profile = &google;
  options.Region = u"US";
  options.Hash.HashType = *google.HashType();
  const TTableRun run = RunTableOn(options,
                                   "Email,Phone,First Name,Last Name,Country,Zip,Other\n"
                                   " John.Smith@Gmail.com ,(212) 565-0000,Mary Ann,O Brien,us,10001,x\n",
                                   1);
  // The address is trimmed and lower-cased but keeps its dot, the number becomes +12125650000, and
  // the names lose their spaces as well as their capitals. Country is part of the layout below,
  // yet its value is written as it was read.
  EXPECT_EQ(run.Output, "Email,Phone,First Name,Last Name,Country,Zip,Other\n" + Sha256("john.smith@gmail.com") + "," +
                            Sha256("+12125650000") + "," + Sha256("maryann") + "," + Sha256("obrien") + ",us,10001,x\n");
  ASSERT_EQ(run.Result.Layout.Columns().size(), 5u) << "Email, Phone, both names and Country; Zip is kept";
  EXPECT_EQ(run.Result.Layout.Columns()[4].Kind, TFieldKind::Country);
}

// A build that cannot parse telephone numbers says so before it reads a row, rather than
// hashing numbers as they were typed, which no platform would match.
TEST(TableHashRun, APhoneColumnIsRefusedWhereTheBuildHasNoLibphonenumber) {
  if (TPhoneNormaliser::Available()) GTEST_SKIP() << "this build parses telephone numbers";
  const TTableProfile google = ShippedProfile("google");
  TTableOptions options;
  options.Profile = &google;
  options.Hash.HashType = *google.HashType();
  try {
    RunTableOn(options, "Email,Phone\na@b.com,+12125650000\n", 1);
    ADD_FAILURE();
  } catch (const ETableColumnError& e) {
    EXPECT_STREQ(e.what(), "column 'Phone': telephone numbers are not available in this build (it has no libphonenumber)");
  }
  // Naming only Email leaves the telephone column out of the selection, so the same profile can
  // run here and the number is copied as it stands.
  options.Columns = {{u"Email", std::nullopt}};
  EXPECT_EQ(RunTableOn(options, "Email,Phone\na@b.com,+12125650000\n", 1).Output,
            "Email,Phone\n" + Sha256("a@b.com") + ",+12125650000\n");
}

}  // namespace
}  // namespace ostrel
