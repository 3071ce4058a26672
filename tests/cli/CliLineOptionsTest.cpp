// ostrel-cli's options that change what a line is, run end to end: one round trip each, and
// the mistakes that must end a run before it writes anything. Expected digests were made with
// Python's hashlib (the comment at each names the message).
// POSIX only: it runs the executable through the shell.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "cli/CliRunFixture.h"

namespace ostrel {
namespace {

using namespace cli_test;

TEST_F(CliEndToEnd, EachLineOptionRoundTrip) {
  struct Case {
    const char* args;
    std::string input, output, err;
  };
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72";   // md5 "abc"
  const std::string hi = "49f68a5c8493ec2c0bf489821c21fc3b";    // md5 "hi"
  const std::string cafe = "07117fe4a1ebd544965dc19573183da2";  // md5 of the UTF-8 of "café"
  const Case cases[] = {
      {"--normalize-trim -S", " abc \t\n", " abc \t," + abc + "\n", ""},
      {"--normalize-lower", "ABC\n", abc + "\n", ""},
      {"--normalize-nfc", "e\xCC\x81\n", "66ddcd97cfdeabb2f6fb8a999b4bc76f\n", ""},  // md5 "\u00e9"
      // sha256 "foo@example.com"
      {"--normalize-email -a sha256", " Foo@Example.COM \n",
       "321ba197033e81286fedb719d60d4ed5cecaed170733cb4a92013811afc0e3b6\n", ""},
      {"--hash-first -d :", "abc\n", abc + ":abc\n", ""},
      {"--hex-input -S", "$HEX[6869]\n", "$HEX[6869]," + hi + "\n", ""},
      {"--hex-input=lenient", "$HEX[6]\n", "22e26b7be5404fa9968b29f470b70140\n", ""},  // md5 "$HEX[6]"
      {"--hex-output -S", "a,b\n", "$HEX[612c62],b345e1dc09f20fdefdea469f09167892\n", ""},  // md5 "a,b"
      // md5 b"caf\xe9" and b"caf\xe8": distinct, and the bytes written as they are
      {"--raw -S", "caf\xE9\ncaf\xE8\n",
       "caf\xE9,961f50f6282239d09e48f812c1ca7276\ncaf\xE8,c617a404552b9fdf5cf01eeecbf8df8f\n", ""},
      {"--raw --hash-first --hex-output", "caf\xE9\n", "961f50f6282239d09e48f812c1ca7276,$HEX[636166e9]\n", ""},
      {"--encoding latin1 -S", "caf\xE9\n", "caf\xC3\xA9," + cafe + "\n", ""},
      {"--encoding windows-1252", "caf\xE9\n", cafe + "\n", ""},
      // md5 of "caf\ufffd" (UTF-8) twice, md5 "ok"
      {"", "caf\xE9\ncaf\xE8\nok\n",
       "4abe02e4770d7efb93df9f3253c98f12\n4abe02e4770d7efb93df9f3253c98f12\n444bcb3a3fcf8389296c49467f27e1d6\n",
       "ostrel-cli: warning: 2 lines held bytes that are not UTF-8 and were hashed with U+FFFD in their place; "
       "--raw hashes the bytes as they are, --encoding NAME reads another code page\n"},
      {"-j 3", "x\xFF\n", "", "ostrel-cli: warning: 1 line held bytes that are not UTF-8 and was hashed with U+FFFD"},
      // Every decoder warns in its own terms; the input still hashes as U+FFFD where it was replaced.
      {"--encoding ascii", "caf\xE9\ncaf\xE8\nok\n",
       "4abe02e4770d7efb93df9f3253c98f12\n4abe02e4770d7efb93df9f3253c98f12\n444bcb3a3fcf8389296c49467f27e1d6\n",
       "ostrel-cli: warning: 2 lines held bytes that are not ASCII and were hashed with U+FFFD in their place; "},
      {"--encoding cp1252 -j 2", "a\x81\nb\n", "", "ostrel-cli: warning: 1 line held bytes that are not CP1252 and was"},
      {"--encoding iso-8859-6", "a\xA1\n\xC7\n", "", "ostrel-cli: warning: 1 line held bytes that are not ISO-8859-6 "},
      {"", std::string("\xFF\xFE" "a\0\0\xD8\n\0b\0", 10), "",
       "ostrel-cli: warning: 1 line held bytes that are not UTF-16LE and was hashed"},
      {"", std::string("\xFE\xFF\0a\0\n\0", 7), "", "ostrel-cli: warning: 1 line held bytes that are not UTF-16BE "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    WriteBytes(dir.Path("in.txt"), c.input);
    const TResult r = Cli(std::string("-l ") + c.args + " -o " + dir.Path("out.txt") + " " + dir.Path("in.txt"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    if (!c.output.empty()) {
      EXPECT_EQ(ReadBytes(dir.Path("out.txt")), c.output);
    }
    EXPECT_EQ(r.Err.substr(0, c.err.size()), c.err);
    if (c.err.empty()) {
      EXPECT_EQ(r.Err, "");
    }
  }
}

// What --hex-output writes as the source, --hex-input reads back as the message that was
// hashed: hashing the written sources again gives the same digests.
TEST_F(CliEndToEnd, HexOutputReadsBackAsWhatWasHashed) {
  WriteBytes(dir.Path("in.txt"), "$HEX[6869]\n$HEX[zz]\n$HEX[\nplain\n");
  for (const char* args : {"", "--hex-input=lenient", "--raw", "--raw --hex-input=lenient", "-j 3"}) {
    SCOPED_TRACE(args);
    const TResult first = Cli(std::string("-S --hex-output ") + args + " -o " + dir.Path("first.txt") + " " + dir.Path("in.txt"));
    ASSERT_EQ(first.Status, 0) << first.Err;
    std::string sources, digests;
    std::istringstream lines(ReadBytes(dir.Path("first.txt")));
    for (std::string line; std::getline(lines, line);) {
      const size_t comma = line.rfind(',');
      ASSERT_NE(comma, std::string::npos) << line;
      sources += line.substr(0, comma) + "\n";
      digests += line.substr(comma + 1) + "\n";
    }
    WriteBytes(dir.Path("sources.txt"), sources);
    const TResult again = Cli("--hex-input -o " + dir.Path("again.txt") + " " + dir.Path("sources.txt"));
    ASSERT_EQ(again.Status, 0) << again.Err << sources;
    EXPECT_EQ(ReadBytes(dir.Path("again.txt")), digests) << sources;
  }
}

TEST_F(CliEndToEnd, MistakesEndTheRunAndTouchNoFile) {
  WriteBytes(dir.Path("in.txt"), "ok\n$HEX[6869]\n$HEX[686]\nlast\n");
  struct Case {
    const char* args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--hex-input", 1,
       "line 3: malformed $HEX[...] line: an even number of hexadecimal digits between \"$HEX[\" and \"]\" was "
       "expected; --hex-input=lenient hashes such a line as its text"},
      {"--hex-input -j 3", 1, "line 3: malformed $HEX[...] line"},
      {"--hex-input --append", 1, "line 3: malformed $HEX[...] line"},
      {"--hex-input --raw", 1, "line 3: malformed $HEX[...] line"},
      {"--hex-input=maybe", 2, "--hex-input 'maybe' is neither strict nor lenient"},
      {"--hex-input=", 2, "option '--hex-input' needs a value after '='"},
      {"--encoding klingon", 2,
       "unknown encoding 'klingon' (utf-8, latin1, iso-8859-N (N 1-11, 13-16), cpNNNN, windows-NNNN, ascii, koi8-r, "
       "koi8-u)"},
      {"--encoding cp99999", 2, "encoding 'cp99999' is not available on this system"},
      {"--raw --encoding latin1", 2, "--raw hashes the bytes as they are and reads no encoding: drop --encoding"},
      {"--raw --normalize-email", 2,
       "--raw hashes the bytes as they are: the --normalize-* options work on text and cannot go with it"},
      {"--normalize-nfc --hex-input=lenient", 2,
       "--hex-input takes $HEX[...] lines as exact bytes: the --normalize-* options cannot go with it"},
      {"--hex-output", 2, "--hex-output needs --out-source or --hash-first"},
  };
  for (const auto& c : cases) ExpectMistakeTouchesNoFile(c.args, c.status, c.message);
}

TEST_F(CliEndToEnd, HelpShowsEveryLineOptionWithAnExample) {
  const std::string help = Cli("--help").Out;
  for (const char* option : {"--normalize-trim", "--normalize-lower", "--normalize-nfc", "--normalize-email",
                             "--hash-first", "--hex-input", "--hex-output", "--raw", "--encoding"}) {
    SCOPED_TRACE(option);
    // The six leading spaces find the option's own indented entry in the help, not a mention of it
    // inside another option's text.
    const size_t at = help.find(std::string("      ") + option);
    ASSERT_NE(at, std::string::npos);
    // Trim, lower and nfc are excused from having an example; --normalize-email and the options
    // outside that group need one. The search starts at the entry, so an example printed earlier
    // does not count.
    if (std::string(option).rfind("--normalize-", 0) != 0 || std::string(option) == "--normalize-email") {
      EXPECT_NE(help.find("e.g. ostrel-cli", at), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace ostrel

#endif  // _WIN32
