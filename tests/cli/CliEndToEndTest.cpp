// Runs the ostrel-cli executable and compares its output with what the window's "File"
// destination writes: a file reader with 1 KiB blocks, a file writer with no encoding and
// 1 KiB buffer, the byte-order mark and line break set, then the engine.
// POSIX only: it runs the executable through the shell.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "OstrelVersion.h"
#include "cli/CliRunFixture.h"
#include "rtl/FileStream.h"

namespace ostrel {
namespace {

using namespace cli_test;

// Runs ostrel-cli through the shell and checks bytes written, messages and exit statuses, either
// against fixed text or against what WindowWrites makes from the same input. A TOptionSet holds
// one run twice, as command-line text and as engine options, and the two must agree. The tests
// write their inputs into the fixture's folder and read the results back from there. CliFileSafety
// adds a working folder of its own, whose listing and inode numbers show a file that was replaced
// or left behind. Without a POSIX shell a single skipped test stands in for them.
struct TOptionSet {
  const char* args;
  THashListOptions options;
  bool bom;
  const char16_t* lineBreak;
};

// Fields not set here keep the defaults of THashListOptions. The default delimiter has to be the
// one the program uses without -d, because the sha1 set below passes -S and no -d.
THashListOptions Options(uint8_t hashType, const char16_t* salt, int32_t saltType, bool lower, bool outSource,
                         const char16_t* delimiter = u",") {
  THashListOptions o;
  o.HashType = hashType;
  o.Salt = salt;
  o.SaltType = saltType;
  o.LowerCase = lower;
  o.OutSource = outSource;
  o.Delimiter = delimiter;
  return o;
}

TEST_F(CliEndToEnd, WritesTheBytesTheWindowWritesForEveryKindOfInput) {
  // The seed is fixed, so a failure comes back with the same bytes on the next run.
  std::mt19937 rng(11);
  std::string binary(20000, '\0');
  // About one byte in seven is forced to NUL. The others are the low byte of a random number, so
  // line breaks and invalid UTF-8 turn up by chance.
  for (auto& b : binary) b = static_cast<char>(rng() % 7 == 0 ? 0 : rng());
  // The UTF-16 text needs its length of 8, since a plain literal would end at the NUL after "a".
  // Its mark is a separate literal because "\xFEa" would be read as one escape. The long line of
  // 1,000,000 characters passes the cut of 65535 and becomes 16 pieces.
  const std::pair<const char*, std::string> inputs[] = {
      {"plain", "abc\r\nhello world\n\nlast"},
      {"marked", "\xEF\xBB\xBF\xC3\xA9\r\nx\r\n"},
      {"utf16", std::string("\xFF\xFE" "a\0\n\0\xE9\0", 8)},
      {"invalid", "caf\xE9\n\xFF\xFE\xFD\n"},
      {"lone-mark", "\xFF\xFE"},
      {"binary", binary},
      {"long-line", std::string(1000000, 'x') + "\ny"},
      {"empty", ""},
      {"only-mark", "\xEF\xBB\xBF"},
  };
  // The first set gives no options and so pins the program's defaults: hash type 0, no salt,
  // upper-case digests without their source, no mark and LF. Values such as ';' and 'p q' are
  // quoted for the shell.
  const TOptionSet sets[] = {
      {"", Options(0, u"", 0, false, false), false, u"\n"},
      {"-a sha256 -l -S -d ';'", Options(2, u"", 0, true, true, u";"), false, u"\n"},
      {"-s xy -t 3 -a SHA-512 --line-ending crlf --bom", Options(4, u"xy", 3, false, false), true, u"\r\n"},
      {"-a sha1 -s 'p q' -t 6 -l -S -j 3", Options(1, u"p q", 6, true, true), false, u"\n"},
  };
  for (const auto& [name, bytes] : inputs) {
    const std::string in = dir.Path(std::string(name) + ".txt");
    WriteBytes(in, bytes);
    for (const auto& set : sets) {
      // Both output files are used again for the next set and input, so each run after the first
      // must also replace a file that already holds other bytes, often more of them.
      WindowWrites(in, dir.Path("window.txt"), set.options, false, set.bom, set.lineBreak);
      const TResult r = Cli(std::string(set.args) + " -o " + dir.Path("cli.txt") + " " + in);
      EXPECT_EQ(r.Status, 0) << name << " " << set.args << ": " << r.Err;
      EXPECT_EQ(ReadBytes(dir.Path("cli.txt")), ReadBytes(dir.Path("window.txt"))) << name << " " << set.args;
    }
  }
}

// A regular file is read in parts by each worker, a pipe in turn: the bytes written are the
// same, whatever the threads, also from standard input that is a file and was partly read
// before (the run reads from where it stands, and leaves it at the end).
TEST_F(CliEndToEnd, AFileAndAPipeWriteTheSameBytesWhateverTheThreads) {
  // The expected bytes are not written down here. For each input and option set, one run on a pipe
  // with one thread is the reference, and six runs on the file (three thread counts, by name and
  // as standard input) must match its output and its warnings.
  std::mt19937 rng(5);
  std::string mixed;
  for (int i = 0; i < 60000; ++i) {
    // Lines have 1 to 20 letters, and every 500th has up to 3000, so line breaks fall at uneven
    // places. C++ leaves open which argument calls rng first, so the text may differ between
    // compilers; that does no harm, as runs are only compared with each other.
    mixed += std::string(1 + rng() % (i % 500 == 0 ? 3000 : 20), static_cast<char>('a' + rng() % 26));
    if (i % 97 == 0) mixed += "\xC3\xA9\xFF";
    // CR LF, LF and CR take turns. The next line has at least one letter before its own break, so
    // a lone CR is never joined to a following LF.
    mixed += i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r";
  }
  const std::pair<const char*, std::string> inputs[] = {
      {"mixed", mixed},
      {"marked", "\xEF\xBB\xBF" + mixed},
      {"utf16", std::string("\xFF\xFE" "a\0\n\0\xE9\0", 8)},
      {"long-line", "a\n" + std::string(1500000, 'x') + "\ny\r\n"},
      {"empty", ""},
  };
  const std::string cli = OSTREL_CLI_PATH;
  // Output and warnings of a shell command.
  const auto run = [&](const std::string& Command) {
    // The redirections are added at the end, so in "cat file | ostrel-cli ..." they apply to
    // ostrel-cli, and its exit status is the one the pipeline returns.
    return Shell(Command + " >" + dir.Path("o") + " 2>" + dir.Path("e"), dir.Path("o"), dir.Path("e"));
  };
  for (const auto& [name, bytes] : inputs) {
    const std::string in = dir.Path(std::string(name) + ".txt");
    WriteBytes(in, bytes);
    for (const char* args : {"-l", "-a sha256 -s 'p q' -t 3 -S --line-ending crlf", "--raw -a sha1 -S"}) {
      const TResult piped = run("cat " + in + " | " + cli + " -q -j 1 " + args + " -");
      EXPECT_EQ(piped.Status, 0) << piped.Err;
      for (const char* threads : {"-j 1", "-j 2", "-j 8"}) {
        SCOPED_TRACE(testing::Message() << name << " " << args << " " << threads);
        // The same file twice: opened by the program from its name, then opened by the shell and
        // handed over as standard input.
        for (const std::string& input : {in, "- <" + in}) {
          const TResult r = run(cli + " -q " + threads + " " + args + " " + input);
          EXPECT_EQ(r.Out, piped.Out);
          EXPECT_EQ(r.Err, piped.Err) << "the same warnings";
        }
      }
    }
  }
  // Standard input that is a file read partly before: the run takes the rest, and what reads
  // after it finds nothing left.
  WriteBytes(dir.Path("in.txt"), "skip\nabc\n");
  // All commands in the braces share one open file and its position. dd takes the 5 bytes of
  // "skip\n", the program hashes "abc", and the last cat prints nothing because the position is at
  // the end.
  const TResult r = Shell("{ dd bs=5 count=1 of=/dev/null 2>/dev/null; " + cli + " -l -j 2 -; echo rest; cat; } <" +
                              dir.Path("in.txt") + " >" + dir.Path("o"),
                          dir.Path("o"));
  EXPECT_EQ(r.Out, "900150983cd24fb0d6963f7d28e17f72\nrest\n");
}

TEST_F(CliEndToEnd, AppendsAsTheWindowAppends) {
  WriteBytes(dir.Path("in.txt"), "one\ntwo\n");
  WriteBytes(dir.Path("cli.txt"), "kept\n");
  WriteBytes(dir.Path("window.txt"), "kept\n");
  // Both sides are asked for a mark, and both files already hold "kept".
  WindowWrites(dir.Path("in.txt"), dir.Path("window.txt"), Options(0, u"", 0, true, false), true, true, u"\n");
  const TResult r = Cli("--append --bom -l -o " + dir.Path("cli.txt") + " " + dir.Path("in.txt"));
  EXPECT_EQ(r.Status, 0) << r.Err;
  EXPECT_EQ(ReadBytes(dir.Path("cli.txt")), ReadBytes(dir.Path("window.txt")));
  // Equal files alone would also pass if both sides had dropped the old bytes, so the start is
  // checked by itself.
  EXPECT_EQ(ReadBytes(dir.Path("cli.txt")).substr(0, 5), "kept\n") << "no mark in the middle of a file";
}

TEST_F(CliEndToEnd, StandardInputAndOutput) {
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72\n";
  // With no names given, input and output are the standard streams; the next check names both as
  // "-". A last line without a break gives the same digest line as one with it.
  EXPECT_EQ(Shell("printf 'abc\\n' | " + std::string(OSTREL_CLI_PATH) + " -l > " + dir.Path("o"), dir.Path("o")).Out, abc);
  EXPECT_EQ(Shell("printf 'abc' | " + std::string(OSTREL_CLI_PATH) + " -l - -o - > " + dir.Path("o"), dir.Path("o")).Out, abc);

  // The mark goes at the start of an empty output only, wherever the output goes.
  WriteBytes(dir.Path("in.txt"), "abc\n");
  // The input redirection is part of this string, so the checks below only add where the output
  // goes.
  const std::string cli = std::string(OSTREL_CLI_PATH) + " -l --bom < " + dir.Path("in.txt");
  EXPECT_EQ(Shell(cli + " | cat > " + dir.Path("o"), dir.Path("o")).Out, "\xEF\xBB\xBF" + abc);
  EXPECT_EQ(Shell(cli + " > " + dir.Path("o"), dir.Path("o")).Out, "\xEF\xBB\xBF" + abc);
  // This relies on the check before it, which left the mark and one digest in the file. The output
  // is no longer empty, so the second run adds its digest alone.
  EXPECT_EQ(Shell(cli + " >> " + dir.Path("o"), dir.Path("o")).Out, "\xEF\xBB\xBF" + abc + abc);
}

TEST_F(CliEndToEnd, ErrorsGiveTheirMessageAndExitStatus) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  const std::string in = dir.Path("in.txt");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  // Status 1 is for a run that failed on a file, 2 for a command line that is wrong. /dev/full is
  // the Linux device on which every write fails for lack of space.
  const Case cases[] = {
      {dir.Path("missing.txt"), 1, "Cannot open file \"" + dir.Path("missing.txt") + "\". No such file or directory"},
      {"-o " + dir.Path("no/folder/out.txt") + " " + in, 1, "Cannot create file \"" + dir.Path("no/folder/out.txt") + "\""},
      {dir.Path(""), 1, "Cannot open file \"" + dir.Path("") + "\". Is a directory"},
      {"-o /dev/full " + in, 1, "Cannot write file \"/dev/full\". No space left on device"},
      {"--bogus", 2, "unknown option '--bogus'"},
      {"-n abc -o " + dir.Path("never.txt") + " " + in, 2, "-n/--salt-length: 'abc' is not a valid integer value"},
      {"-t 9 " + in, 2, "salt type '9' is not one of 0 to 6"},
  };
  for (const auto& c : cases) {
    const TResult r = Cli(c.args);
    EXPECT_EQ(r.Status, c.status) << c.args;
    // Only the beginning of the message is compared, so a case may leave out what follows, as the
    // one for the missing folder does with its cause.
    EXPECT_NE(r.Err.find("ostrel-cli: " + c.message), std::string::npos) << c.args << ": " << r.Err;
    EXPECT_EQ(r.Out, "") << c.args;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.Path("never.txt"))) << "a usage error touches no file";

  // Standard output and the names that stand for it are named in their write errors too.
  const std::string cli = std::string(OSTREL_CLI_PATH) + " 2>" + dir.Path("stderr") + " " + in;
  for (const auto& [output, name] : {std::pair{"", "standard output"}, std::pair{"-o /dev/stdout", "/dev/stdout"}}) {
    // Here the shell opens /dev/full, so the program has no file name of its own to report and
    // must use the name it was given, or "standard output".
    const TResult r = Shell(cli + " " + output + " >/dev/full", "", dir.Path("stderr"));
    EXPECT_EQ(r.Status, 1) << output;
    EXPECT_EQ(r.Err, "ostrel-cli: Cannot write file \"" + std::string(name) + "\". No space left on device\n") << output;
  }
}

// Runs "ostrel-cli Args" in the folder work with the shell, standard output and error going
// to files outside it unless Args redirects them.
class CliFileSafety : public CliEndToEnd {
 protected:
  // Members are initialized before the constructor's body runs, so work already holds its path
  // although it is declared further down.
  CliFileSafety() { std::filesystem::create_directory(work); }
  TResult InWork(const std::string& args) {
    const std::string out = dir.Path("stdout"), err = dir.Path("stderr");
    // The braces keep redirections in args inside the outer ones. For "in.txt >> log.txt" the
    // inner one wins; without the braces the later >stdout would take the output instead. A pipe
    // in args stays within the group too.
    return Shell("cd " + work + " && { " + OSTREL_CLI_PATH + " " + args + "; } >" + out + " 2>" + err, out, err);
  }
  // stat follows links, so a link gives the number of the file it points to. A file replaced by a
  // new one under the same name gets another number, even if its bytes are equal. 0 means the name
  // cannot be looked up.
  static ino_t Inode(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
  }

  const std::string work = dir.Path("work");
};

TEST_F(CliFileSafety, TheInputIsNeverTheOutputWhateverTheSpelling) {
  const std::string bytes = "customer 1\ncustomer 2\n";
  WriteBytes(work + "/in.txt", bytes);
  std::filesystem::create_directory(work + "/sub");
  std::filesystem::create_symlink("in.txt", work + "/link.txt");
  std::filesystem::create_hard_link(work + "/in.txt", work + "/hard.txt");
  // Taken once for all cases: whatever the command line, in.txt must stay the same file and the
  // folder must keep the same names.
  const ino_t inode = Inode(work + "/in.txt");
  const auto files = FilesIn(work);
  struct Case {
    const char* args;
    const char* input;  // as the message names it
  };
  // The redirections to the input all use >>. With > the shell would empty the file before the
  // program starts, and there would be nothing left to protect.
  const Case cases[] = {
      {"-o in.txt - < in.txt", "-"},
      {"-o in.txt in.txt", "in.txt"},
      {"-o ./sub/../in.txt in.txt", "in.txt"},
      {"-o link.txt in.txt", "in.txt"},
      {"-o in.txt link.txt", "link.txt"},
      {"-o hard.txt in.txt", "in.txt"},
      {"-o in.txt /dev/stdin < in.txt", "/dev/stdin"},
      {"in.txt >> in.txt", "in.txt"},
      {"< in.txt >> hard.txt", "-"},
      {"--append -o in.txt - < in.txt", "-"},
      {"--append -o link.txt in.txt", "in.txt"},
      {"-o /dev/stdout in.txt >> in.txt", "in.txt"},
      {"-o /dev/stderr in.txt 2>> link.txt", nullptr},  // the message itself goes into the file
      {"-o /dev/fd/3 in.txt 3>> in.txt", "in.txt"},
      {"-o /proc/self/fd/3 - < in.txt 3>> hard.txt", "-"},
  };
  for (const auto& c : cases) {
    const TResult r = InWork(c.args);
    EXPECT_EQ(r.Status, 1) << c.args;
    // Without an input name the program's standard error goes into link.txt, so the outer stderr
    // file stays empty.
    const std::string message = c.input ? "ostrel-cli: " + std::string(c.input) + ": input file is output file\n" : "";
    EXPECT_EQ(r.Err, message) << c.args;
    EXPECT_EQ(r.Out, "") << c.args;
    if (c.input) {
      EXPECT_EQ(ReadBytes(work + "/in.txt"), bytes) << c.args;
    } else {
      // The refusal was appended through the link, so in.txt now holds its old bytes followed by
      // that one line.
      EXPECT_EQ(ReadBytes(work + "/in.txt"), bytes + "ostrel-cli: in.txt: input file is output file\n") << c.args;
      // Puts the text back for the cases that follow. This has to write into the existing file,
      // because its inode is compared just below.
      WriteBytes(work + "/in.txt", bytes);
    }
    EXPECT_EQ(Inode(work + "/in.txt"), inode) << c.args;
    EXPECT_EQ(FilesIn(work), files) << c.args;
  }
}

TEST_F(CliFileSafety, NamesOfDescriptorsWriteWhereTheDescriptorPointsWithoutTruncating) {
  WriteBytes(work + "/in.txt", "abc\n");
  // Made before the listing is taken, so this link counts among the files expected in the folder.
  std::filesystem::create_symlink("/dev/stdout", work + "/to-stdout");
  const std::string abc = "900150983cd24fb0d6963f7d28e17f72\n";
  // All cases give the same result, "old" and one digest, though the output is reached by the
  // shell's redirection, a device name, a link, a numbered descriptor or a pipe. Opening such a
  // name as an ordinary output file to be replaced would lose the old line.
  const char* const cases[] = {
      "-l in.txt >> log.txt",
      "-l -o /dev/stdout in.txt >> log.txt",
      "-l -o to-stdout in.txt >> log.txt",
      "-l --bom -o /dev/stdout in.txt >> log.txt",  // no mark: the output is not empty
      "-l -o /dev/stderr in.txt 2>> log.txt",
      "-l -o /dev/fd/3 in.txt 3>> log.txt",
      "-l -o /proc/self/fd/3 in.txt 3>> log.txt",
      "-l -o /dev/stdout in.txt | cat >> log.txt",
  };
  for (const char* args : cases) {
    // Each case starts again from one old line, so the digest of the case before is not counted
    // in.
    WriteBytes(work + "/log.txt", "old\n");
    const ino_t inode = Inode(work + "/log.txt");
    const auto files = FilesIn(work);
    const TResult r = InWork(args);
    EXPECT_EQ(r.Status, 0) << args << ": " << r.Err;
    EXPECT_EQ(ReadBytes(work + "/log.txt"), "old\n" + abc) << args;
    EXPECT_EQ(Inode(work + "/log.txt"), inode) << args << ": written in place, never replaced";
    EXPECT_EQ(FilesIn(work), files) << args;
  }
}

TEST_F(CliEndToEnd, LinesOverTheCutAreSplitWithOneWarning) {
  const std::string smile = "\xF0\x9F\x98\x80";
  // Three lines are too long. 65534 letters and the emoji, which takes two UTF-16 units, make
  // 65536, so a cut at 65535 would fall between its halves.
  WriteBytes(dir.Path("in.txt"), "short\n" + std::string(70000, 'a') + "\n" + std::string(65534, 'b') + smile + "c\n" +
                                     std::string(200000, 'd') + "\n");
  WindowWrites(dir.Path("in.txt"), dir.Path("window.txt"), Options(0, u"", 0, true, true, u"|"), false, false, u"\n");
  // 70000 is 65535 + 4465, and 200000 is three times 65535 + 3395. The line of b's is cut one unit
  // early, at 65534, and the emoji moves to the next piece whole.
  const std::vector<std::string> sources = {"short", std::string(65535, 'a'), std::string(4465, 'a'),
                                            std::string(65534, 'b'), smile + "c", std::string(65535, 'd'),
                                            std::string(65535, 'd'), std::string(65535, 'd'), std::string(3395, 'd')};
  for (const char* threads : {"-q -j 1", "-j 3"}) {
    const TResult r = Cli(std::string(threads) + " -l -S -d '|' -o " + dir.Path("cli.txt") + " " + dir.Path("in.txt"));
    EXPECT_EQ(r.Status, 0) << threads;
    // Lines are counted, not cuts: the 200000 letters are cut three times and count once. -q does
    // not silence this warning.
    EXPECT_EQ(r.Err, "ostrel-cli: warning: 3 lines longer than 65535 characters were split\n") << threads;
    const std::string out = ReadBytes(dir.Path("cli.txt"));
    EXPECT_EQ(out, ReadBytes(dir.Path("window.txt"))) << threads;
    std::vector<std::string> written;
    // Takes the source back out of each "source|digest" line. Searching backwards from the line's
    // end finds the last delimiter, the one before the digest.
    for (size_t at = 0, end; (end = out.find('\n', at)) != std::string::npos; at = end + 1)
      written.push_back(out.substr(at, out.rfind('|', end) - at));
    EXPECT_EQ(written, sources) << threads << ": the pair U+1F600 is never parted";
  }

  // One character over the limit, in a last line without a break, is enough for the warning, here
  // in the singular.
  WriteBytes(dir.Path("in.txt"), "x\n" + std::string(65536, 'a'));
  EXPECT_EQ(Cli(dir.Path("in.txt")).Err, "ostrel-cli: warning: 1 line longer than 65535 characters was split\n");
  WriteBytes(dir.Path("in.txt"), std::string(65535, 'a') + "\n");
  EXPECT_EQ(Cli(dir.Path("in.txt")).Err, "") << "a line of exactly the cut is whole";
}

TEST_F(CliEndToEnd, FilesHeldByAnotherWriterAreRefusedAndLeftAlone) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  WriteBytes(dir.Path("out.txt"), "held\n");
  {
    // The inner block ends this hold on out.txt before the second part, where the refusal must
    // come from in.txt alone.
    TFileStream holder(dir.Name("out.txt"), fmOpenReadWrite | fmShareDenyWrite);
    const TResult r = Cli("-o " + dir.Path("out.txt") + " " + dir.Path("in.txt"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_NE(r.Err.find("Cannot create file"), std::string::npos) << r.Err;
    EXPECT_NE(r.Err.find("being used by another process"), std::string::npos) << r.Err;
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "held\n");
  }
  TFileStream holder(dir.Name("in.txt"), fmOpenReadWrite | fmShareDenyWrite);
  const TResult r = Cli("-o " + dir.Path("out.txt") + " " + dir.Path("in.txt"));
  EXPECT_EQ(r.Status, 1);
  EXPECT_NE(r.Err.find("Cannot open file \"" + dir.Path("in.txt") + "\""), std::string::npos) << r.Err;
  // Had the output been opened before the input, the failed run could already have changed it.
  EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "held\n") << "the input is opened first";
}

TEST_F(CliEndToEnd, RandomSaltsDifferBetweenRunsButNotWithoutALayout) {
  std::string text;
  for (int i = 0; i < 100; ++i) text += std::to_string(i) + "\n";
  WriteBytes(dir.Path("in.txt"), text);
  const std::string in = dir.Path("in.txt");
  // Layout 1 mixes the random salt into the digest. Without -t the salt has no place in the text,
  // so -r changes nothing.
  const TResult a = Cli("-r -t 1 " + in), b = Cli("-r -t 1 -j 2 " + in), plain = Cli(in), noLayout = Cli("-r " + in);
  EXPECT_EQ(a.Status, 0);
  EXPECT_NE(a.Out, b.Out);
  EXPECT_NE(a.Out, plain.Out);
  // The salt is not written out: the digests differ, but the lines keep their length.
  EXPECT_EQ(a.Out.size(), plain.Out.size());
  EXPECT_EQ(noLayout.Out, plain.Out);
}

// Names are bytes: one that is not UTF-8 is opened, written and named in messages as it is,
// and never confused with the name that U+FFFD in its place would give.
TEST_F(CliEndToEnd, NamesThatAreNotUtf8AreUsedAsTheyAre) {
  // The literal is split after \xE9 because the "f" that follows is a hexadecimal digit and would
  // be taken into the escape.
  WriteBytes(dir.Path("in.txt"), "abc\nd\xE9" "f\n");
  // The reference comes from a run with plain ASCII names, so only the names differ in the cases
  // below.
  ASSERT_EQ(Cli("-o " + dir.Path("plain.txt") + " " + dir.Path("in.txt")).Status, 0);
  const std::string expected = ReadBytes(dir.Path("plain.txt"));
  WriteBytes(dir.Path("in\xE9.txt"), ReadBytes(dir.Path("in.txt")));
  // EF BF BD is U+FFFD in UTF-8. A program that decoded the name v\xE9.txt and encoded it again
  // would end up at this file.
  const std::string lookalike = dir.Path("v\xEF\xBF\xBD.txt");
  struct Case {
    std::string args;
    std::string output;  // the file written, with what it must hold
    std::string holds;
  };
  // The order matters: the second case appends to the file written by the first and so expects the
  // output twice.
  const Case cases[] = {
      {"-o '" + dir.Path("v\xE9.txt") + "' '" + dir.Path("in\xE9.txt") + "'", "v\xE9.txt", expected},
      {"--append -o '" + dir.Path("v\xE9.txt") + "' '" + dir.Path("in\xE9.txt") + "'", "v\xE9.txt", expected + expected},
      {"-o '" + dir.Path("w\xE9") + "' < '" + dir.Path("in\xE9.txt") + "'", "w\xE9", expected},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    WriteBytes(lookalike, "someone else's\n");
    const TResult r = Cli(c.args);
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir.Path(c.output)), c.holds);
    EXPECT_EQ(ReadBytes(lookalike), "someone else's\n");
  }
  const TResult missing = Cli("'" + dir.Path("m\xE9.txt") + "'");
  EXPECT_EQ(missing.Status, 1);
  // In messages the byte is spelled out as the four characters \xE9, so the text stays printable
  // while the file is still opened by its real name.
  EXPECT_EQ(missing.Err, "ostrel-cli: Cannot open file \"" + dir.Path("m") + "\\xE9.txt\". No such file or directory\n");
  const TResult same = Cli("-o '" + dir.Path("in\xE9.txt") + "' '" + dir.Path("in\xE9.txt") + "'");
  EXPECT_EQ(same.Err, "ostrel-cli: " + dir.Path("in") + "\\xE9.txt: input file is output file\n");
}

TEST_F(CliEndToEnd, HelpAndVersion) {
  const TResult help = Cli("--help");
  EXPECT_EQ(help.Status, 0);
  // rfind with position 0 can match only at the very start, so this tests that the help begins
  // with the usage line.
  EXPECT_EQ(help.Out.rfind("Usage: ostrel-cli [OPTIONS] [INPUT]\n", 0), 0u);
  const TResult version = Cli("--version");
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out, std::string("ostrel-cli ") + OSTREL_VERSION + "\n");
}

// Files another user may write but a run of this one may not replace as it is: the message
// names the cause, the file keeps its bytes, owner and group, and no temporary file is left.
// Appending writes the file itself and keeps all of it. Root sets them up and runs ostrel-cli
// as nobody.
TEST_F(CliEndToEnd, FilesThatCannotBeReplacedSayWhy) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  // The same number is given to setpriv below, as user and as group.
  constexpr uid_t nobody = 65534;
  ::chmod(dir.Path("").c_str(), 0755);
  WriteBytes(dir.Path("in.txt"), "abc\n");
  struct Case {
    const char* name;
    mode_t folderMode;
    uid_t owner;
    gid_t group;
    std::string message;
  };
  // Each case stops the replacement at another step. In the read-only folder the temporary file
  // cannot be made. In the shared and sticky folders it can, but nobody may not give it to root.
  // In the last case the owner is right, but nobody is not in group 0 and cannot assign it.
  const Case cases[] = {
      {"read-only folder", 0555, 0, 0,
       "The temporary file that replaces it cannot be made in its folder \"" + dir.Path("read-only folder") +
           "\": Permission denied"},
      {"shared folder", 0777, 0, 0, "It belongs to another user, and a replacement cannot keep its owner: Operation not permitted"},
      {"sticky folder", 01777, 0, 0, "It belongs to another user, and a replacement cannot keep its owner: Operation not permitted"},
      {"another group", 0777, nobody, 0, "A replacement cannot keep its group: Operation not permitted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir.Path(c.name), file = folder + "/f";
    std::filesystem::create_directory(folder);
    WriteBytes(file, "old\n");
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    // Everyone may write the file itself, so a refusal can only come from replacing it, and the
    // append further down is able to succeed.
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folderMode), 0);
    // Root's supplementary groups have to go as well: a process still in group 0 could give the
    // replacement that group, and the last case would not fail.
    const std::string asNobody = "cd '" + dir.Path("") + "' && setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                 OSTREL_CLI_PATH;
    // The shell, still root, opens stderr before setpriv changes the user, so nobody needs no
    // right to create files in the test's folder.
    const TResult r = Shell(asNobody + " -o '" + file + "' in.txt 2>stderr", "", dir.Path("stderr"));
    EXPECT_EQ(r.Status, 1);
    EXPECT_EQ(r.Err, "ostrel-cli: Cannot create file \"" + file + "\". " + c.message + "\n");
    EXPECT_EQ(ReadBytes(file), "old\n");
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"f"});

    const TResult appended = Shell(asNobody + " --append -o '" + file + "' in.txt 2>stderr", "", dir.Path("stderr"));
    EXPECT_EQ(appended.Status, 0) << appended.Err;
    // The refused run left "old" in place, so exactly one digest follows it, in upper case because
    // -l is not given.
    EXPECT_EQ(ReadBytes(file), "old\n900150983CD24FB0D6963F7D28E17F72\n");
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_gid, c.group);
  }
}

}  // namespace
}  // namespace ostrel

#else
#include <gtest/gtest.h>

// A plain TEST, since this branch does not include the fixture. The skip keeps the suite visible
// in the results with its reason.
TEST(CliEndToEnd, RunsThroughAPosixShellOnly) {
  GTEST_SKIP() << "POSIX only: it runs ostrel-cli through sh with its redirections, links and descriptors; "
                  "scripts/test-windows.sh compares ostrel-cli.exe under Wine with the Linux build byte for byte";
}
#endif  // _WIN32
