/*
 * Declares the SHA-512 family as thin classes over one block-hash template. TSHA512Traits tells
 * the template the word, block and state sizes and gives it the compression function;
 * TSHA512BaseDigest adds hashing of many messages at once. A concrete class supplies its start
 * state twice, through Init for a streamed message and through InitialState for a batch, and both
 * must name the same constants.
 */
#pragma once
// SHA-384, SHA-512, SHA-512/224 and SHA-512/256 (FIPS 180-4), which share everything but
// identity, initial values and digest length.
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {
// Compress updates the eight words of State in place from Count consecutive blocks of BlockSize
// bytes.
struct TSHA512Traits {
  using TWord = uint64_t;
  using TLength = uint64_t;
  // In bytes: sixteen 64-bit words, the step by which the portable kernel advances.
  static constexpr uint32_t BlockSize = 128;
  // The full state even for the shorter digests, which are cut only at the end.
  static constexpr size_t StateWords = 8;
  // Matches the byte order in which the kernels load message words.
  static constexpr bool BigEndian = true;
  static void Compress(uint64_t* State, const uint8_t* Blocks, size_t Count);
};
// Keeps each including source from instantiating the template again; SHA512Digest.cpp holds the
// one copy.
extern template class TBlockHashDigest<TSHA512Traits>;
// The round constants, shared with the multi-buffer kernels; constant to the compiler in both.
alignas(64) inline constexpr uint64_t SHA512K[80] = {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};
}  // namespace digest_internal

// The 64-bit-word state, 128-byte block and 128-bit length of all members. Its identity,
// Init and Final are THashDigest's, so it is not used on its own.
class TSHA512BaseDigest : public digest_internal::TBlockHashDigest<digest_internal::TSHA512Traits> {
 public:
  using TBlockHashDigest::TBlockHashDigest;

  // Messages[i] has Sizes[i] bytes. Sizes are 32-bit, so a message of 4 GiB or more has to be
  // streamed instead.
  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;

 protected:
  using TState = TWord[StateWords];
  // The state a message starts from; nil here, where there is no algorithm.
  virtual const TState* InitialState() const { return nullptr; }
};

class TSHA384Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  // The last argument is the length in bits and must stay eight times the byte count in Final: 384
  // = 8 * 48. DigestMessages derives its length from the hash size, not from Final.
  OSTREL_DIGEST_IDENTITY(29, u"SHA384", 384)

  void Init() override;
  void Final(void* Digest) override;

 protected:
  // Without this override the base returns null and batches lose the lane path.
  const TState* InitialState() const override;
};

class TSHA512Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  OSTREL_DIGEST_IDENTITY(30, u"SHA512", 512)

  void Init() override;
  // Writes the whole state, 64 bytes, with nothing cut off.
  void Final(void* Digest) override;

 protected:
  const TState* InitialState() const override;
};

// Not a SHA-512 digest cut to 28 bytes: the different initial values change every later state.
class TSHA512_224Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  OSTREL_DIGEST_IDENTITY(41, u"SHA512/224", 224)

  void Init() override;
  // The buffer needs 28 bytes, three and a half state words.
  void Final(void* Digest) override;

 protected:
  const TState* InitialState() const override;
};

// Half the SHA-512 output length at the same cost per block, since the rounds are the same.
class TSHA512_256Digest : public TSHA512BaseDigest {
 public:
  using TSHA512BaseDigest::TSHA512BaseDigest;

  OSTREL_DIGEST_IDENTITY(42, u"SHA512/256", 256)

  void Init() override;
  void Final(void* Digest) override;

 protected:
  // Points to a constant that outlives the object, so callers must not free it.
  const TState* InitialState() const override;
};

}  // namespace ostrel
