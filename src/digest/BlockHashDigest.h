#pragma once
// What the block digests share: buffering of a partial block, the bit counter, the padding
// and the wipe. An algorithm supplies a traits type with its word type, block size, state
// size, byte order and a compression function that runs over whole blocks.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "digest/HashDigest.h"
#include "rtl/SecureZero.h"

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace ostrel::digest_internal {

// ---------------------------------------------------------------------------------------
// Byte order

#if defined(_MSC_VER) && !defined(__clang__)
inline uint32_t ByteSwap(uint32_t v) { return _byteswap_ulong(v); }
inline uint64_t ByteSwap(uint64_t v) { return _byteswap_uint64(v); }
#else
inline uint32_t ByteSwap(uint32_t v) { return __builtin_bswap32(v); }
inline uint64_t ByteSwap(uint64_t v) { return __builtin_bswap64(v); }
#endif

template <typename TWord, bool BigEndian>
inline TWord LoadWord(const uint8_t* p) {
  TWord v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (BigEndian != (std::endian::native == std::endian::big)) v = ByteSwap(v);
  return v;
}

template <typename TWord, bool BigEndian>
inline void StoreWord(uint8_t* p, TWord v) {
  if constexpr (BigEndian != (std::endian::native == std::endian::big)) v = ByteSwap(v);
  std::memcpy(p, &v, sizeof v);
}

template <typename TWord>
inline TWord LoadBE(const uint8_t* p) { return LoadWord<TWord, true>(p); }
template <typename TWord>
inline TWord LoadLE(const uint8_t* p) { return LoadWord<TWord, false>(p); }

// Writes the first Bytes bytes of the state words in the given byte order; a digest that
// ends inside a word (SHA-512/224) takes that word's leading bytes.
template <typename TWord, bool BigEndian>
inline void StoreDigest(uint8_t* Out, const TWord* State, size_t Bytes) {
  size_t i = 0;
  for (; (i + 1) * sizeof(TWord) <= Bytes; ++i) StoreWord<TWord, BigEndian>(Out + i * sizeof(TWord), State[i]);
  if (const size_t rest = Bytes - i * sizeof(TWord)) {
    uint8_t last[sizeof(TWord)];
    StoreWord<TWord, BigEndian>(last, State[i]);
    std::memcpy(Out + i * sizeof(TWord), last, rest);
  }
}

// ---------------------------------------------------------------------------------------
// Zeroing

// Zero-fills Size bytes with plain stores, sixteen at a time: for the few hundred bytes of a
// digest's state and buffers, the string instruction a memset may become takes longer to
// start than the stores take, and the digests wipe after every message.
template <size_t Size>
inline void ZeroFixed(void* To) {
  uint8_t* p = static_cast<uint8_t*>(To);
  constexpr size_t vectors = Size / 16 * 16;
#if defined(__SSE2__) || defined(_M_X64)
  const __m128i zero = _mm_setzero_si128();
#if defined(__GNUC__)
#pragma GCC unroll 16
#endif
  for (size_t i = 0; i < vectors; i += 16) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
#else
  std::memset(p, 0, vectors);
#endif
  for (size_t i = vectors; i < Size; ++i) p[i] = 0;
}

// ZeroFixed that the optimiser may not drop, as SecureZero.
template <size_t Size>
inline void SecureZeroFixed(void* To) {
  ZeroFixed<Size>(To);
  KeepWritten(To);
}

// ---------------------------------------------------------------------------------------
// Self tests

struct TDigestVector {
  const char* Message;
  const char* HexDigest;
};

// Digests every message with a fresh Init / Update / Final and compares with the expected
// digest; every vector runs even after a mismatch. The messages are ASCII text, fed in the
// digest's text form.
bool CheckVectors(THashDigest& Digest, std::initializer_list<TDigestVector> Vectors);

// ---------------------------------------------------------------------------------------
// The block digest

// TTraits provides:
//   TWord, TLength          state word and bit-counter half (uint32_t or uint64_t)
//   BlockSize, StateWords   in bytes and in words
//   BigEndian               byte order of message words, the length and the digest
//   Compress(TWord* State, const uint8_t* Blocks, size_t Count)
template <typename TTraits>
class TBlockHashDigest : public THashDigest {
 public:
  using Traits = TTraits;
  using TWord = typename TTraits::TWord;
  using TLength = typename TTraits::TLength;
  static constexpr uint32_t BlockSize = TTraits::BlockSize;
  static constexpr size_t StateWords = TTraits::StateWords;

  using THashDigest::THashDigest;
  // The wipe lives here rather than in THashDigest: by the time a base destructor runs, the
  // derived part and its state are already gone.
  ~TBlockHashDigest() override {
    if (fInitialized) Burn();
  }

  void Burn() override { Wipe(); }
  int32_t GetBlockSize() const override { return static_cast<int32_t>(BlockSize); }

  size_t StateSize() const override { return sizeof(TSaved); }
  void SaveState(void* State) const override {
    if (!fInitialized) RaiseNotInitialized();
    TSaved saved;
    saved.LenHi = LenHi;
    saved.LenLo = LenLo;
    saved.Index = Index;
    std::memcpy(saved.CurrentHash, CurrentHash, sizeof CurrentHash);
    std::memcpy(saved.HashBuffer, HashBuffer, sizeof HashBuffer);
    std::memcpy(State, &saved, sizeof saved);
    SecureZero(&saved, sizeof saved);
  }
  void LoadState(const void* State) override {
    // Straight from the caller's bytes: this runs twice per HMAC message.
    const auto* saved = static_cast<const uint8_t*>(State);
    std::memcpy(&LenHi, saved + offsetof(TSaved, LenHi), sizeof LenHi);
    std::memcpy(&LenLo, saved + offsetof(TSaved, LenLo), sizeof LenLo);
    std::memcpy(&Index, saved + offsetof(TSaved, Index), sizeof Index);
    std::memcpy(CurrentHash, saved + offsetof(TSaved, CurrentHash), sizeof CurrentHash);
    std::memcpy(HashBuffer, saved + offsetof(TSaved, HashBuffer), sizeof HashBuffer);
    fInitialized = true;
  }

  void Update(const void* Buffer, uint32_t Size) override {
    if (!fInitialized) RaiseNotInitialized();
    CountBits(Size);
    if (Size == 0) return;
    const uint8_t* p = static_cast<const uint8_t*>(Buffer);
    if (Index != 0) {
      const uint32_t fill = BlockSize - Index;
      if (Size < fill) {
        Append(p, Size);
        return;
      }
      Append(p, fill);
      ProcessBlock();
      p += fill;
      Size -= fill;
    }
    // Whole blocks go straight from the caller's memory: the same result as copying each
    // into HashBuffer first, and HashBuffer stays all zero meanwhile.
    if (const uint32_t blocks = Size / BlockSize) {
      TTraits::Compress(CurrentHash, p, blocks);
      p += size_t{blocks} * BlockSize;
      Size -= blocks * BlockSize;
    }
    if (Size != 0) Append(p, Size);
  }

 protected:
  TLength LenHi = 0;  // high half of the message length in bits
  TLength LenLo = 0;  // low half
  uint32_t Index = 0;  // bytes waiting in HashBuffer; every byte past them is zero
  TWord CurrentHash[StateWords] = {};
  alignas(16) uint8_t HashBuffer[BlockSize] = {};

  // What SaveState writes.
  struct TSaved {
    TLength LenHi, LenLo;
    uint32_t Index;
    TWord CurrentHash[StateWords];
    uint8_t HashBuffer[BlockSize];
  };

  // Compresses the full HashBuffer and empties it.
  void ProcessBlock() {
    TTraits::Compress(CurrentHash, HashBuffer, 1);
    Index = 0;
    std::memset(HashBuffer, 0, BlockSize);
  }

  void InitHash(const TWord (&Initial)[StateWords]) {
    if (fInitialized) Wipe();  // an idle object's state is all zero already
    std::memcpy(CurrentHash, Initial, sizeof CurrentHash);
    fInitialized = true;
  }

  // Pads, appends the length, writes the first DigestBytes bytes of the state and wipes.
  void FinalHash(void* Digest, size_t DigestBytes) {
    if (!fInitialized) RaiseNotInitialized();
    constexpr uint32_t lengthAt = BlockSize - 2 * sizeof(TLength);
    constexpr bool be = TTraits::BigEndian;
    const uint8_t end = 0x80;
    Append(&end, 1);
    if (Index > lengthAt) ProcessBlock();  // no room left for the length
    if constexpr (sizeof(TLength) == 4) {  // one 64-bit write, for the reason given at Append
      StoreWord<uint64_t, be>(HashBuffer + lengthAt, (uint64_t{LenHi} << 32) | LenLo);
    } else {
      StoreWord<TLength, be>(HashBuffer + lengthAt, be ? LenHi : LenLo);
      StoreWord<TLength, be>(HashBuffer + lengthAt + sizeof(TLength), be ? LenLo : LenHi);
    }
    // The wipe below empties HashBuffer, so the last block needs no ProcessBlock of its own.
    TTraits::Compress(CurrentHash, HashBuffer, 1);
    StoreDigest<TWord, be>(static_cast<uint8_t*>(Digest), CurrentHash, DigestBytes);
    Wipe();
  }

 private:
  // Copies Size bytes to HashBuffer at Index (they must fit) and advances Index. It writes
  // whole aligned 8-byte words only: the compression reads the buffer in words and vectors
  // soon after, and a read that finds its bytes in one earlier write is served straight from
  // the store queue instead of waiting for several small writes to reach the cache.
  void Append(const uint8_t* p, uint32_t Size) {
    if constexpr (std::endian::native != std::endian::little) {
      std::memcpy(HashBuffer + Index, p, Size);
      Index += Size;
    } else {
      uint32_t at = Index;
      Index += Size;
      if (const uint32_t offset = at & 7) {
        const uint32_t take = Size < 8 - offset ? Size : 8 - offset;
        uint8_t* word = HashBuffer + (at - offset);
        StoreLE64(word, LoadLE<uint64_t>(word) | (LoadShort(p, take) << (8 * offset)));
        p += take;
        at += take;
        Size -= take;
      }
      for (; Size >= 8; Size -= 8, p += 8, at += 8) std::memcpy(HashBuffer + at, p, 8);
      if (Size != 0) StoreLE64(HashBuffer + at, LoadShort(p, Size));  // the bytes after were zero
    }
  }

  static void StoreLE64(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

  // Size (1..8) bytes as a little-endian number, reading no byte outside them.
  static uint64_t LoadShort(const uint8_t* p, uint32_t Size) {
    if (Size >= 4) {
      uint32_t lo, hi;
      std::memcpy(&lo, p, 4);
      std::memcpy(&hi, p + Size - 4, 4);
      return lo | (uint64_t{hi} << (8 * (Size - 4)));
    }
    return p[0] | (uint64_t{p[Size / 2]} << (8 * (Size / 2))) | (uint64_t{p[Size - 1]} << (8 * (Size - 1)));
  }

  void CountBits(uint32_t Size) {
    const TLength bits = static_cast<TLength>(static_cast<TLength>(Size) << 3);
    LenHi += static_cast<TLength>(Size) >> (8 * sizeof(TLength) - 3);
    LenLo += bits;
    if (LenLo < bits) ++LenHi;
  }

  void Wipe() {
    LenHi = 0;
    LenLo = 0;
    Index = 0;
    SecureZeroFixed<sizeof CurrentHash>(CurrentHash);
    SecureZeroFixed<sizeof HashBuffer>(HashBuffer);
    fInitialized = false;
  }
};

}  // namespace ostrel::digest_internal
