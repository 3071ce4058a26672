#pragma once
// The Twofish block cipher, and the cipher keyed from a pass phrase that enciphered settings
// values use.
#include <cstdint>
#include <memory>

#include "rtl/Types.h"
#include "settings/BlockCipher.h"

namespace ostrel {

// Twofish (Schneier et al., 1998): 128-bit blocks; keys up to 256 bits, a shorter key is
// padded with zero bytes to the next of 128, 192 or 256 bits.
class TTwofishCipher : public TBlockCipher {
 public:
  TTwofishCipher() = default;
  ~TTwofishCipher() override;

  static String ClassGetAlgorithm() { return u"Twofish"; }
  String GetAlgorithm() const override { return ClassGetAlgorithm(); }
  int32_t GetBlockSize() const override { return 128; }
  int32_t GetMaxKeySize() const override { return 256; }

  void EncryptECB(const void* InData, void* OutData) override;
  void DecryptECB(const void* InData, void* OutData) override;
  void Burn() override;

  // The fixed permutations q0 and q1, for tests.
  static uint8_t Q(int Which, uint8_t X);

 protected:
  void InitKey(const void* Key, int32_t Size) override;
  uint32_t G(uint32_t X) const;

  // Key material: the round subkeys and the key-dependent S-boxes.
  uint32_t FSubKeys[40] = {};
  uint32_t FSBox[4][256] = {};  // key-dependent S-boxes with the MDS matrix folded in
};

// A Twofish cipher keyed from a pass phrase through SHA-1 (a 160-bit key, padded to 192),
// with the zero-block initial vector. Freeing it wipes the key material.
std::unique_ptr<TTwofishCipher> CreatePassPhraseCipher(const RawByteString& PassPhrase);

}  // namespace ostrel
