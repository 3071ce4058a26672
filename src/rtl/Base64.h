#pragma once
// RFC 4648 Base64 with the standard alphabet, as the password-storage formats write their
// salts and hashes: with "=" padding or without it. Decoding is strict: it refuses any
// character outside the alphabet, a misplaced "=" and bits left over in the last character.
#include <string>
#include <string_view>

namespace ostrel {

std::string Base64Encode(std::string_view Bytes, bool Padded);

// False (Bytes unspecified) when Text is not Base64 of the form asked for; Padded: the
// length is a multiple of four, with "=" where the bytes end.
bool Base64Decode(std::string_view Text, bool Padded, std::string& Bytes);

}  // namespace ostrel
