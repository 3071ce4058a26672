/*
 * Lets the table tests run the real table hashing on strings and build the text they expect.
 * RunTableOn wraps the input in a stream, runs the table and returns the written bytes together
 * with the run's result, while Digest and its short forms produce the expected fields. The
 * profiles are read from the source tree, so tests that use them need it at the path fixed at
 * build time.
 */
#pragma once
// Table runs over bytes in memory, and the digests the tests expect, made by the digest classes.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "digest/DigestRegistry.h"
#include "engine/DigestText.h"
#include "engine/PhoneNormaliser.h"
#include "engine/TableHashRun.h"
#include "engine/TableProfile.h"
#include "textio/LineWriter.h"
#include "textio/TextIoTestSupport.h"

namespace ostrel::table_test {

// Message's digest by Digest, as text in Encoding.
inline std::string EncodedDigest(THashDigest& Digest, const std::string& Message, TDigestEncoding Encoding) {
  Digest.Init();
  Digest.Update(Message.data(), static_cast<uint32_t>(Message.size()));
  // Room for a digest of up to 512 bits. GetHashSize counts bits, so 256 gives 32 bytes, which
  // take 64 characters in hex.
  uint8_t bytes[64];
  Digest.Final(bytes);
  const size_t size = static_cast<size_t>(Digest.GetHashSize() / 8);
  std::string text(EncodedDigestSize(Encoding, size), '\0');
  EncodeDigest(Encoding, bytes, size, reinterpret_cast<uint8_t*>(text.data()));
  return text;
}
inline std::string Digest(const char16_t* Algorithm, const std::string& Message,
                          TDigestEncoding Encoding = TDigestEncoding::Hex) {
  return EncodedDigest(*CreateDigest(Algorithm), Message, Encoding);
}
inline std::string Md5(const std::string& m) { return Digest(u"md5", m); }
inline std::string Sha256(const std::string& m) { return Digest(u"sha256", m); }

struct TTableRun {
  std::string Output;
  TTableRunResult Result;
};

inline TTableRun RunTableOn(const TTableOptions& Options, const std::string& Input, int32_t Threads) {
  std::unique_ptr<TStream> in(textio_test::MemoryStreamOf(Input));
  auto* out = new TMemoryStream();
  TLineWriter writer(out, false, nullptr, 4096, true);
  TTableRun run;
  run.Result = RunTable(Options, *in, writer, nullptr, Threads);
  // The writer buffers its output, so it must be flushed before the bytes are taken from the
  // stream.
  writer.Flush();
  run.Output = textio_test::BytesOf(*out);
  return run;
}

inline TTableProfile ShippedProfile(const std::string& Name) {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/resources/profiles/" + Name + ".profile", std::ios::binary);
  // A file that cannot be opened fails the test here, but parsing still goes on, with empty text.
  EXPECT_TRUE(in) << Name;
  std::ostringstream text;
  text << in.rdbuf();
  return TTableProfile::Parse(text.str(), Utf8Decode(Name));
}

// Telephone numbers need libphonenumber, which the Windows build does not have.
#define SKIP_WITHOUT_PHONE_NUMBERS()                                                  \
  if (!TPhoneNormaliser::Available())                                                 \
  GTEST_SKIP() << "this build has no libphonenumber: telephone numbers are refused"

// MD5 in lower-case hex of the named columns, as read.
inline TTableOptions Md5Columns(std::initializer_list<const char16_t*> Columns) {
  TTableOptions options;
  options.Hash.LowerCase = true;
  // No kind is given, so the values are hashed without being normalised as an address, number or
  // name.
  for (const char16_t* c : Columns) options.Columns.push_back({c, std::nullopt});
  return options;
}

}  // namespace ostrel::table_test
