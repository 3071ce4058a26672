#pragma once
// Shared by the digest tests: every algorithm as a table row, hex helpers, a subclass that
// exposes the protected state, and a padding reference written independently of the classes.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ReferenceDigests.h"
#include "digest/BLAKE2Digest.h"
#include "digest/CompressionVariants.h"
#include "digest/Keccak256Digest.h"
#include "digest/MD4Digest.h"
#include "digest/MD5Digest.h"
#include "digest/NTLMDigest.h"
#include "digest/RIPEMD160Digest.h"
#include "digest/SHA1Digest.h"
#include "digest/SHA256Digest.h"
#include "digest/SHA3Digest.h"
#include "digest/SHA512Digest.h"

namespace ostrel::digest_test {

using TByteVector = std::vector<uint8_t>;

inline std::string ToHex(const TByteVector& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string s;
  for (uint8_t b : bytes) {
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

inline TByteVector Bytes(const std::string& s) { return TByteVector(s.begin(), s.end()); }

// The bytes a digest is fed for ASCII text, in its text form (UTF-16LE for NTLM).
inline TByteVector TextBytes(const THashDigest& digest, const std::string& text) {
  if (digest.GetTextForm() == TDigestTextForm::Encoded) return Bytes(text);
  TByteVector units;
  for (char c : text) {
    units.push_back(static_cast<uint8_t>(c));
    units.push_back(0);
  }
  return units;
}

// Deterministic, non-repeating test data.
inline TByteVector Pattern(size_t size, uint32_t seed = 1) {
  TByteVector data(size);
  for (uint8_t& b : data) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<uint8_t>(seed >> 23);
  }
  return data;
}

// Init, one Update, Final.
inline TByteVector DigestOf(THashDigest& digest, const uint8_t* data, size_t size) {
  TByteVector out(static_cast<size_t>(digest.GetHashSize() / 8));
  digest.Init();
  digest.Update(data, static_cast<uint32_t>(size));
  digest.Final(out.data());
  return out;
}

inline TByteVector DigestOf(THashDigest& digest, const TByteVector& data) {
  return DigestOf(digest, data.data(), data.size());
}

// Exposes the protected state of a digest class.
template <typename TDigest>
class TProbe : public TDigest {
 public:
  using TDigest::CurrentHash;
  using TDigest::HashBuffer;
  using TDigest::Index;
  using TDigest::LenHi;
  using TDigest::LenLo;

  // True when the whole state is zero, as it must be on an idle object.
  bool StateIsZero() const {
    bool zero = LenHi == 0 && LenLo == 0 && Index == 0;
    for (auto w : CurrentHash) zero = zero && w == 0;
    for (auto b : HashBuffer) zero = zero && b == 0;
    return zero;
  }

  // Every byte of HashBuffer past Index is zero.
  bool TailIsZero() const {
    for (size_t i = Index; i < sizeof HashBuffer; ++i)
      if (HashBuffer[i] != 0) return false;
    return true;
  }
};

// Digest of a message computed by padding the whole message into one array by the book and
// running the class's compression function over it, starting from the class's initial value.
// It shares nothing with the classes' own buffering, bit counting or padding.
template <typename TDigest>
TByteVector ReferenceDigest(const TByteVector& message) {
  using TWord = typename TDigest::TWord;
  TProbe<TDigest> probe;
  probe.Init();
  std::vector<TWord> state(std::begin(probe.CurrentHash), std::end(probe.CurrentHash));
  const size_t outBytes = static_cast<size_t>(probe.GetHashSize() / 8);
  probe.Burn();

  constexpr size_t block = TDigest::BlockSize;
  constexpr size_t lengthBytes = 2 * sizeof(typename TDigest::TLength);
  constexpr bool bigEndian = TDigest::Traits::BigEndian;
  TByteVector padded = message;
  padded.push_back(0x80);
  while (padded.size() % block != block - lengthBytes) padded.push_back(0);
  const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
  TByteVector length(lengthBytes, 0);
  for (size_t i = 0; i < 8; ++i) length[bigEndian ? lengthBytes - 1 - i : i] = static_cast<uint8_t>(bits >> (8 * i));
  padded.insert(padded.end(), length.begin(), length.end());

  TDigest::Traits::Compress(state.data(), padded.data(), padded.size() / block);

  TByteVector out;
  for (TWord w : state)
    for (size_t i = 0; i < sizeof(TWord); ++i)
      out.push_back(static_cast<uint8_t>(w >> (8 * (bigEndian ? sizeof(TWord) - 1 - i : i))));
  out.resize(outBytes);
  return out;
}

// The protected state of a digest, widened to one shape for all algorithms.
struct TDigestState {
  uint64_t LenHi;
  uint64_t LenLo;
  uint32_t Index;
  bool AllZero;   // every field zero, as on an idle object
  bool TailZero;  // every HashBuffer byte past Index zero
};

// How a digest fills its block buffer and what its counter LenHi:LenLo counts.
enum class TBuffering {
  // A block is compressed as soon as it is full, so Index stays below the block size; the
  // counter holds the message length in bits (the Merkle-Damgard digests and the sponge).
  Eager,
  // A full block waits until more bytes show it is not the last (BLAKE2), so Index runs from
  // 1 to the block size once bytes came; the counter holds the bytes compressed so far.
  HoldsLastBlock,
};

// One algorithm as a row of a test table. Create makes a TProbe of the class, so that
// Inspect and SetLength can reach its state.
struct TDigestCase {
  const char* Name;
  std::function<std::unique_ptr<THashDigest>()> Create;
  std::function<THashDigest*(void* Storage)> ConstructAt;  // placement, for reading memory after destruction
  size_t ObjectSize;
  std::function<TDigestState(THashDigest&)> Inspect;
  std::function<void(THashDigest&, uint64_t LenHi, uint64_t LenLo)> SetLength;
  std::function<TByteVector(const TByteVector&)> Reference;
  uint32_t BlockSize;
  uint32_t LengthBits;      // width of LenHi and LenLo
  std::optional<digest_internal::TCompressionFamily> Compression;  // its compression, if that has versions
  std::optional<digest_internal::TCompressionFamily> Lanes;        // its multi-buffer kernels, if any
  TBuffering Buffering;

  // Index after At bytes of a message.
  uint32_t ExpectedIndex(uint64_t At) const {
    if (Buffering == TBuffering::Eager) return static_cast<uint32_t>(At % BlockSize);
    return At == 0 ? 0 : static_cast<uint32_t>((At - 1) % BlockSize + 1);
  }
};

template <typename TDigest>
TDigestCase MakeCaseWith(const char* name, TReferenceFunction reference,
                         std::optional<digest_internal::TCompressionFamily> compression,
                         std::optional<digest_internal::TCompressionFamily> lanes, TBuffering buffering) {
  using TProbeType = TProbe<TDigest>;
  using TLength = std::remove_cvref_t<decltype(std::declval<TProbeType&>().LenLo)>;
  return {name,
          [] { return std::make_unique<TProbeType>(); },
          [](void* storage) -> THashDigest* { return new (storage) TProbeType; },
          sizeof(TProbeType),
          [](THashDigest& d) {
            auto& p = static_cast<TProbeType&>(d);
            return TDigestState{p.LenHi, p.LenLo, p.Index, p.StateIsZero(), p.TailIsZero()};
          },
          [](THashDigest& d, uint64_t hi, uint64_t lo) {
            auto& p = static_cast<TProbeType&>(d);
            p.LenHi = static_cast<TLength>(hi);
            p.LenLo = static_cast<TLength>(lo);
          },
          std::move(reference),
          TDigest::BlockSize,
          8 * sizeof(TLength),
          compression,
          lanes,
          buffering};
}

// A Merkle-Damgard digest, checked against the book padding over its own compression.
template <typename TDigest>
TDigestCase MakeCase(const char* name, std::optional<digest_internal::TCompressionFamily> compression,
                     std::optional<digest_internal::TCompressionFamily> lanes) {
  return MakeCaseWith<TDigest>(name, &ReferenceDigest<TDigest>, compression, lanes, TBuffering::Eager);
}

// A Keccak sponge, checked against the textbook sponge.
template <typename TDigest>
TDigestCase MakeSpongeCase(const char* name, uint8_t pad) {
  const size_t rate = TDigest::BlockSize, out = static_cast<size_t>(TDigest::ClassGetHashSize() / 8);
  return MakeCaseWith<TDigest>(
      name, [=](const TByteVector& m) { return TextbookKeccak(m, rate, pad, out); }, digest_internal::TCompressionFamily::Keccak,
      digest_internal::TCompressionFamily::KeccakLanes, TBuffering::Eager);
}

// A BLAKE2 digest, checked against OpenSSL's.
template <typename TDigest>
TDigestCase MakeBLAKE2Case(const char* name, const char* openSSLName, digest_internal::TCompressionFamily lanes) {
  TReferenceFunction reference = OpenSSLDigest(openSSLName);
  if (!reference)
    reference = [openSSLName](const TByteVector&) -> TByteVector {
      ADD_FAILURE() << "OpenSSL has no " << openSSLName;
      return {};
    };
  return MakeCaseWith<TDigest>(name, std::move(reference), std::nullopt, lanes, TBuffering::HoldsLastBlock);
}

inline std::vector<TDigestCase> AllDigests() {
  using enum digest_internal::TCompressionFamily;
  std::vector<TDigestCase> cases = {MakeCase<TMD5Digest>("MD5", std::nullopt, MD5Lanes),
          MakeCase<TSHA1Digest>("SHA1", SHA1, SHA1Lanes),
          MakeCase<TSHA256Digest>("SHA256", SHA256, SHA256Lanes),
          MakeCase<TSHA384Digest>("SHA384", SHA512, SHA512Lanes),
          MakeCase<TSHA512Digest>("SHA512", SHA512, SHA512Lanes),
          MakeCase<TSHA224Digest>("SHA224", SHA256, SHA256Lanes),
          MakeCase<TSHA512_224Digest>("SHA512_224", SHA512, SHA512Lanes),
          MakeCase<TSHA512_256Digest>("SHA512_256", SHA512, SHA512Lanes),
          MakeSpongeCase<TSHA3_224Digest>("SHA3_224", 0x06),
          MakeSpongeCase<TSHA3_256Digest>("SHA3_256", 0x06),
          MakeSpongeCase<TSHA3_384Digest>("SHA3_384", 0x06),
          MakeSpongeCase<TSHA3_512Digest>("SHA3_512", 0x06),
          MakeSpongeCase<TKeccak256Digest>("Keccak256", 0x01),
          MakeCase<TMD4Digest>("MD4", std::nullopt, MD4Lanes),
          MakeCase<TNTLMDigest>("NTLM", std::nullopt, MD4Lanes),
          MakeCase<TRIPEMD160Digest>("RIPEMD160", std::nullopt, RIPEMD160Lanes)};
  // BLAKE2's second implementation is OpenSSL's. The Windows cross build has none: there the
  // BLAKE2 digests meet their published vectors only (DigestVectorsTest).
  if (HaveOpenSSL()) {
    const auto at = cases.begin() + 13;  // after Keccak-256, in the registry's order
    cases.insert(at, {MakeBLAKE2Case<TBLAKE2bDigest>("BLAKE2b", "BLAKE2B-512", BLAKE2bLanes),
                      MakeBLAKE2Case<TBLAKE2sDigest>("BLAKE2s", "BLAKE2S-256", BLAKE2sLanes)});
  }
  return cases;
}

// Keeps test listings to the algorithm's name.
inline void PrintTo(const TDigestCase& c, std::ostream* os) { *os << c.Name; }

inline std::string CaseName(const testing::TestParamInfo<TDigestCase>& info) { return info.param.Name; }

// Runs body once with each version of the case's compression function that this CPU can run
// (portable, SHA instructions, AVX ...) and leaves the default choice in force afterwards.
// Runs body once with each multi-buffer kernel of the case that this CPU can run (once with
// the digest's own DigestMessages when it has none) and leaves the default choice in force.
inline void ForEachLanes(const TDigestCase& c, const std::function<void()>& body) {
  if (!c.Lanes) {
    body();
    return;
  }
  for (const digest_internal::TCompressionVariant& v : digest_internal::CompressionVariants(*c.Lanes)) {
    SCOPED_TRACE(v.Name);
    v.Select();
    body();
  }
  digest_internal::SelectDefaultCompression();
}

inline void ForEachCompression(const TDigestCase& c, const std::function<void()>& body) {
  if (!c.Compression) {
    body();
    return;
  }
  for (const digest_internal::TCompressionVariant& v : digest_internal::CompressionVariants(*c.Compression)) {
    SCOPED_TRACE(v.Name);
    v.Select();
    body();
  }
  digest_internal::SelectDefaultCompression();
}

}  // namespace ostrel::digest_test
