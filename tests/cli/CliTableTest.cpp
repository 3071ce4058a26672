// ostrel-cli --csv, run as a program: its mistakes leave every file as it was, its manifest
// reproduces its run, and a second implementation of the google rules agrees on a large table.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "cli/CliRunFixture.h"

namespace ostrel::cli_test {
namespace {

// The tests below write their table to In(), run the program on it through Cli or Shell, and then
// compare the exit status, the error text and the files it wrote.
class CliTable : public CliEndToEnd {
 protected:
  std::string In() { return dir.Path("in.txt"); }
};

// Status 2 goes with a mistake in the arguments, status 1 with contents or files that fail once
// the arguments are understood: a bad profile line, a key file that cannot be opened, a row of the
// wrong length.
TEST_F(CliTable, MistakesWriteNothingAndSayWhat) {
  // The last row has no comma. The header counts as row 1, so this is the row 3 with 1 field where
  // 2 are wanted. Cases that expect another message also show that their check speaks up before
  // this row does.
  WriteBytes(In(), "Email,Phone\na@x.com,2125650000\nb@x.com\n");
  WriteBytes(dir.Path("bad.profile"), "title: t\nemail: trim loud\n");
  // The quote opened in row 2 runs to the end of the file, so the error can only be known once the
  // input is used up.
  WriteBytes(dir.Path("in2.txt"), "Email\n\"a@x.com\n");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--csv --columns Mail", 2, "unknown column 'Mail' (the header: 1 'Email', 2 'Phone')"},
      {"--csv --columns Email:mail", 2, "unknown kind 'mail' in --columns"},
      {"--csv --profile nosuch", 2, "unknown profile 'nosuch' ("},
      {"--csv --profile " + dir.Path("bad.profile"), 1, "profile bad, line 2: 'loud' is not a rule for email"},
      {"--csv --columns Phone:phone --region QQ", 2, "--region 'QQ' is not a region code"},
      {"--csv --columns Email --hmac-key-file " + dir.Path("nokey"), 1, "Cannot open file"},
      {"--csv --columns Email", 1, "row 3 has 1 fields, the first row 2"},
      {"--csv --columns Email --report " + dir.Path("r.json") + " --manifest " + dir.Path("m.json"), 1, "row 3 has"},
      {"--csv -r --columns Email", 2, "--csv takes a static salt only"},
      {"--columns Email", 2, "--columns, --no-header"},
  };
  for (const Case& c : cases) ExpectMistakeTouchesNoFile(c.args, c.status, c.message);
  const TResult r = Cli("--csv --columns Email -o " + dir.Path("o.csv") + " " + dir.Path("in2.txt"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("row 2: a quoted field is not closed"), std::string::npos) << r.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("o.csv")));
  // The run just above asks for no report. This looks back to the case in the table that named
  // r.json and failed at row 3.
  EXPECT_FALSE(std::filesystem::exists(dir.Path("r.json")));
}

// A value can be counted twice: "bad" and "12" are hashed as they stand and also counted as
// invalid. That is why each column shows 2 hashed, 1 empty and 1 invalid for only 3 rows.
TEST_F(CliTable, ReportCountsEachColumnWithTheFirstRows) {
  WriteBytes(In(), "Email,Phone\na@x.com,+12125650000\nbad,\n,12\n");
  const TResult r = Cli("--csv --profile google --report " + dir.Path("r.json") + " -o " + dir.Path("o.csv") + " " + In());
  ASSERT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(r.Err,
            "Email (email): 2 hashed, 1 empty, 1 invalid, 0 already digests\n"
            "Phone (phone): 2 hashed, 1 empty, 1 invalid, 0 already digests\n");
  const std::string report = ReadBytes(dir.Path("r.json"));
  // The row total leaves the header out, but the first_..._row numbers below count it as row 1. So
  // "bad" in the second data row is reported as row 3, and the empty address after it as row 4.
  EXPECT_NE(report.find("\"rows\": 3"), std::string::npos) << report;
  // The search text spans several lines, so it fixes the order of the members and their
  // indentation too. A kind that did not occur gets null, not 0.
  EXPECT_NE(report.find("\"name\": \"Email\",\n      \"field\": 1,\n      \"kind\": \"email\",\n      \"hashed\": 2,\n"
                        "      \"empty\": 1,\n      \"invalid\": 1,\n      \"already_digests\": 0,\n"
                        "      \"first_empty_row\": 4,\n      \"first_invalid_row\": 3,\n      \"first_digest_row\": null"),
            std::string::npos)
      << report;
}

// A copy of the program without its telephone-number module beside it (nor installed near
// it) runs tables as before, and refuses a phone column, naming where the module was looked for.
TEST_F(CliTable, WithoutItsModuleAPhoneColumnIsRefusedSayingWhereItWasLookedFor) {
  std::filesystem::create_directories(dir.Path("bin"));
  // Only the program file is copied, into a directory made for it, so a module lying next to the
  // built program is not next to this copy.
  std::filesystem::copy_file(OSTREL_CLI_PATH, dir.Path("bin/ostrel-cli"));
  const std::string lone = dir.Path("bin/ostrel-cli");
  WriteBytes(In(), "Email,Phone\na@x.com,2125650000\n");
  // The region is given but Phone is not among the columns, so naming a region must not by itself
  // call for the module.
  const std::string run = " -q --csv --region US --columns Email -o ";
  ASSERT_EQ(Shell(lone + run + dir.Path("lone.csv") + " " + In()).Status, 0);
  ASSERT_EQ(Cli(run + dir.Path("built.csv") + " " + In()).Status, 0);
  EXPECT_EQ(ReadBytes(dir.Path("lone.csv")), ReadBytes(dir.Path("built.csv")));
  // The column that was not named passes through with its digits unhashed.
  EXPECT_NE(ReadBytes(dir.Path("lone.csv")).find(",2125650000\n"), std::string::npos);

  const TResult refused = Shell(lone + " --csv --columns Email,Phone:phone -o " + dir.Path("o.csv") + " " + In() + " 2>" +
                                    dir.Path("err"),
                                "", dir.Path("err"));
  EXPECT_EQ(refused.Status, 2);
  // rfind with position 0 can match only at the start, so this tests that the message begins with
  // the text. What follows the comma, the other places searched, is left open.
  EXPECT_EQ(refused.Err.rfind("ostrel-cli: column 'Phone': telephone numbers are not available in this build (it has "
                              "no libphonenumber): there is no libostrel_phone.so in " +
                                  dir.Path("bin") + ", ",
                              0),
            0u)
      << refused.Err;
  EXPECT_FALSE(std::filesystem::exists(dir.Path("o.csv")));
}

// A partner given only the manifest (and the salt, whose fingerprint it checks) hashes the
// same table to the same bytes.
TEST_F(CliTable, TheManifestReproducesTheRun) {
  // The first number has no country code and can be read only with the region, while the second
  // carries its own +44. The address has capitals, a dot and a +x tag, so a run under other
  // profile rules could give other bytes.
  WriteBytes(In(), "id;Mail;Tel\n1;A.B+x@Gmail.com;(212) 565-0000\n2;c@d.org;+44 20 7946 0958\n");
  const TResult first = Cli("--csv -d ';' --profile google-ec --region US --columns Mail:email,Tel:phone -a sha256,md5 "
                            "-s pepper -t 2 --manifest " + dir.Path("m.json") + " -o " + dir.Path("a.csv") + " " + In());
  ASSERT_EQ(first.Status, 0) << first.Err;
  const std::string manifest = ReadBytes(dir.Path("m.json"));
  EXPECT_EQ(manifest.find("pepper"), std::string::npos) << "the salt only by its fingerprint";
  // Reads the first scalar member called key. Group 2 takes part only when the value is in quotes
  // and then gives it without them; otherwise group 1 holds the bare text up to a comma or line
  // end. Its own m keeps it from overwriting the matches held by the test.
  auto value = [&](const std::string& key) {
    std::smatch m;
    EXPECT_TRUE(std::regex_search(manifest, m, std::regex("\"" + key + "\": (\"([^\"]*)\"|[^,\\n]*)"))) << key;
    return m[2].matched ? m[2].str() : m[1].str();
  };
  std::smatch m;
  ASSERT_TRUE(std::regex_search(manifest, m, std::regex("\"algorithms\": \\[([^\\]]*)\\]")));
  // Dropping quotes and blanks turns the inside of the JSON array, "sha256", "md5", into the form
  // the -a option takes: sha256,md5.
  std::string algorithms = std::regex_replace(m[1].str(), std::regex("[\" ]"), "");
  std::string columns;
  // Relies on name, field and kind standing next to each other in this order. Each match becomes
  // name:kind, and joined by commas they give Mail:email,Tel:phone.
  const std::regex column("\"name\": \"([^\"]*)\",\\s*\"field\": \\d+,\\s*\"kind\": \"([^\"]*)\"");
  for (std::sregex_iterator it(manifest.begin(), manifest.end(), column), end; it != end; ++it)
    columns += (columns.empty() ? "" : ",") + (*it)[1].str() + ":" + (*it)[2].str();
  ASSERT_TRUE(std::regex_search(manifest, m, std::regex("\"profile\": \\{\"name\": \"([^\"]*)\"")));
  const std::string profile = m[1].str();
  ASSERT_TRUE(std::regex_search(manifest, m, std::regex("\"salt\": \\{\"type\": (\\d), \"fingerprint\": \"([0-9a-f]{16})\"")));
  const std::string saltType = m[1].str(), fingerprint = m[2].str();

  // The settings come from the first manifest; only the salt and the file names are supplied
  // again. The delimiter and the columns are quoted because the shell would take a bare semicolon
  // as the end of the command.
  const std::string args = "--csv -d '" + value("delimiter") + "' --profile " + profile + " --region " + value("region") +
                           " --columns '" + columns + "' -a " + algorithms + " --digest-encoding " + value("encoding") +
                           " -s pepper -t " + saltType + " --manifest " + dir.Path("m2.json") + " -o " +
                           dir.Path("b.csv") + " " + In();
  const TResult second = Cli(args);
  ASSERT_EQ(second.Status, 0) << second.Err << args;
  EXPECT_EQ(ReadBytes(dir.Path("b.csv")), ReadBytes(dir.Path("a.csv"))) << args;
  EXPECT_NE(ReadBytes(dir.Path("m2.json")).find(fingerprint), std::string::npos) << "the same salt";
  // The last two checks tie the parsed text to what the first run was given, so equal output
  // cannot come from patterns that picked up something else.
  EXPECT_EQ(algorithms, "sha256,md5");
  EXPECT_EQ(columns, "Mail:email,Tel:phone");
}

// 100,000 generated rows: Python's csv and hashlib, with the google rules written again in
// the test's script, read the same values out of ostrel-cli's table.
TEST_F(CliTable, PythonsCsvAndHashlibAgreeOnALargeTable) {
  // A fixed seed makes the generator give the same sequence of numbers in each run.
  std::mt19937 random(24);
  auto pick = [&](const std::vector<std::string>& options) { return options[random() % options.size()]; };
  std::string table = "Email,Phone,First Name,Last Name,Country,Zip\r\n";
  for (int i = 0; i < 100000; ++i) {
    const std::string n = std::to_string(random() % 1000000);
    const std::string area = std::to_string(200 + random() % 700), line = std::to_string(1000 + random() % 9000);
    // Drawn once and put on both sides of the address, so a field that opens with a quote also
    // closes with one.
    const std::string quote = pick({"", "\""});
    // A doubled quote stands for one quote inside a quoted field but for two characters in an
    // unquoted one, and both occur. "Li\nWu" holds a line break, so the file has more lines than
    // rows, and the row ends alternate between LF and CRLF. The ü is split over two literals
    // because the c after it is a hex digit and would be read as part of the escape.
    table += quote + pick({"", " "}) + pick({"Ann", "B\xC3\xB6rk", "O\"\"Neil", "x"}) + "." +
             n + "@" + pick({"Example.com", "gmail.com", "b\xC3\xBC" "cher.de"}) + pick({"", " "}) + quote + "," +
             pick({"(" + area + ") 555-" + line, "+1 " + area + " 555 " + line, "", area + "555" + line}) + "," +
             pick({"Mary Ann", " Jos\xC3\xA9 ", "\"Smith, Jr.\"", ""}) + "," + pick({"Lee", "Van Der Berg", "\"Li\nWu\""}) +
             "," + pick({"US", "\"US\""}) + "," + pick({"10001", "\"02134\"", ""}) + (i % 2 ? "\r\n" : "\n");
  }
  WriteBytes(In(), table);
  const TResult r = Cli("-q --csv --profile google --region US -j 3 -o " + dir.Path("out.csv") + " " + In());
  ASSERT_EQ(r.Status, 0) << r.Err;
  // The script's errors go into the same file as its output, so a traceback is shown when the
  // status check fails and also breaks the exact comparison below.
  const TResult py = Shell("/usr/bin/python3 " + std::string(OSTREL_SOURCE_DIR) + "/tests/cli/table_reference.py " +
                               In() + " " + dir.Path("out.csv") + " >" + dir.Path("py.txt") + " 2>&1",
                           dir.Path("py.txt"));
  EXPECT_EQ(py.Status, 0) << py.Out;
  EXPECT_EQ(py.Out, "rows: 100000\n");
}

}  // namespace
}  // namespace ostrel::cli_test
#endif  // _WIN32
