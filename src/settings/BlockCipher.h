#pragma once
// The block cipher base of enciphered settings values: 8-bit CFB (NIST SP 800-38A), Base64
// text (RFC 4648), and keying from a pass phrase through a message digest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rtl/Object.h"
#include "rtl/SecureZero.h"
#include "rtl/SysUtils.h"
#include "rtl/Types.h"

namespace ostrel {

class THashDigest;

OSTREL_EXCEPTION(ECipherError, Exception)

// RFC 4648 Base64 with "=" padding. Decoding skips characters outside the alphabet (line
// breaks, blanks) and stops at the first "="; a final lone character is dropped.
RawByteString Base64EncodeStr(const RawByteString& Data);
RawByteString Base64DecodeStr(const RawByteString& Text);

class TBlockCipher : public TObject {
 public:
  ~TBlockCipher() override;

  virtual String GetAlgorithm() const = 0;
  virtual int32_t GetBlockSize() const = 0;   // in bits
  virtual int32_t GetMaxKeySize() const = 0;  // in bits
  int32_t BlockSize() const { return GetBlockSize(); }
  int32_t MaxKeySize() const { return GetMaxKeySize(); }
  bool Initialized() const { return FInitialized; }

  // Keys the cipher with Size bits of Key (a multiple of 8, 8 to MaxKeySize). The initial
  // vector is InitVector (one block), or when it is nil the encryption of a zero block.
  // The chaining value starts at the initial vector.
  void Init(const void* Key, int32_t Size, const void* InitVector);
  // Keys the cipher with the digest of the pass phrase's bytes (at most MaxKeySize bits of
  // it) and the zero-block initial vector; the digest is wiped afterwards.
  void InitStr(const RawByteString& Key, THashDigest& Hash);
  template <class THash>
  void InitStr(const RawByteString& Key) {
    THash hash;
    InitStr(Key, hash);
  }
  // Wipes the key material, the initial vector and the chaining value.
  virtual void Burn();
  // The chaining value back to the initial vector.
  void Reset();
  void SetIV(const void* Value);
  void GetIV(void* Value) const;

  // One block.
  virtual void EncryptECB(const void* InData, void* OutData) = 0;
  virtual void DecryptECB(const void* InData, void* OutData) = 0;
  // 8-bit CFB: one output byte per input byte, continuing from the chaining value.
  void EncryptCFB8bit(const void* InData, void* OutData, size_t Size);
  void DecryptCFB8bit(const void* InData, void* OutData, size_t Size);
  // Bytes in, Base64 text of the 8-bit CFB output out; and back.
  RawByteString EncryptString(const RawByteString& Str);
  RawByteString DecryptString(const RawByteString& Str);

 protected:
  virtual void InitKey(const void* Key, int32_t Size) = 0;
  void CheckInitialized() const;
  size_t BlockBytes() const { return static_cast<size_t>(GetBlockSize() / 8); }

  bool FInitialized = false;
  std::vector<uint8_t> FIV;  // initial vector
  std::vector<uint8_t> FCV;  // chaining value: the CFB shift register

 private:
  void CfbStep(uint8_t* Temp);
};

}  // namespace ostrel
