/*
 * Enciphers byte strings with a block cipher in 8-bit cipher feedback and carries the result as
 * Base64 text. Init or InitStr must come first; InitKey and EncryptECB supply the key setup and
 * block transform. FIV keeps the starting vector and FCV the running register, which each
 * processed byte advances, so successive calls continue one stream and the reader must follow the
 * writer's order from the same starting point.
 */
#include "settings/BlockCipher.h"

#include <algorithm>
#include <cstring>

#include "digest/HashDigest.h"
#include "rtl/Base64.h"

namespace ostrel {

namespace {

const char16_t* const SCipherNotInitialized = u"Cipher not initialized";
const char16_t* const SInvalidKeySize = u"Invalid key size";

}  // namespace

// ---------------------------------------------------------------------------------------
// Base64

RawByteString Base64EncodeStr(const RawByteString& Data) { return Base64Encode(Data, true); }

RawByteString Base64DecodeStr(const RawByteString& Text) {
  RawByteString out;
  out.reserve(Text.size() / 4 * 3 + 2);
  uint32_t acc = 0;
  int bits = 0;
  // Characters without a Base64 value are skipped and "=" ends the text. "QUI=" gives 16, 20, 8:
  // twelve bits yield "A" with four left, six more yield "B", and the last two bits are dropped.
  for (const char c : Text) {
    if (c == '=') break;
    const int v = Base64Value(c);
    if (v < 0) continue;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xFF);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// TBlockCipher

TBlockCipher::~TBlockCipher() {
  SecureZero(FIV.data(), FIV.size());
  SecureZero(FCV.data(), FCV.size());
}

void TBlockCipher::CheckInitialized() const {
  if (!FInitialized) throw ECipherError(SCipherNotInitialized);
}

void TBlockCipher::Init(const void* Key, int32_t Size, const void* InitVector) {
  // Size counts bits, not bytes, and must fill whole bytes.
  if (Size <= 0 || Size > GetMaxKeySize() || Size % 8 != 0) throw ECipherError(SInvalidKeySize);
  if (FInitialized) Burn();
  InitKey(Key, Size);
  // Must be set before Reset below, which throws on an uninitialized cipher.
  FInitialized = true;
  const size_t n = BlockBytes();
  FIV.assign(n, 0);
  FCV.assign(n, 0);
  if (InitVector) {
    std::memcpy(FIV.data(), InitVector, n);
  } else {
    // Without a given vector, the enciphered zero block serves, so it depends on the key.
    // EncryptECB has to accept one buffer as both input and output.
    EncryptECB(FIV.data(), FIV.data());
  }
  Reset();
}

void TBlockCipher::InitStr(const RawByteString& Key, THashDigest& Hash) {
  const int32_t hashBits = Hash.GetHashSize();
  std::vector<uint8_t> digest(static_cast<size_t>(hashBits / 8));
  Hash.Init();
  Hash.UpdateStr(Key);
  Hash.Final(digest.data());
  try {
    // A digest longer than the largest key is cut: 256 hash bits with a 128-bit maximum use the
    // first 16 bytes.
    Init(digest.data(), std::min(GetMaxKeySize(), hashBits), nullptr);
  } catch (...) {
    SecureZero(digest.data(), digest.size());
    throw;
  }
  SecureZero(digest.data(), digest.size());
}

void TBlockCipher::Burn() {
  SecureZero(FIV.data(), FIV.size());
  SecureZero(FCV.data(), FCV.size());
  FInitialized = false;
}

void TBlockCipher::Reset() {
  CheckInitialized();
  FCV = FIV;
}

void TBlockCipher::SetIV(const void* Value) {
  CheckInitialized();
  std::memcpy(FIV.data(), Value, FIV.size());
  Reset();
}

void TBlockCipher::GetIV(void* Value) const {
  CheckInitialized();
  // Hands out the running register, not the starting vector; giving it back to SetIV later resumes
  // the stream at this point.
  std::memcpy(Value, FCV.data(), FCV.size());
}

// One CFB step: Temp := E(shift register); the caller shifts its ciphertext byte in.
void TBlockCipher::CfbStep(uint8_t* Temp) { EncryptECB(FCV.data(), Temp); }

void TBlockCipher::EncryptCFB8bit(const void* InData, void* OutData, size_t Size) {
  CheckInitialized();
  const auto* in = static_cast<const uint8_t*>(InData);
  auto* out = static_cast<uint8_t*>(OutData);
  const size_t n = BlockBytes();
  std::vector<uint8_t> temp(n);
  for (size_t i = 0; i < Size; ++i) {
    CfbStep(temp.data());
    const uint8_t c = static_cast<uint8_t>(in[i] ^ temp[0]);  // the most significant 8 bits
    // The register drops its oldest byte and takes the new ciphertext byte at the end, so each
    // output byte influences those that follow.
    std::memmove(FCV.data(), FCV.data() + 1, n - 1);
    FCV[n - 1] = c;
    out[i] = c;
  }
  SecureZero(temp.data(), n);
}

void TBlockCipher::DecryptCFB8bit(const void* InData, void* OutData, size_t Size) {
  CheckInitialized();
  const auto* in = static_cast<const uint8_t*>(InData);
  auto* out = static_cast<uint8_t*>(OutData);
  const size_t n = BlockBytes();
  std::vector<uint8_t> temp(n);
  for (size_t i = 0; i < Size; ++i) {
    // Deciphering also runs the block transform forwards, because both directions need the same
    // key byte.
    CfbStep(temp.data());
    // Read before out[i] is written, since DecryptString passes the same buffer for both.
    const uint8_t c = in[i];
    std::memmove(FCV.data(), FCV.data() + 1, n - 1);
    FCV[n - 1] = c;
    out[i] = static_cast<uint8_t>(c ^ temp[0]);
  }
  SecureZero(temp.data(), n);
}

RawByteString TBlockCipher::EncryptString(const RawByteString& Str) {
  RawByteString cipher(Str.size(), '\0');
  // The register is not reset here, so the same text enciphered twice in a row normally gives
  // different results.
  EncryptCFB8bit(Str.data(), cipher.data(), Str.size());
  return Base64EncodeStr(cipher);
}

RawByteString TBlockCipher::DecryptString(const RawByteString& Str) {
  CheckInitialized();
  RawByteString data = Base64DecodeStr(Str);
  DecryptCFB8bit(data.data(), data.data(), data.size());
  return data;
}

}  // namespace ostrel
