// ostrel-cli with the password-storage formats: choosing them, their mistakes, --verify.
#ifndef _WIN32
#include "cli/CliRunFixture.h"

namespace ostrel::cli_test {
namespace {

TEST_F(CliEndToEnd, AModeNumberChoosesItsFormatAndAFixedSaltReproducesTheList) {
  WriteBytes(dir.Path("in.txt"), "Hello world!\n");
  const std::string expected =
      "$6$saltstring$svn8UoSVapNtMuq1ukKS4tPQd8iKwSMHWjl/O817G3uBnIFNjnQJuesI68u4OTLiBFdcbYEdFCoEOfaS35inz1\n";
  for (const std::string algorithm : {"1800", "sha512crypt", "SHA512CRYPT"}) {
    const TResult r = Cli("-a " + algorithm + " -s saltstring " + dir.Path("in.txt"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out, expected) << algorithm;
  }
  // A digest's number chooses the digest.
  EXPECT_EQ(Cli("-a 1400 -l " + dir.Path("in.txt")).Out, Cli("-a sha256 -l " + dir.Path("in.txt")).Out);
}

TEST_F(CliEndToEnd, PasswordFormatMistakesAreUsageErrorsAndTouchNoFile) {
  WriteBytes(dir.Path("in.txt"), "abc\n");
  struct Case {
    std::string args, message;
  } cases[] = {
      {"-a bcrypt --cost 3", "--cost 3 is not within 4 to 31, the log2 of the rounds bcrypt takes (default 10)"},
      {"-a 1800 --cost 100", "--cost 100 is not within 1000 to 999999999"},
      {"-a argon2id --argon2-lanes 0", "--argon2-lanes: '0' is not within 1 to 2147483647"},
      {"-a argon2id --argon2-memory 5000000", "--argon2-memory 5000000 is not within 8 to 4194304"},
      {"-a md5crypt --cost 5", "md5crypt has no cost: drop --cost"},
      {"-a sha256 --cost 5", "--cost, --argon2-memory and --argon2-lanes go with a password-storage format"},
      {"-a bcrypt -s short", "the salt 'short' has 5 characters; a bcrypt salt has 22"},
      {"-a descrypt -s 'a:'", "the salt 'a:' holds :, which descrypt salts do not"},
      {"-a phpass -t 1", "the salt layouts (-t, -r, -n) do not apply to phpass: its salt is inside its string"},
      {"-a sha512crypt -r", "the salt layouts (-t, -r, -n) do not apply to sha512crypt"},
      {"-a mysql41 -s x", "mysql41 has no salt: drop -s/--salt"},
      {"-a bcrypt --raw", "bcrypt hashes lines as text or $HEX[...]: drop --raw"},
      {"-a bcrypt --hmac-key-env HOME", "bcrypt has no key"},
  };
  for (const Case& c : cases) ExpectMistakeTouchesNoFile(c.args, 2, c.message);
}

TEST_F(CliEndToEnd, BcryptsCutIsWarnedOnceWithTheCount) {
  WriteBytes(dir.Path("in.txt"), std::string(73, 'a') + "\nshort\n" + std::string(80, 'b') + "\n");
  const TResult r = Cli("-a bcrypt --cost 4 -j 2 " + dir.Path("in.txt"));
  EXPECT_EQ(r.Status, 0);
  EXPECT_EQ(r.Err, "ostrel-cli: warning: 2 lines were longer than 72 bytes; bcrypt hashes only the first 72\n");
  EXPECT_EQ(std::count(r.Out.begin(), r.Out.end(), '\n'), 3);
}

TEST_F(CliEndToEnd, VerifyPrintsTheLinesThatDoNotMatchAndFails) {
  WriteBytes(dir.Path("in.txt"), "alpha\nbeta\ngamma\n");
  const TResult made = Cli("-a 3200 --cost 4 --hash-first -d : -o " + dir.Path("hashes.txt") + " " + dir.Path("in.txt"));
  ASSERT_EQ(made.Status, 0) << made.Err;
  std::string list = ReadBytes(dir.Path("hashes.txt"));
  EXPECT_EQ(Cli("--verify -d : " + dir.Path("hashes.txt")).Status, 0);
  const size_t beta = list.find(":beta\n");
  ASSERT_NE(beta, std::string::npos);
  list.replace(beta, 6, ":Beta\n");
  list += "*2470C0C06DEE42FD1618BB99005ADCA2EC9D1E19:password\n";  // mysql41, matching
  WriteBytes(dir.Path("hashes.txt"), list);
  for (const std::string threads : {"1", "2"}) {
    const TResult r = Cli("--verify -d : -j " + threads + " " + dir.Path("hashes.txt"));
    EXPECT_EQ(r.Status, 1);
    const size_t start = list.rfind('\n', beta) + 1;
    EXPECT_EQ(r.Out, list.substr(start, list.find('\n', beta) - start + 1));
    EXPECT_EQ(r.Err, "ostrel-cli: 1 line of 4 does not match\n");
  }
  // With -a the lines must be of that kind: the mysql41 line is not bcrypt.
  const TResult r = Cli("--verify -a bcrypt -d : " + dir.Path("hashes.txt"));
  EXPECT_EQ(r.Err, "ostrel-cli: 2 lines of 4 do not match (1 without a hash of a known kind before the delimiter)\n");
}

}  // namespace
}  // namespace ostrel::cli_test
#endif
