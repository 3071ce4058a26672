#pragma once
// BLAKE2b-512 and BLAKE2s-256 (RFC 7693), unkeyed: one construction over 64-bit and 32-bit
// words. BLAKE2 marks the last block in its compression, so a full block waits in the buffer
// until more bytes show it is not the last; that is why it does not share the buffering of
// the Merkle-Damgard digests.
#include "digest/BlockHashDigest.h"

namespace ostrel {

namespace digest_internal {

// The message word permutations of the rounds; BLAKE2b's rounds 10 and 11 reuse the first two.
// Shared with the multi-buffer kernels.
inline constexpr uint8_t BLAKE2Sigma[10][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4}, {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13}, {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11}, {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5}, {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0}};

// BLAKE2b's initial value is SHA-512's, BLAKE2s's SHA-256's.
inline constexpr uint64_t BLAKE2bIV[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                          0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                          0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};
inline constexpr uint32_t BLAKE2sIV[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                          0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

struct TBLAKE2bTraits {
  using TWord = uint64_t;
  static constexpr uint32_t BlockSize = 128;
  static constexpr const uint64_t (&IV)[8] = BLAKE2bIV;
  // Compresses Count blocks, none of them the last, advancing the byte counter CountLo:CountHi.
  static void Compress(uint64_t* State, const uint8_t* Blocks, size_t Count, uint64_t& CountLo, uint64_t& CountHi);
  // Compresses the last block, of which Bytes (0..BlockSize) are message bytes.
  static void CompressLast(uint64_t* State, const uint8_t* Block, uint32_t Bytes, uint64_t& CountLo, uint64_t& CountHi);
};

struct TBLAKE2sTraits {
  using TWord = uint32_t;
  static constexpr uint32_t BlockSize = 64;
  static constexpr const uint32_t (&IV)[8] = BLAKE2sIV;
  static void Compress(uint32_t* State, const uint8_t* Blocks, size_t Count, uint32_t& CountLo, uint32_t& CountHi);
  static void CompressLast(uint32_t* State, const uint8_t* Block, uint32_t Bytes, uint32_t& CountLo, uint32_t& CountHi);
};

// The buffering and life cycle of both. The members add identity, the digest length (which
// enters the parameter block) and Init / Final.
template <typename TTraits>
class TBLAKE2Digest : public THashDigest {
 public:
  using TWord = typename TTraits::TWord;
  static constexpr uint32_t BlockSize = TTraits::BlockSize;

  using THashDigest::THashDigest;
  ~TBLAKE2Digest() override {
    if (fInitialized) Burn();
  }

  void Burn() override { Wipe(); }
  int32_t GetBlockSize() const override { return static_cast<int32_t>(BlockSize); }

  void DigestMessages(const uint8_t* const* Messages, const uint32_t* Sizes, size_t Count,
                      uint8_t* Digests) override;

  void Update(const void* Buffer, uint32_t Size) override {
    if (!fInitialized) RaiseNotInitialized();
    const uint8_t* p = static_cast<const uint8_t*>(Buffer);
    if (Size > BlockSize - Index) {  // the buffer fills and more follows: not the last block
      if (Index != 0) {
        const uint32_t fill = BlockSize - Index;
        std::memcpy(HashBuffer + Index, p, fill);
        p += fill;
        Size -= fill;
        TTraits::Compress(CurrentHash, HashBuffer, 1, LenLo, LenHi);
        Index = 0;
        std::memset(HashBuffer, 0, BlockSize);
      }
      // Whole blocks straight from the caller's memory, keeping at least one byte back.
      if (Size > BlockSize) {
        const uint32_t blocks = (Size - 1) / BlockSize;
        TTraits::Compress(CurrentHash, p, blocks, LenLo, LenHi);
        p += size_t{blocks} * BlockSize;
        Size -= blocks * BlockSize;
      }
    }
    if (Size != 0) std::memcpy(HashBuffer + Index, p, Size);
    Index += Size;
  }

 protected:
  TWord LenHi = 0;     // high word of the byte counter t: bytes compressed so far
  TWord LenLo = 0;     // low word
  uint32_t Index = 0;  // bytes waiting in HashBuffer, 0..BlockSize; every byte past them is zero
  TWord CurrentHash[8] = {};
  alignas(16) uint8_t HashBuffer[BlockSize] = {};

  // The initial value with the parameter block of an unkeyed hash of DigestBytes bytes:
  // digest length, key length 0, fanout 1, depth 1.
  static void StartState(TWord (&State)[8], size_t DigestBytes) {
    std::memcpy(State, TTraits::IV, sizeof State);
    State[0] ^= 0x01010000u ^ static_cast<TWord>(DigestBytes);
  }

  void InitHash(size_t DigestBytes) {
    if (fInitialized) Wipe();  // an idle object's state is all zero already
    StartState(CurrentHash, DigestBytes);
    fInitialized = true;
  }

  void FinalHash(void* Digest, size_t DigestBytes) {
    if (!fInitialized) RaiseNotInitialized();
    TTraits::CompressLast(CurrentHash, HashBuffer, Index, LenLo, LenHi);  // zero-padded already
    StoreDigest<TWord, false>(static_cast<uint8_t*>(Digest), CurrentHash, DigestBytes);
    Wipe();
  }

 private:
  void Wipe() {
    LenHi = 0;
    LenLo = 0;
    Index = 0;
    SecureZeroFixed<sizeof CurrentHash>(CurrentHash);
    SecureZeroFixed<sizeof HashBuffer>(HashBuffer);
    fInitialized = false;
  }
};

extern template class TBLAKE2Digest<TBLAKE2bTraits>;
extern template class TBLAKE2Digest<TBLAKE2sTraits>;

}  // namespace digest_internal

class TBLAKE2bDigest : public digest_internal::TBLAKE2Digest<digest_internal::TBLAKE2bTraits> {
 public:
  using TBLAKE2Digest::TBLAKE2Digest;

  OSTREL_DIGEST_IDENTITY(48, u"BLAKE2b512", 512)

  void Init() override;
  void Final(void* Digest) override;
};

class TBLAKE2sDigest : public digest_internal::TBLAKE2Digest<digest_internal::TBLAKE2sTraits> {
 public:
  using TBLAKE2Digest::TBLAKE2Digest;

  OSTREL_DIGEST_IDENTITY(49, u"BLAKE2s256", 256)

  void Init() override;
  void Final(void* Digest) override;
};

}  // namespace ostrel
