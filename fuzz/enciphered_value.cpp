// Enciphered settings values and Base64 over arbitrary text.
//
// Checked: DecryptValue takes any text without failing and answers a value that does not
// begin with ":" unchanged; EncryptValue followed by DecryptValue gives the value back;
// Base64 text has the length and alphabet RFC 4648 gives and decodes to its data; decoding
// arbitrary text gives at most three bytes for every four characters.
#include <memory>
#include <string>

#include "FuzzInput.h"
#include "settings/AppSettings.h"
#include "settings/TwofishCipher.h"

using namespace ostrel;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  static const std::unique_ptr<TTwofishCipher> cipher = CreatePassPhraseCipher("fuzz pass phrase");
  const RawByteString text(reinterpret_cast<const char*>(Data), Size);

  const RawByteString decrypted = TAppSettings::DecryptValue(text, cipher.get());
  if (text.empty() || text[0] != ':') FUZZ_CHECK(decrypted == text);
  FUZZ_CHECK(decrypted.size() <= text.size());
  FUZZ_CHECK(TAppSettings::DecryptValue(TAppSettings::EncryptValue(text, cipher.get()), cipher.get()) == text);

  const RawByteString encoded = Base64EncodeStr(text);
  FUZZ_CHECK(encoded.size() == (text.size() + 2) / 3 * 4);
  FUZZ_CHECK(encoded.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") ==
             RawByteString::npos);
  FUZZ_CHECK(Base64DecodeStr(encoded) == text);
  FUZZ_CHECK(Base64DecodeStr(text).size() <= text.size() / 4 * 3 + 2);
  return 0;
}
