#pragma once
// RFC 4648 Base64: the standard alphabet (section 4), as the password-storage formats and the
// settings' enciphered values write it, and the URL-safe one (section 5) for digests. Decoding
// is strict: it refuses any character outside the alphabet, a misplaced "=" and bits left over
// in the last character.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// Writes the text of Bytes[0, Size) at To and returns its end: 4 characters for every 3 bytes
// begun, fewer for the last group unless Padded.
char* Base64EncodeTo(const uint8_t* Bytes, size_t Size, char* To, bool Padded, bool UrlAlphabet = false);
std::string Base64Encode(std::string_view Bytes, bool Padded);

// A character's value in the standard alphabet, 0 to 63; -1 for any other character.
int32_t Base64Value(char c);

// False (Bytes unspecified) when Text is not Base64 of the form asked for; Padded: the
// length is a multiple of four, with "=" where the bytes end.
bool Base64Decode(std::string_view Text, bool Padded, std::string& Bytes);

}  // namespace ostrel
