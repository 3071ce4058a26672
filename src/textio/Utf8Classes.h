#pragma once
// The classes of the vector UTF-8 checks. Every pair of neighbouring bytes is looked up by
// three nibbles, the high and low one of the first byte and the high one of the second, in
// three tables of 16 entries; each bit of an entry stands for one kind of ill-formed pair,
// and a pair is ill-formed when all three entries have a bit in common. The second and third
// bytes of three- and four-byte sequences are settled apart, by the lead two and three
// bytes back (TwoConts and the "must be a continuation" test).
#include <cstdint>

namespace ostrel::utf8_internal {

constexpr uint8_t TooShort = 1 << 0;   // a lead, then no continuation
constexpr uint8_t TooLong = 1 << 1;    // ASCII, then a continuation
constexpr uint8_t Overlong3 = 1 << 2;  // E0, then 80..9F
constexpr uint8_t TooLarge = 1 << 3;   // F4, then 90..BF; F5..FF, then 80..BF
constexpr uint8_t Surrogate = 1 << 4;  // ED, then A0..BF
constexpr uint8_t Overlong2 = 1 << 5;  // C0 or C1, then a continuation
constexpr uint8_t Overlong4 = 1 << 6;  // F0, then 80..8F; and F5..FF, then 80..8F
constexpr uint8_t TwoConts = 1 << 7;   // a continuation after a continuation
constexpr uint8_t Carry = TooShort | TooLong | TwoConts;  // decided by the high nibbles alone

// By the first byte's high nibble.
constexpr uint8_t FirstHigh[16] = {
    TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong, TooLong,  // ASCII
    TwoConts, TwoConts, TwoConts, TwoConts,                                  // continuations
    TooShort | Overlong2,                                                    // C0..CF
    TooShort,                                                                // D0..DF
    TooShort | Overlong3 | Surrogate,                                        // E0..EF
    TooShort | TooLarge | Overlong4,                                         // F0..FF
};

// By the first byte's low nibble.
constexpr uint8_t FirstLow[16] = {
    Carry | Overlong2 | Overlong3 | Overlong4,  // C0, E0, F0
    Carry | Overlong2,                          // C1
    Carry, Carry,
    Carry | TooLarge,                                      // F4
    Carry | TooLarge | Overlong4, Carry | TooLarge | Overlong4,  // F5, F6 ...
    Carry | TooLarge | Overlong4, Carry | TooLarge | Overlong4,
    Carry | TooLarge | Overlong4, Carry | TooLarge | Overlong4,
    Carry | TooLarge | Overlong4, Carry | TooLarge | Overlong4,
    Carry | TooLarge | Overlong4 | Surrogate,  // ED (and FD)
    Carry | TooLarge | Overlong4, Carry | TooLarge | Overlong4,
};

// By the second byte's high nibble.
constexpr uint8_t SecondHigh[16] = {
    TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort, TooShort,  // ASCII
    TooLong | TwoConts | Overlong2 | Overlong3 | Overlong4,                           // 80..8F
    TooLong | TwoConts | Overlong2 | Overlong3 | TooLarge,                            // 90..9F
    TooLong | TwoConts | Overlong2 | Surrogate | TooLarge,                            // A0..AF
    TooLong | TwoConts | Overlong2 | Surrogate | TooLarge,                            // B0..BF
    TooShort, TooShort, TooShort, TooShort,                                           // leads
};

// Subtracted with saturation, these leave a byte at 0x80 or above exactly where the byte
// two back is a lead of three or four bytes (E0..FF), or the byte three back one of four.
constexpr uint8_t ThirdByteBias = 0xE0 - 0x80;
constexpr uint8_t FourthByteBias = 0xF0 - 0x80;

// Subtracted with saturation from the last bytes of a block, these leave a non-zero byte
// where a sequence starts that the block cannot hold whole.
constexpr uint8_t LastOfFour = 0xF0 - 1, LastOfThree = 0xE0 - 1, LastOfTwo = 0xC0 - 1;

}  // namespace ostrel::utf8_internal
