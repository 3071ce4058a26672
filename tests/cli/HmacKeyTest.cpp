// The HMAC key of a run: where it comes from, what of it is the key, and that it stays out of
// core dumps and out of the process's environment.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/HmacKey.h"
#include "rtl/NoDumpScope.h"
#include "rtl/Unicode.h"
#include "textio/TextIoTestSupport.h"

namespace ostrel {
namespace {

using namespace textio_test;

std::string KeyOf(const TSecretBytes& Key) { return std::string(reinterpret_cast<const char*>(Key.Data()), Key.Size()); }

#ifndef _WIN32
TEST(HmacKey, OneLineBreakAtTheEndIsDroppedFromFileAndVariableAlike) {
  TScratchDir dir;
  struct Case {
    std::string stored, key;
  };
  const Case cases[] = {{"key", "key"},         {"key\n", "key"},     {"key\r\n", "key"}, {"key\r", "key"},
                        {"key\n\n", "key\n"},   {"key\r\r", "key\r"}, {"\nkey", "\nkey"}, {std::string("k\0y\n", 4), std::string("k\0y", 3)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.stored));
    WriteBytes(dir.Path("key.bin"), c.stored);
    TCliOptions file;
    file.HmacKeyFile = dir.Name("key.bin");
    EXPECT_EQ(KeyOf(*LoadHmacKey(file)), c.key);
    if (c.stored.find('\0') != std::string::npos) continue;  // a variable holds no NUL
    ::setenv("OSTREL_TEST_HMAC_KEY", c.stored.c_str(), 1);
    TCliOptions variable;
    variable.HmacKeyEnv = u"OSTREL_TEST_HMAC_KEY";
    EXPECT_EQ(KeyOf(*LoadHmacKey(variable)), c.key);
  }
}

TEST(HmacKey, TheVariableIsWipedFromTheEnvironmentOnceRead) {
  ::setenv("OSTREL_TEST_HMAC_KEY", "hunter2", 1);
  const char* stored = std::getenv("OSTREL_TEST_HMAC_KEY");
  TCliOptions options;
  options.HmacKeyEnv = u"OSTREL_TEST_HMAC_KEY";
  EXPECT_EQ(KeyOf(*LoadHmacKey(options)), "hunter2");
  EXPECT_EQ(std::getenv("OSTREL_TEST_HMAC_KEY"), nullptr);
  // The C library keeps the strings setenv made: the bytes the environment held are zeros now.
  EXPECT_EQ(std::string(stored, 7), std::string(7, '\0'));
}

TEST(HmacKey, TheProcessIsNotDumpableWhileAKeyIsHeld) {
#ifndef __linux__
  GTEST_SKIP() << "the dump flag is Linux's";
#endif
  ASSERT_TRUE(TNoDumpScope::ProcessDumpable()) << "the test runs in a dumpable process";
  TScratchDir dir;
  WriteBytes(dir.Path("key.bin"), "secret\n");
  TCliOptions options;
  options.HmacKeyFile = dir.Name("key.bin");
  auto key = LoadHmacKey(options);
  EXPECT_FALSE(TNoDumpScope::ProcessDumpable());
  {
    auto second = LoadHmacKey(options);
    auto copy = key;
    key.reset();
    EXPECT_FALSE(TNoDumpScope::ProcessDumpable()) << "another key is still held";
    key = copy;
  }
  EXPECT_FALSE(TNoDumpScope::ProcessDumpable());
  key.reset();
  EXPECT_TRUE(TNoDumpScope::ProcessDumpable()) << "the process is given back what it had";

  // A key that cannot be had leaves the process as it was.
  options.HmacKeyFile = dir.Name("missing.bin");
  EXPECT_ANY_THROW(LoadHmacKey(options));
  EXPECT_TRUE(TNoDumpScope::ProcessDumpable());
}
#endif

}  // namespace
}  // namespace ostrel
