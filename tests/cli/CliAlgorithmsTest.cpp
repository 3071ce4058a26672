// ostrel-cli's algorithms by name and its keyed hashing, end to end. Expected digests were
// made with Python's hashlib and hmac (the comment at each names the message and key).
// POSIX only: it runs the executable through the shell.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "cli/CliRunFixture.h"
#include "digest/DigestRegistry.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using namespace cli_test;

TEST_F(CliEndToEnd, AlgorithmsByNameAndHmacRoundTrip) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  WriteBytes(dir.Path("key.txt"), "key\n");  // the key is "key": one line break at the end is not part of it
  struct Case {
    const char* args;
    std::string output;
  };
  const Case cases[] = {
      {"-a sha3-256", "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},  // sha3_256 "abc"
      {"-a SHA-512/256", "53048e2681941ef99b2e29b76b4c7dabe4c2d0c634fc6d46e0e2f13107e7af23"},  // sha512_256 "abc"
      {"-a ntlm -j 2", "e0fba38268d0ec66ef1cb452d5885e53"},  // md4 of "abc" in UTF-16LE
      {"-a ripemd160", "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
      // hmac key "key", message "abc"
      {"-a sha256 --hmac-key-file key.txt", "9c196e32dc0175f86f4b1cb89289d6619de6bee699e4c378e68309ed97a1a6ab"},
      {"-a md5 --hmac-key-env OSTREL_TEST_KEY -j 3", "d2fe98063f876b03193afb49b4979591"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const TResult r = Shell("cd " + dir.Path("") + " && OSTREL_TEST_KEY=key " + OSTREL_CLI_PATH + " -l " + c.args +
                                " -o out.txt in.txt 2>stderr",
                            "", dir.Path("stderr"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), c.output + "\n");
  }
}

// The key "key" from every kind of file a shell hands over, and from the variable with each
// kind of line break at its end: all give the digest of the plain key.
TEST_F(CliEndToEnd, KeyFilesAreReadAsStreams) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  WriteBytes(dir.Path("key.txt"), "key\r\n");
  const std::string cli = std::string(OSTREL_CLI_PATH) + " -a md5 -l -o out.txt";
  const std::string hmac = "d2fe98063f876b03193afb49b4979591\n";  // hmac md5, key "key", message "abc"
  const std::string cases[] = {
      "printf 'key\\n' | " + cli + " --hmac-key-file /dev/stdin in.txt",
      cli + " --hmac-key-file /dev/fd/3 in.txt 3<key.txt",
      "rm -f fifo && mkfifo fifo && { printf key >fifo & } && " + cli + " --hmac-key-file fifo in.txt",
      "OSTREL_TEST_KEY='key\n' " + cli + " --hmac-key-env OSTREL_TEST_KEY in.txt",
      "OSTREL_TEST_KEY='key\r\n' " + cli + " --hmac-key-env OSTREL_TEST_KEY in.txt",
      "OSTREL_TEST_KEY='key\r' " + cli + " --hmac-key-env OSTREL_TEST_KEY in.txt",
  };
  for (const auto& command : cases) {
    SCOPED_TRACE(command);
    std::filesystem::remove(dir.Path("out.txt"));
    const TResult r = Shell("cd " + dir.Path("") + " && " + command + " 2>stderr", "", dir.Path("stderr"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), hmac);
  }

  // A file of /proc, which says it is empty, is read for what it holds.
  WriteBytes(dir.Path("environ.key"), std::string("A=b\0", 4));
  const TResult proc = Shell("cd " + dir.Path("") + " && env -i A=b " + cli + " --hmac-key-file /proc/self/environ in.txt && mv out.txt proc.txt && " +
                             cli + " --hmac-key-file environ.key in.txt 2>stderr", "", dir.Path("stderr"));
  EXPECT_EQ(proc.Status, 0) << proc.Err;
  EXPECT_EQ(ReadBytes(dir.Path("proc.txt")), ReadBytes(dir.Path("out.txt")));
  // Not as root, for whom every file opens: a process that is no longer dumpable has /proc
  // files owned by root, so the key file must be open before that.
  if (::geteuid() == 0) {
    const TResult asNobody = Shell("cd " + dir.Path("") + " && env -i A=b setpriv --reuid=65534 --regid=65534 --clear-groups " +
                                   std::string(OSTREL_CLI_PATH) + " -a md5 -l --hmac-key-file /proc/self/environ <in.txt >nobody.out 2>nobody.err",
                                   dir.Path("nobody.out"), dir.Path("nobody.err"));
    EXPECT_EQ(asNobody.Status, 0) << asNobody.Err;
    EXPECT_EQ(asNobody.Out, ReadBytes(dir.Path("out.txt")));
  }

  // Past the limit the run ends before it writes.
  const TResult large = Shell("cd " + dir.Path("") + " && head -c 1048577 /dev/zero | " + cli + "2 --hmac-key-file /dev/stdin in.txt 2>stderr",
                              "", dir.Path("stderr"));
  EXPECT_EQ(large.Status, 1);
  EXPECT_EQ(large.Err, "ostrel-cli: HMAC key file /dev/stdin is larger than 1 MiB\n");
  EXPECT_FALSE(std::filesystem::exists(dir.Path("out.txt2")));
}

TEST_F(CliEndToEnd, ListAlgorithmsNamesEveryDigest) {
  const TResult r = Cli("--list-algorithms");
  EXPECT_EQ(r.Status, 0);
  for (const TDigestRegistration& digest : RegisteredDigests()) {
    const std::string line = Utf8Encode(digest.Name);
    EXPECT_NE(r.Out.find(line + " "), std::string::npos) << line;
    EXPECT_NE(r.Out.find(Utf8Encode(digest.Title) + "\n"), std::string::npos) << line;
  }
}

TEST_F(CliEndToEnd, KeyMistakesEndTheRunAndTouchNoFile) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  WriteBytes(dir.Path("empty.key"), "\n");
  struct Case {
    std::string args;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"-a ntlm --hmac-key-file " + dir.Path("empty.key"), 2, "NTLM hashes a password's UTF-16 text and has no HMAC"},
      {"-a ntlm --raw", 2, "NTLM hashes a password's UTF-16 text, not raw bytes: drop --raw"},
      {"--hmac-key-file a --hmac-key-env B", 2, "--hmac-key-file and --hmac-key-env both name a key: give one"},
      {"--hmac-key-file " + dir.Path("empty.key"), 1, "HMAC key file " + dir.Path("empty.key") + " is empty"},
      {"--hmac-key-file " + dir.Path("none.key"), 1, "Cannot open file \"" + dir.Path("none.key") + "\""},
      {"--hmac-key-env OSTREL_TEST_UNSET_KEY", 1, "HMAC key variable OSTREL_TEST_UNSET_KEY is not set"},
  };
  for (const auto& c : cases) ExpectMistakeTouchesNoFile(c.args, c.status, c.message);
}

}  // namespace
}  // namespace ostrel
#endif
