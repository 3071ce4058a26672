// The texts that say what the program does name every digest it has, so that a new one
// cannot leave them behind.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "digest/DigestRegistry.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

std::string ReadSource(const std::string& Relative) {
  std::ifstream In(std::string(OSTREL_SOURCE_DIR) + "/" + Relative, std::ios::binary);
  EXPECT_TRUE(In.good()) << Relative;
  return std::string(std::istreambuf_iterator<char>(In), {});
}

// Name as a word of Text: not inside a longer name ("SHA-512" in "SHA-512/256", "MD5" in
// "HMAC-MD5x"), whatever stands around it otherwise.
bool NamesWord(const std::string& Text, const std::string& Name) {
  const auto IsNamePart = [](char C) { return std::isalnum(static_cast<unsigned char>(C)) != 0; };
  for (size_t At = Text.find(Name); At != std::string::npos; At = Text.find(Name, At + 1)) {
    const size_t End = At + Name.size();
    if (At > 0 && IsNamePart(Text[At - 1])) continue;
    if (End < Text.size() && (IsNamePart(Text[End]) || Text[End] == '/')) continue;
    if (End + 1 < Text.size() && Text[End] == '-' && std::isdigit(static_cast<unsigned char>(Text[End + 1]))) continue;
    return true;
  }
  return false;
}

// The window's name of a digest, or the standards' spelling of it ("SHA-1" for "SHA1").
bool NamesDigest(const std::string& Text, const TDigestRegistration& Digest) {
  const std::string Title = Utf8Encode(Digest.Title);
  if (NamesWord(Text, Title)) return true;
  return Title.size() > 3 && Title.compare(0, 3, "SHA") == 0 && std::isdigit(static_cast<unsigned char>(Title[3])) &&
         NamesWord(Text, "SHA-" + Title.substr(3));
}

TEST(Documentation, TheDescriptionsNameEveryDigestOrNone) {
  for (const char* File : {"README.md", "docs/man/ostrel.1.scd", "docs/man/ostrel-cli.1.scd",
                           "resources/ostrel.metainfo.xml.in", "resources/ostrel.desktop.in",
                           "resources/debian/description"}) {
    SCOPED_TRACE(File);
    const std::string Text = ReadSource(File);
    std::vector<std::string> Named, Missing;
    for (const TDigestRegistration& Digest : RegisteredDigests())
      (NamesDigest(Text, Digest) ? Named : Missing).push_back(Utf8Encode(Digest.Title));
    if (!Named.empty())
      for (const std::string& Title : Missing) ADD_FAILURE() << "names " << Named.front() << " but not " << Title;
  }
}

TEST(Documentation, ANameInsideALongerOneDoesNotCount) {
  EXPECT_TRUE(NamesWord("MD5, SHA-512 and", "SHA-512"));
  EXPECT_TRUE(NamesWord("keyed (HMAC-SHA-256)", "SHA-256"));
  EXPECT_FALSE(NamesWord("SHA-512/256 only", "SHA-512"));
  EXPECT_FALSE(NamesWord("SHA-512-224 only", "SHA-512"));
  EXPECT_FALSE(NamesWord("SHA3-256 only", "SHA3-25"));
  EXPECT_FALSE(NamesWord("md5crypt", "md5"));
}

}  // namespace
}  // namespace ostrel
