#pragma once
// The options of a generation run, as both front ends gather them.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "digest/PasswordFormat.h"
#include "digest/SecretBytes.h"
#include "engine/DigestText.h"
#include "engine/LineNormaliser.h"
#include "rtl/Types.h"

namespace ostrel {

// The longest salt the front ends accept: a random salt is made for every line, and a
// million characters already costs 2 MiB per line.
constexpr int32_t MaxSaltLength = 1048576;

// What a $HEX[...] line is taken for.
enum class THexInput : uint8_t {
  Off,      // a line is its text
  Strict,   // $HEX[hexdigits] is its bytes; any other line that starts with "$HEX[" fails the run
  Lenient,  // $HEX[hexdigits] is its bytes; any other line is its text
};

// Options of a generation run, in the order the engine takes them.
struct THashListOptions {
  // 0 MD5, 1 SHA-1, 2 SHA-256, 3 SHA-384, 4 SHA-512, and after them the other digests in
  // the registry's order (RegisteredDigests()).
  uint8_t HashType = 0;
  // Several digests of every message, one field each in this order (HashType the first);
  // empty: HashType alone. A line gets them with the delimiter between them, a table one
  // column each.
  std::vector<uint8_t> HashTypes;
  // How a digest is written; nil: hexadecimal in the case LowerCase says.
  std::optional<TDigestEncoding> Encoding;
  String Salt;
  int32_t SaltType = 0;  // 0..6, see TSaltLayout
  bool RandomSalt = false;
  int32_t SaltLength = 32;
  bool LowerCase = false;
  bool OutSource = false;
  String Delimiter = u",";
  // What is done to a line's text before it is salted; the source written stays as read.
  TNormalisation Normalise;
  // Writes hash, delimiter, source (the source implied) instead of source, delimiter, hash.
  bool HashFirst = false;
  THexInput HexInput = THexInput::Off;
  // A source written that holds the delimiter, a control character or bytes that are not
  // UTF-8 is written as $HEX[...] of its bytes.
  bool HexOutput = false;
  // A line's bytes as they are in the source are the message: no byte-order mark, decoding,
  // NUL or length rule. Needs a stream in and UTF-8 out; excludes normalisation.
  bool Raw = false;
  // Set: each message is digested as HMAC under this key (any digest but NTLM).
  std::shared_ptr<const TSecretBytes> HmacKey;
  // A password-storage format instead of HashType's digest: its place in
  // RegisteredPasswordFormats(); -1: none. Its hash string is the hash field; the salt
  // layouts do not apply (the salt is inside the string): Salt, when not empty, is the salt
  // as the string writes it, else each line gets a fresh one.
  int32_t PasswordFormat = -1;
  TPasswordParams Password;  // cost, memory and lanes; 0: the format's defaults

  // Whether the source goes into the output line.
  bool WritesSource() const { return OutSource || HashFirst; }
  // The encoding of the digests: Encoding, else hex in the case LowerCase says.
  TDigestEncoding DigestEncoding() const {
    return Encoding ? *Encoding : LowerCase ? TDigestEncoding::Hex : TDigestEncoding::HexUpper;
  }
};

}  // namespace ostrel
