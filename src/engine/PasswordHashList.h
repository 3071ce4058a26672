#pragma once
// Lists in the password-storage formats, and checking lists of hash and plain text. Lines are
// independent, so every worker takes lines in turn and hashes them; the output keeps the
// source's order. A front end picks a format from RegisteredPasswordFormats(), checks its
// choices with CheckPasswordOptions and runs GenerateHashList as for any digest.
#include <atomic>
#include <cstdint>

#include "engine/HashListEngine.h"
#include "engine/HashListOptions.h"
#include "rtl/Encoding.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

// Empty when Options' format, parameters and salt go together, else the message. The salt
// layouts are the front end's to refuse: they are not in the options of a run.
String CheckPasswordOptions(const THashListOptions& Options);

// Writes one line per source line: the format's hash string as the hash field, with the
// source and the delimiter as the options say. Options.PasswordFormat names the format.
// Counts into State (may be nil) as GenerateHashList does; false when the run was stopped.
bool GeneratePasswordHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader,
                              TLineWriter* Writer, THashListRunState* State, int32_t Threads);

struct TVerifyCounts {
  std::atomic<int64_t> Lines{0};
  std::atomic<int64_t> Failed{0};        // a hash that does not match its plain text
  std::atomic<int64_t> Unrecognised{0};  // no hash of a known shape before a delimiter
  int64_t NotMatching() const { return Failed.load() + Unrecognised.load(); }
};

// Reads lines "hash<Delimiter>plain" (what --hash-first writes) and writes every line whose
// hash does not match its plain text, as it was read. The hash is of Options' format, or of
// its digest (with its salt layout and key), or, with AnyFormat, of any password-storage
// format or any digest whose hexadecimal length it has (MD5, SHA-1, SHA-224 ... SHA-512).
// The plain text is made ready as for hashing ($HEX[...], normalisation).
bool VerifyHashList(const THashListOptions& Options, bool AnyFormat, TEncoding* Encoding, TLineReader* Reader,
                    TLineWriter* Writer, THashListRunState* State, int32_t Threads, TVerifyCounts& Counts);

}  // namespace ostrel
