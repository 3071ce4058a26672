// --engine: GenerateHashList over 1,000,000 in-memory lines, list to list, for every
// algorithm, beside a plain loop over OpenSSL's EVP that does the same work on byte strings.
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "BenchModes.h"
#include "engine/HashListEngine.h"
#include "rtl/StringList.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

using namespace ostrel;

namespace {

// Sizes the input, the reserved targets and the printed rates, so it must not change once the
// lines have been made.
int kLines = 1000000;
int kRounds = 5;  // best of: the first rounds also fault in the heap the later ones reuse

// Characters run from 0x21 to 0x7E, so no line holds a blank or a line break, and each byte is
// also one character of UTF-8. That lets the engine's decoded strings and the reference's byte
// strings stand for the same messages.
std::vector<std::string> MakeLines() {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(6, 16), ch(0x21, 0x7E);
  std::vector<std::string> lines(kLines);
  for (auto& s : lines) {
    s.resize(static_cast<size_t>(length(rng)));
    for (auto& c : s) c = static_cast<char>(ch(rng));
  }
  return lines;
}

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Returns the fastest round in seconds. Copying the source, reserving the target and building the
// reader and writer all happen before the clock starts, leaving only GenerateHashList in the
// measurement.
double TimeEngine(uint8_t hashType, const TStringList& source) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    auto* lines = new TStringList();
    lines->Assign(source);
    TStringList target;
    // Reserved up front like the reference's target, to keep list growth out of the comparison.
    target.Capacity(kLines);
    TLineReader reader(lines, true);
    TLineWriter writer(&target, false, nullptr, false);
    const auto start = std::chrono::steady_clock::now();
    GenerateHashList(hashType, TEncoding::UTF8(), &reader, &writer, u"", 0, false, 32, true, false, u",");
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  return best;
}

// The reference does the engine's visible work per line: hash, convert to lower-case hex, append
// to a list. One context serves all rounds because EVP_DigestInit_ex starts it afresh for each
// line.
double TimeReference(const EVP_MD* md, const std::vector<std::string>& source) {
  double best = 1e9;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> target;
    target.reserve(kLines);
    const auto start = std::chrono::steady_clock::now();
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    char hex[2 * EVP_MAX_MD_SIZE];
    for (const auto& line : source) {
      EVP_DigestInit_ex(ctx, md, nullptr);
      EVP_DigestUpdate(ctx, line.data(), line.size());
      EVP_DigestFinal_ex(ctx, digest, &size);
      for (unsigned i = 0; i < size; ++i) {
        // High nibble first: a byte 0xA7 becomes 'a' then '7'.
        hex[2 * i] = "0123456789abcdef"[digest[i] >> 4];
        hex[2 * i + 1] = "0123456789abcdef"[digest[i] & 15];
      }
      // The buffer has no terminating null, so the length is passed: a 16-byte MD5 digest gives 32
      // characters.
      target.emplace_back(hex, 2 * size);
    }
    best = std::min(best, Seconds(std::chrono::steady_clock::now() - start));
  }
  EVP_MD_CTX_free(ctx);
  return best;
}

}  // namespace

// Options: --lines N, --rounds N, --only NAME (for profiling runs).
int RunEngineBench(int argc, char** argv) {
  std::string only;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--lines") kLines = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--rounds") kRounds = std::max(1, std::atoi(argv[i + 1]));
    if (flag == "--only") only = argv[i + 1];
  }
  // Must follow the option loop, since kLines sets how many lines are made.
  const auto bytes = MakeLines();
  TStringList source;
  source.Capacity(kLines);
  for (const auto& s : bytes) source.Add(Utf8Decode(s));

  const struct {
    // The number handed to GenerateHashList; it has to select the same algorithm as md in its row,
    // or the ratio compares different hashes.
    uint8_t type;
    const char* name;
    const EVP_MD* md;
  } algorithms[] = {
      {0, "md5", EVP_md5()}, {1, "sha1", EVP_sha1()}, {2, "sha256", EVP_sha256()},
      {3, "sha384", EVP_sha384()}, {4, "sha512", EVP_sha512()},
  };
  for (const auto& a : algorithms) {
    if (!only.empty() && only != a.name) continue;
    const double ours = TimeEngine(a.type, source);
    const double reference = TimeReference(a.md, bytes);
    // Times are turned into rates, and the ratio is reference time over engine time, so above 1
    // the engine is faster: 0.5 s against 1.0 s for 1,000,000 lines prints 2000000, 1000000 and
    // 2.00.
    std::printf("engine %s lines=%d lines_per_second=%.0f reference_lines_per_second=%.0f ratio=%.2f\n", a.name,
                kLines, kLines / ours, kLines / reference, reference / ours);
    std::fflush(stdout);
  }
  return 0;
}
