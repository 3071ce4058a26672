// Every digest the engine offers, and HMAC over them, against a second implementation of the
// digest: the lines a run writes are the hex of what OpenSSL (or the textbook sponge) makes of
// the same messages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/engine/uHashListEngine.h"
#include "digest/DigestRegistry.h"
#include "digest/ReferenceDigests.h"
#include "digest/SecretBytes.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using digest_test::TByteVector;
using digest_test::TReferenceFunction;

// Ties a digest's name in the registry to the name OpenSSL knows it by. An empty OpenSSLName
// selects the textbook Keccak instead, and Utf16 changes how the message is encoded, not which
// function digests it.
struct TReference {
  const char16_t* Registered;
  const char* OpenSSLName;
  bool Utf16;  // NTLM: MD4 over the UTF-16LE of the text
};

// Rows stand in the registry's order, because one index picks the row, the registered digest and
// the HashType of the run. A digest added to the registry needs its row at the same place.
const TReference kReferences[] = {
    {u"md5", "MD5", false},           {u"sha1", "SHA1", false},           {u"sha256", "SHA256", false},
    {u"sha384", "SHA384", false},     {u"sha512", "SHA512", false},       {u"sha224", "SHA224", false},
    {u"sha512-224", "SHA512-224", false}, {u"sha512-256", "SHA512-256", false}, {u"sha3-224", "SHA3-224", false},
    {u"sha3-256", "SHA3-256", false}, {u"sha3-384", "SHA3-384", false},   {u"sha3-512", "SHA3-512", false},
    {u"keccak256", "", false},        {u"blake2b", "BLAKE2B-512", false}, {u"blake2s", "BLAKE2S-256", false},
    {u"md4", "MD4", false},           {u"ntlm", "MD4", true},             {u"ripemd160", "RIPEMD160", false},
};

TByteVector Bytes(const std::string& s) { return TByteVector(s.begin(), s.end()); }

// Works on UTF-16 units, low byte first: U+00E9 gives E9 00, and U+1F600 gives its two surrogates,
// 3D D8 00 DE.
TByteVector Utf16LE(const std::string& Utf8) {
  TByteVector out;
  for (const char16_t c : Utf8Decode(Utf8)) {
    out.push_back(static_cast<uint8_t>(c & 0xFF));
    out.push_back(static_cast<uint8_t>(c >> 8));
  }
  return out;
}

std::string Hex(const TByteVector& Digest) {
  std::string out;
  for (const uint8_t b : Digest) {
    out += "0123456789abcdef"[b >> 4];
    out += "0123456789abcdef"[b & 15];
  }
  return out;
}

// The output of a run over Lines (UTF-8, one per element) with Options, as bytes and on two
// threads: the path that composes bytes, or hands NTLM to the text path.
std::string RunLines(const std::vector<std::string>& Lines, const THashListOptions& Options) {
  auto* in = new TMemoryStream();
  for (const std::string& line : Lines) {
    in->Write(line.data(), static_cast<int32_t>(line.size()));
    in->Write("\n", 1);
  }
  // Writing left the position at the end; without the rewind the reader would find no lines.
  in->SetPosition(0);
  TLineReader reader(in, 1024, true);
  TMemoryStream out;
  TLineWriter writer(&out, false, nullptr, 1024, false);
  // A fixed LF lets the expected text be built with "\n" on every platform.
  writer.SetLineBreak(u"\n");
  THashListRunMode mode;
  mode.Threads = 2;
  EXPECT_TRUE(GenerateHashList(Options, TEncoding::UTF8(), &reader, &writer, nullptr, mode));
  // Closing comes before the copy, so that text the writer still holds reaches the stream first.
  writer.Close();
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST(HashListDigests, EveryDigestAndItsHmacWriteWhatASecondImplementationMakes) {
  // A short line, an empty one, one with two-byte and four-byte UTF-8 sequences, and one that
  // fills more than two blocks of each digest: the largest block here is the 144 bytes of
  // SHA3-224.
  const std::vector<std::string> lines = {"abc", "", "caf\xC3\xA9 \xF0\x9F\x98\x80", std::string(300, 'q')};
  const std::string salt = "s\xC3\xA4lt";
  const std::string keyText = "secret key";
  const auto key = std::make_shared<const TSecretBytes>(keyText.data(), keyText.size());
  const auto registered = RegisteredDigests();
  // Stops the test when the table and the registry differ in length, before the loop could index
  // past the table.
  ASSERT_EQ(std::size(kReferences), registered.size());
  for (size_t i = 0; i < registered.size(); ++i) {
    const TReference& row = kReferences[i];
    ASSERT_EQ(String(row.Registered), String(registered[i].Name));
    SCOPED_TRACE(std::string(row.Registered, row.Registered + std::char_traits<char16_t>::length(row.Registered)));
    // Keccak-256 shares its 136-byte rate and 32-byte result with SHA3-256 but pads with 0x01
    // instead of 0x06, so the SHA-3 digest cannot serve as its reference.
    TReferenceFunction reference =
        row.OpenSSLName[0] != 0 ? digest_test::OpenSSLDigest(row.OpenSSLName)
                                : [](const TByteVector& m) { return digest_test::TextbookKeccak(m, 136, 0x01, 32); };
    if (!reference) {
      ADD_FAILURE() << "this OpenSSL has no " << row.OpenSSLName;
      continue;
    }
    // The salt is joined to the line before encoding, so for NTLM the salt becomes UTF-16LE as
    // well.
    auto message = [&](const std::string& line) { return row.Utf16 ? Utf16LE(line + salt) : Bytes(line + salt); };

    THashListOptions options;
    options.HashType = static_cast<uint8_t>(i);
    options.Salt = Utf8Decode(salt);
    options.SaltType = 1;  // HASH(String + Salt)
    options.LowerCase = true;
    std::string expected;
    for (const std::string& line : lines) expected += Hex(reference(message(line))) + "\n";
    EXPECT_EQ(RunLines(lines, options), expected);

    if (row.Utf16) continue;  // NTLM has no HMAC
    // HMAC fills the key up to the digest's block size, or digests a longer key first, so the
    // reference needs this size.
    const int32_t blockSize = registered[i].Create()->GetBlockSize();
    // The salt options stay as they were: the HMAC is taken over line and salt together, not over
    // the line alone.
    options.HmacKey = key;
    expected.clear();
    for (const std::string& line : lines)
      expected += Hex(digest_test::ReferenceHMAC(reference, static_cast<size_t>(blockSize), Bytes(keyText),
                                                 message(line))) +
                  "\n";
    EXPECT_EQ(RunLines(lines, options), expected) << "HMAC";
  }
}

TEST(HashListDigests, NtlmHasNoHmac) {
  THashListOptions options;
  for (size_t i = 0; i < RegisteredDigests().size(); ++i)
    if (String(RegisteredDigests()[i].Name) == u"ntlm") options.HashType = static_cast<uint8_t>(i);
  options.HmacKey = std::make_shared<const TSecretBytes>("k", 1);
  EXPECT_THROW(CreateHashDigest(options), EDigestError);
}

}  // namespace
}  // namespace ostrel
