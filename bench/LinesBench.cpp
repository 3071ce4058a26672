// --lines: lines per second of ostrel-cli, file to file, beside our digest code alone over the
// same messages in memory. Three lists, made with a fixed seed:
//   (a) 5,000,000 lines of 6 to 16 ASCII letters and digits;
//   (b) 1,000,000 lines of 40 to 120 characters of names and e-mail-like text, a fifth of
//       them with non-ASCII letters (2- and 3-byte UTF-8), a few with emoji (4 bytes);
//   (c) 200,000 lines of 1,000 characters.
// For each list, MD5, SHA-256 and SHA-512 (--algorithms picks others), without salt and with
// the static salt "s4lt!" in layout 3, lower case: one row with the digests alone
// (THashDigest::DigestMessages over batches of MaxLanes lines, as the engine calls it),
// ostrel-cli -j 1 and its share of that, -j 2 over -j 1 and, with --baseline, an older ostrel-cli beside it. Python's hashlib loop
// and a plain Go loop (bench/go_md5_loop.go, built into the bench's folder where `go` is on
// the PATH) run (a) and (b) with MD5, and there each UTF-8 check runs over the whole list;
// --big adds the peak memory of -j 2 on a 1 GiB list.
// --algorithms NAME,... (ostrel-cli's names) picks other rows: md4, ntlm, ripemd160, sha3-256,
// blake2s, blake2b.
// Options: --cli-path PATH (default: ostrel-cli beside the bench's own folder), --baseline PATH
// (an older ostrel-cli), --dir DIR (scratch files, default the system's temporary folder),
// --inputs TAGS (the lists to run, default abc), --big, --quick (a tenth of the lines, fewer
// rounds).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BenchModes.h"
#include "BenchSupport.h"
#include "digest/BLAKE2Digest.h"
#include "digest/LanesKernel.h"
#include "digest/MD4Digest.h"
#include "digest/MD5Digest.h"
#include "digest/NTLMDigest.h"
#include "digest/RIPEMD160Digest.h"
#include "digest/SHA256Digest.h"
#include "digest/SHA3Digest.h"
#include "digest/SHA512Digest.h"
#include "rtl/Unicode.h"
#include "textio/Utf8Kernel.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel;
using namespace ostrel::bench;

constexpr std::string_view kSalt = "s4lt!";
constexpr char kAlphanumeric[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Targets the figures are read against; a figure that misses one is marked.
constexpr double kCliOverDigestTarget = 0.70;
constexpr double kTwoThreadsTarget = 1.8;
constexpr double kTwoThreadsFloor = 1.0;
constexpr double kPeakMiBTarget = 64;
// The bytes per second of (b), with its non-ASCII lines, against the long ASCII lines of (c).
constexpr double kNonAsciiOverLongTarget = 0.6;

struct TAlgorithm {
  const char* Name;
  const char* CliName;
  std::unique_ptr<THashDigest> (*Create)();
  bool Utf16 = false;  // digests the UTF-16LE of the text (NTLM)
};

template <typename T>
std::unique_ptr<THashDigest> Make() {
  return std::make_unique<T>();
}

const TAlgorithm Algorithms[] = {
    {"MD5", "md5", &Make<TMD5Digest>},
    {"SHA-256", "sha256", &Make<TSHA256Digest>},
    {"SHA-512", "sha512", &Make<TSHA512Digest>},
    {"MD4", "md4", &Make<TMD4Digest>},
    {"NTLM", "ntlm", &Make<TNTLMDigest>, true},
    {"RMD160", "ripemd160", &Make<TRIPEMD160Digest>},
    {"SHA3-256", "sha3-256", &Make<TSHA3_256Digest>},
    {"BLAKE2s", "blake2s", &Make<TBLAKE2sDigest>},
    {"BLAKE2b", "blake2b", &Make<TBLAKE2bDigest>},
};

struct TSettings {
  std::string Cli, Baseline, Dir;
  std::vector<const TAlgorithm*> Rows;  // default: MD5, SHA-256, SHA-512
  std::string GoPeer;  // the Go loop's program; empty where Go is missing
  std::string Inputs = "abc";  // the tags of the lists to run
  bool Quick = false;
  int DigestRounds = 7, CliRounds = 5, PythonRounds = 2;
};

// ---- the lists ----

void WriteLines(const std::string& Path, int64_t Count, auto&& MakeLine) {
  std::ofstream out(Path, std::ios::binary);
  std::string block, line;
  for (int64_t i = 0; i < Count; ++i) {
    line.clear();
    MakeLine(line);
    block += line;
    block += '\n';
    if (block.size() > (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void MakeAlphanumericLines(const std::string& Path, int64_t Count, int MinLength, int MaxLength) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(MinLength, MaxLength), ch(0, sizeof kAlphanumeric - 2);
  WriteLines(Path, Count, [&](std::string& line) {
    for (int n = length(rng); n > 0; --n) line += kAlphanumeric[ch(rng)];
  });
}

// Names and addresses, "First Last <first.last7@domain>; ..." cut to 40..120 characters. A fifth
// of the lines lead with a name in another script; one in twenty of those carries an emoji.
void MakeContactLines(const std::string& Path, int64_t Count) {
  static const char* const first[] = {"Anna", "John", "Maria", "Peter", "Linda", "James",
                                      "Olivia", "Noah", "Emma", "Lucas", "Sofia", "Liam"};
  static const char* const last[] = {"Smith", "Johnson", "Brown", "Taylor", "Wilson",
                                     "Clark", "Lewis", "Walker", "Young", "Allen"};
  // Two-byte letters (Latin, Greek, Cyrillic) and three-byte ones (CJK, Hangul, Vietnamese).
  static const char* const foreign[] = {"José Müller", "Zoë Ødegaard", "Łukasz Dvořák", "Björk Gonçalves",
                                        "Ayşe Şahin", "Дмитрий Иванов", "Ελένη Παπαδοπούλου", "Ñuño Núñez",
                                        "山田 太郎", "佐藤 花子", "김민준", "이서연", "王伟", "Nguyễn Thị Hương"};
  static const char* const emoji[] = {"😀", "🎉", "🚀", "👍"};
  static const char* const domains[] = {"example.com", "mail.example.org", "corp.example.net", "example.co.uk"};
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(40, 120), number(1, 99);
  auto pick = [&](const auto& list) {
    return list[std::uniform_int_distribution<size_t>(0, std::size(list) - 1)(rng)];
  };
  auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  WriteLines(Path, Count, [&](std::string& line) {
    const size_t characters = static_cast<size_t>(length(rng));
    const bool foreignName = rng() % 5 == 0;
    const bool withEmoji = foreignName && rng() % 20 == 0;
    while (true) {
      const std::string f = pick(first), l = pick(last);
      if (!line.empty()) line += "; ";
      if (line.empty() && foreignName) {
        line += pick(foreign);
        if (withEmoji) line += std::string(" ") + pick(emoji);
      } else {
        line += f + " " + l;
      }
      line += " <" + lower(f) + "." + lower(l) + std::to_string(number(rng)) + "@" + pick(domains) + ">";
      // Cut at a character boundary once the line has enough characters.
      size_t count = 0;
      for (size_t i = 0; i < line.size(); ++i) {
        if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80) continue;
        if (count++ == characters) {
          line.resize(i);
          return;
        }
      }
      if (count == characters) return;
    }
  });
}

struct TInput {
  std::string Tag, Description, Path;
  int64_t Lines;
  bool WithPython;  // and with the Go loop
  double PythonTarget;
  double GoTarget;  // 0: none
};

// ---- the digests alone ----

// The lines of a file as the messages the engine digests: each line's UTF-8 bytes, followed
// by the salt when there is one (layout 3 digests String + Salt).
struct TMessages {
  std::string Bytes;
  std::vector<const uint8_t*> Data;
  std::vector<uint32_t> Sizes;
};

void LoadMessages(const std::string& Path, std::string_view Salt, TMessages& Messages) {
  std::ifstream in(Path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Messages.Bytes.clear();
  Messages.Sizes.clear();
  Messages.Data.clear();
  std::vector<size_t> starts;
  for (size_t begin = 0; begin < text.size();) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    starts.push_back(Messages.Bytes.size());
    Messages.Bytes.append(text, begin, end - begin);
    Messages.Bytes.append(Salt);
    Messages.Sizes.push_back(static_cast<uint32_t>(end - begin + Salt.size()));
    begin = end + 1;
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(Messages.Bytes.data());
  for (const size_t start : starts) Messages.Data.push_back(bytes + start);
}

// The messages as the UTF-16LE of their text, for NTLM: each is ASCII or valid UTF-8.
void WidenMessages(const TMessages& From, TMessages& To) {
  To.Bytes.clear();
  To.Data.clear();
  To.Sizes.clear();
  std::vector<size_t> starts;
  for (size_t i = 0; i < From.Sizes.size(); ++i) {
    starts.push_back(To.Bytes.size());
    const String text = Utf8Decode(std::string_view(reinterpret_cast<const char*>(From.Data[i]), From.Sizes[i]));
    for (const Char c : text) To.Bytes += {static_cast<char>(c & 0xff), static_cast<char>(c >> 8)};
    To.Sizes.push_back(static_cast<uint32_t>(2 * text.size()));
  }
  const auto* bytes = reinterpret_cast<const uint8_t*>(To.Bytes.data());
  for (const size_t start : starts) To.Data.push_back(bytes + start);
}

// Best time of one pass over the messages, MaxLanes at a time on one digest object. Counted in
// this thread's CPU time: on a shared machine a pass that loses the CPU for a while says
// nothing about our code.
double DigestSeconds(THashDigest& Digest, const TMessages& Messages, int Rounds) {
  constexpr size_t lanes = digest_internal::MaxLanes;
  uint8_t out[lanes * 64];
  const size_t count = Messages.Sizes.size();
  double best = 1e300;
  uint8_t acc = 0;
  for (int r = 0; r < Rounds; ++r) {
    const double start = ThreadSeconds();
    for (size_t i = 0; i < count; i += lanes) {
      Digest.DigestMessages(Messages.Data.data() + i, Messages.Sizes.data() + i, std::min(lanes, count - i), out);
      acc ^= out[0];
    }
    best = std::min(best, ThreadSeconds() - start);
  }
  Sink = Sink ^ acc;
  return best;
}

// Whether the first lines of ostrel-cli's output hold the digests we compute for them: the
// two sides hash the same messages, or the comparison means nothing.
bool SameAsCli(THashDigest& Digest, const TMessages& Messages, std::string_view Prefix, const std::string& Output) {
  constexpr size_t lanes = digest_internal::MaxLanes;
  const size_t n = std::min(lanes, Messages.Sizes.size()), size = static_cast<size_t>(Digest.GetHashSize() / 8);
  uint8_t digests[lanes * 64];
  Digest.DigestMessages(Messages.Data.data(), Messages.Sizes.data(), n, digests);
  std::ifstream in(Output, std::ios::binary);
  std::string line;
  for (size_t i = 0; i < n; ++i) {
    std::string expected(Prefix);
    for (size_t b = 0; b < size; ++b) {
      expected += "0123456789abcdef"[digests[i * size + b] >> 4];
      expected += "0123456789abcdef"[digests[i * size + b] & 15];
    }
    if (!std::getline(in, line) || line != expected) return false;
  }
  return true;
}

// ---- the file system alone ----

// Best wall time of reading Input in 256 KiB blocks and writing Output's bytes, as many, to a
// new file: what a run spends in the kernel at the least.
double CopySeconds(const std::string& Input, const std::string& Output, const std::string& Scratch, int Rounds) {
  std::ifstream from(Output, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(from)), std::istreambuf_iterator<char>());
  constexpr size_t block = 256 * 1024;
  std::vector<char> buffer(block);
  double best = 1e300;
  for (int r = 0; r < Rounds; ++r) {
    fs::remove(Scratch);
    const auto start = Clock::now();
    FILE* in = std::fopen(Input.c_str(), "rb");
    FILE* out = std::fopen(Scratch.c_str(), "wb");
    if (in == nullptr || out == nullptr) return 0;
    std::setvbuf(in, nullptr, _IONBF, 0);
    std::setvbuf(out, nullptr, _IONBF, 0);
    while (std::fread(buffer.data(), 1, block, in) == block) {
    }
    for (size_t at = 0; at < bytes.size(); at += block)
      std::fwrite(bytes.data() + at, 1, std::min(block, bytes.size() - at), out);
    std::fclose(in);
    std::fclose(out);
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  fs::remove(Scratch);
  return best;
}

// ---- printing ----

std::string Millions(double LinesPerSecond) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2fM", LinesPerSecond / 1e6);
  return text;
}

// A ratio with its mark: "!" below the target, "!!" below the floor as well.
std::string Ratio(double Value, double Target, double Floor = 0) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%s", Value, Value < Floor ? " !!" : Value < Target ? " !" : "");
  return text;
}

std::string Grouped(int64_t Value) {
  std::string digits = std::to_string(Value), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

void PrintHeader(const TSettings& Settings) {
  char cliTarget[16], threadsTarget[16];
  std::snprintf(cliTarget, sizeof cliTarget, ">= %.2f", kCliOverDigestTarget);
  std::snprintf(threadsTarget, sizeof threadsTarget, ">= %.1f", kTwoThreadsTarget);
  std::printf("  %-8s %-10s %10s %10s %9s %9s %6s %8s %8s", "hash", "salt", "digest", "cli -j 1", "cli/dig", "j2/j1",
              "j1=j2", "I/O ms", "ceiling");
  if (!Settings.Baseline.empty())
    std::printf(" | %10s %8s %10s %8s %9s", "old -j 1", "new/old", "old -j 2", "new/old", "outputs");
  std::printf("\n  %-8s %-10s %10s %10s %9s %9s %6s %8s %8s", "", "", "lines/s", "lines/s", cliTarget, threadsTarget, "",
              "", "cli/dig");
  if (!Settings.Baseline.empty()) std::printf(" | %10s %8s %10s %8s %9s", "lines/s", "j1", "lines/s", "j2", "identical");
  std::printf("\n");
}

// ---- the rows ----

std::vector<std::string> CliArgs(const std::string& Cli, const TAlgorithm& Algorithm, bool Salted, int Threads,
                                  const std::string& Output, const std::string& Input) {
  std::vector<std::string> args = {Cli, "-q", "-l", "-a", Algorithm.CliName};
  if (Salted) args.insert(args.end(), {"-s", std::string(kSalt), "-t", "3"});
  args.insert(args.end(), {"-j", std::to_string(Threads), "-o", Output, Input});
  return args;
}

// Python's hashlib loop over the list, against ostrel-cli's run of the same job; the line to print.
std::string PythonRow(const TSettings& Settings, const TInput& Input, const TJob& CliOne) {
  const std::string script = Settings.Dir + "/job.py", out = Settings.Dir + "/python.txt";
  WritePythonMd5Job(script);
  TJob python{{"python3", script, Input.Path, out}, out};
  char text[256];
  if (!RunRounds({&python}, Settings.PythonRounds, false)) {
    std::snprintf(text, sizeof text, "  Python hashlib loop failed (exit %d)\n", python.Best.Status);
  } else {
    const double lines = static_cast<double>(Input.Lines);
    std::snprintf(text, sizeof text,
                  "  Python hashlib loop, MD5: %s lines/s; ostrel-cli -j 1 / Python %s (target >= %.0f); outputs "
                  "identical: %s\n",
                  Millions(lines / python.Best.Seconds).c_str(),
                  Ratio(python.Best.Seconds / CliOne.Best.Seconds, Input.PythonTarget).c_str(), Input.PythonTarget,
                  SameFile(out, CliOne.Output) ? "yes" : "NO");
  }
  fs::remove(out);
  fs::remove(script);
  return text;
}

// The UTF-8 check of the whole list as one block, by each version this CPU runs: the line to
// print.
std::string Utf8Row(const TInput& Input, int Rounds) {
  std::ifstream in(Input.Path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto* data = reinterpret_cast<const uint8_t*>(text.data());
  std::string row = "  UTF-8 check of the list as one block:";
  for (const TUtf8Kernel* kernel : Utf8Kernels()) {
    double best = 1e300;
    bool valid = true;
    for (int r = 0; r < Rounds; ++r) {
      const double start = ThreadSeconds();
      valid = kernel->IsValid(data, text.size()) && valid;
      best = std::min(best, ThreadSeconds() - start);
    }
    char part[96];
    std::snprintf(part, sizeof part, " %s %.2f GB/s%s", kernel->Name, static_cast<double>(text.size()) / best / 1e9,
                  valid ? "" : " (not valid?)");
    row += part;
  }
  return row + "\n";
}

// Builds the Go loop into the bench's own folder; the program, or empty (saying why) where
// Go is missing or the build fails.
std::string BuildGoPeer() {
  bool found = false;
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest = path;
    while (!found && !rest.empty()) {
      const size_t colon = std::min(rest.find(':'), rest.size());
      std::error_code ec;
      found = fs::is_regular_file(fs::path(rest.substr(0, colon)) / "go", ec);
      rest.remove_prefix(std::min(colon + 1, rest.size()));
    }
  }
  if (!found) {
    std::printf("Go loop: skipped, `go` is not on the PATH (Debian: golang-go)\n");
    return {};
  }
  std::error_code ec;
  const fs::path folder = fs::read_symlink("/proc/self/exe", ec).parent_path();
  const std::string program = (folder / "go-md5-loop").string();
  // A cache of its own beside it, no module look-ups, no toolchain download.
  const TRun build = Spawn({"env", "GOCACHE=" + (folder / "go-cache").string(), "GO111MODULE=off", "GOTOOLCHAIN=local",
                            "GOFLAGS=", "go", "build", "-o", program, OSTREL_BENCH_SOURCE_DIR "/go_md5_loop.go"},
                           false);
  if (build.Status != 0) {
    std::printf("Go loop: skipped, `go build` of bench/go_md5_loop.go failed (exit %d)\n", build.Status);
    return {};
  }
  std::printf("Go loop:    %s (bufio.Scanner, crypto/md5, hex, bufio.Writer)\n", program.c_str());
  return program;
}

// The Go loop over the list, against ostrel-cli's run of the same job; the line to print.
std::string GoRow(const TSettings& Settings, const TInput& Input, const TJob& CliOne) {
  if (Settings.GoPeer.empty()) return {};
  const std::string out = Settings.Dir + "/go.txt";
  TJob go{{Settings.GoPeer, Input.Path, out}, out};
  char text[256];
  if (!RunRounds({&go}, Settings.CliRounds, false)) {
    std::snprintf(text, sizeof text, "  Go loop failed (exit %d)\n", go.Best.Status);
  } else {
    char target[32] = "";
    if (Input.GoTarget > 0) std::snprintf(target, sizeof target, " (target >= %.0f)", Input.GoTarget);
    std::snprintf(text, sizeof text,
                  "  Go loop, MD5: %s lines/s; ostrel-cli -j 1 / Go %s%s; outputs identical: %s\n",
                  Millions(static_cast<double>(Input.Lines) / go.Best.Seconds).c_str(),
                  Ratio(go.Best.Seconds / CliOne.Best.Seconds, Input.GoTarget).c_str(), target,
                  SameFile(out, CliOne.Output) ? "yes" : "NO");
  }
  fs::remove(out);
  return text;
}

// The system's load average over the last minute: ostrel-cli's wall times, -j 2 above all,
// suffer when other work shares the cores.
double LoadAverage() {
  std::ifstream in("/proc/loadavg");
  double load = 0;
  in >> load;
  return load;
}

// Bytes per second of a list with MD5 and no salt: ostrel-cli -j 1, the digests alone, and
// the digests with the reading and writing that any run of the list needs.
struct TMd5Speed {
  double Cli = 0;
  double Digests = 0;
  double Ceiling = 0;
};

// The rows of one list.
TMd5Speed InputRows(const TSettings& Settings, const TInput& Input) {
  std::printf("\n(%s) %s lines of %s, %.1f MB; lower case, file to file; best of %d rounds (digests %d); "
              "load %.2f on %u cores\n",
              Input.Tag.c_str(), Grouped(Input.Lines).c_str(), Input.Description.c_str(),
              static_cast<double>(fs::file_size(Input.Path)) / 1e6, Settings.CliRounds, Settings.DigestRounds,
              LoadAverage(), std::thread::hardware_concurrency());
  PrintHeader(Settings);
  const bool baseline = !Settings.Baseline.empty();
  const double lines = static_cast<double>(Input.Lines);
  TMessages utf8, wide;
  std::string python;
  TMd5Speed md5;
  for (const bool salted : {false, true}) {
    LoadMessages(Input.Path, salted ? kSalt : std::string_view(), utf8);
    if (std::any_of(Settings.Rows.begin(), Settings.Rows.end(), [](const TAlgorithm* a) { return a->Utf16; }))
      WidenMessages(utf8, wide);
    for (const TAlgorithm* row : Settings.Rows) {
      const TAlgorithm& algorithm = *row;
      const TMessages& messages = algorithm.Utf16 ? wide : utf8;
      const std::unique_ptr<THashDigest> digest = algorithm.Create();
      const double digestSeconds = DigestSeconds(*digest, messages, Settings.DigestRounds);
      auto output = [&](const char* name) { return Settings.Dir + "/" + name + ".txt"; };
      TJob newOne{CliArgs(Settings.Cli, algorithm, salted, 1, output("new1"), Input.Path), output("new1")};
      TJob newTwo{CliArgs(Settings.Cli, algorithm, salted, 2, output("new2"), Input.Path), output("new2")};
      TJob oldOne{CliArgs(Settings.Baseline, algorithm, salted, 1, output("old1"), Input.Path), output("old1")};
      TJob oldTwo{CliArgs(Settings.Baseline, algorithm, salted, 2, output("old2"), Input.Path), output("old2")};
      std::vector<TJob*> jobs = {&newOne, &newTwo};
      if (baseline) jobs.insert(jobs.end(), {&oldOne, &oldTwo});
      std::printf("  %-8s %-10s %10s", algorithm.Name, salted ? "s4lt! t3" : "none",
                  Millions(lines / digestSeconds).c_str());
      if (!RunRounds(jobs, Settings.CliRounds, false)) {
        std::printf("   a run failed: exit %d %d", newOne.Best.Status, newTwo.Best.Status);
        if (baseline) std::printf(", baseline %d %d", oldOne.Best.Status, oldTwo.Best.Status);
        std::printf("\n");
        continue;
      }
      // The ceiling of cli/dig if everything but the digests and the kernel's copying cost
      // nothing.
      const double copy = CopySeconds(Input.Path, newOne.Output, output("copy"), Settings.CliRounds);
      const double one = newOne.Best.Seconds;
      std::printf(" %10s %9s %9s %6s %8.1f %8.2f", Millions(lines / one).c_str(),
                  Ratio(digestSeconds / one, kCliOverDigestTarget).c_str(),
                  Ratio(one / newTwo.Best.Seconds, kTwoThreadsTarget, kTwoThreadsFloor).c_str(),
                  SameFile(newOne.Output, newTwo.Output) ? "yes" : "NO", copy * 1e3, digestSeconds / (digestSeconds + copy));
      if (baseline)
        std::printf(" | %10s %8.2f %10s %8.2f %9s", Millions(lines / oldOne.Best.Seconds).c_str(),
                    oldOne.Best.Seconds / newOne.Best.Seconds, Millions(lines / oldTwo.Best.Seconds).c_str(),
                    oldTwo.Best.Seconds / newTwo.Best.Seconds,
                    SameFile(newOne.Output, oldOne.Output) && SameFile(newTwo.Output, oldTwo.Output) ? "yes" : "NO");
      std::printf("\n");
      if (!SameAsCli(*digest, messages, salted ? kSalt : std::string_view(), newOne.Output))
        std::printf("    the digests alone differ from ostrel-cli's output: the two columns hash different messages\n");
      std::fflush(stdout);
      if (!salted && &algorithm == &Algorithms[0]) {
        const auto bytes = static_cast<double>(fs::file_size(Input.Path));
        md5 = {bytes / newOne.Best.Seconds, bytes / digestSeconds, bytes / (digestSeconds + copy)};
      }
      if (!salted && &algorithm == &Algorithms[0] && Input.WithPython)
        python = PythonRow(Settings, Input, newOne) + GoRow(Settings, Input, newOne) +
                 Utf8Row(Input, Settings.DigestRounds);
      for (const TJob* job : {&newOne, &newTwo, &oldOne, &oldTwo}) fs::remove(job->Output);
    }
  }
  std::printf("%s", python.c_str());
  return md5;
}

void BigRow(const TSettings& Settings) {
  const int64_t bytes = (int64_t{1} << 30) / (Settings.Quick ? 10 : 1);
  const std::string in = Settings.Dir + "/big.txt", out = Settings.Dir + "/big-out.txt";
  MakeLines(in, bytes, 0, 20, 120);
  std::printf("\nA %.0f MiB list of ASCII lines of 20 to 120 characters, MD5, file to file:\n",
              static_cast<double>(bytes) / (1 << 20));
  std::vector<std::pair<const char*, std::string>> clis = {{"ostrel-cli", Settings.Cli}};
  if (!Settings.Baseline.empty()) clis.emplace_back("baseline", Settings.Baseline);
  for (const auto& [name, cli] : clis) {
    const TRun r = Spawn({cli, "-q", "-l", "-j", "2", "-o", out, in}, true);
    const double mib = static_cast<double>(r.MaxRssKiB) / 1024;
    std::printf("  %-10s -j 2  %6.2f s   peak %6.1f MiB%s (target < %.0f MiB)   exit %d\n", name, r.Seconds, mib,
                mib < kPeakMiBTarget ? "" : " !", kPeakMiBTarget, r.Status);
    fs::remove(out);
  }
  fs::remove(in);
}

}  // namespace

int RunLinesBench(int argc, char** argv) {
  TSettings settings;
  settings.Cli = DefaultCliPath();
  settings.Dir = fs::temp_directory_path().string();
  bool big = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cli-path") == 0 && i + 1 < argc) {
      settings.Cli = argv[++i];
    } else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
      settings.Baseline = argv[++i];
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      settings.Dir = argv[++i];
    } else if (std::strcmp(argv[i], "--big") == 0) {
      big = true;
    } else if (std::strcmp(argv[i], "--quick") == 0) {
      settings.Quick = true;
    } else if (std::strcmp(argv[i], "--inputs") == 0 && i + 1 < argc) {
      settings.Inputs = argv[++i];
    } else if (std::strcmp(argv[i], "--algorithms") == 0 && i + 1 < argc) {
      for (std::string_view names = argv[++i]; !names.empty();) {
        const size_t comma = std::min(names.find(','), names.size());
        const auto* found = std::find_if(std::begin(Algorithms), std::end(Algorithms),
                                         [&](const TAlgorithm& a) { return names.substr(0, comma) == a.CliName; });
        if (found == std::end(Algorithms)) {
          std::fprintf(stderr, "ostrel-bench --lines: no row for %.*s\n", static_cast<int>(comma), names.data());
          return 2;
        }
        settings.Rows.push_back(found);
        names.remove_prefix(std::min(comma + 1, names.size()));
      }
    } else {
      std::fprintf(stderr,
                   "usage: ostrel-bench --lines [--cli-path PATH] [--baseline PATH] [--dir DIR] [--inputs abc] [--big] "
                   "[--quick] [--algorithms NAME,...]\n");
      return 2;
    }
  }
  if (settings.Rows.empty())
    for (size_t i = 0; i < 3; ++i) settings.Rows.push_back(&Algorithms[i]);
  for (const std::string& cli : {settings.Cli, settings.Baseline})
    if (!cli.empty() && !fs::exists(cli)) {
      std::fprintf(stderr, "ostrel-cli not found at %s\n", cli.c_str());
      return 2;
    }
  if (settings.Quick) {
    settings.DigestRounds = 5;
    settings.CliRounds = 3;
    settings.PythonRounds = 1;
  }
  const int64_t scale = settings.Quick ? 10 : 1;
  settings.Dir += "/ostrel-lines-bench-" + std::to_string(getpid());
  fs::create_directories(settings.Dir);

  std::printf("ostrel-cli: %s\n", settings.Cli.c_str());
  if (!settings.Baseline.empty()) std::printf("baseline:   %s (old; new/old above 1 means the new one is faster)\n",
                                              settings.Baseline.c_str());
  std::printf("digest: our DigestMessages over batches of %u lines from memory, in the thread's CPU time;\n"
              "cli: wall time of ostrel-cli; cli/dig: ostrel-cli -j 1 over the digests alone; j2/j1: -j 2 over -j 1.\n"
              "I/O: reading the list and writing an output as large, alone; ceiling: cli/dig if nothing but\n"
              "the digests and that I/O cost time.\n"
              "\"!\" marks a figure below its target, \"!!\" one below %.1f.\n",
              digest_internal::MaxLanes, kTwoThreadsFloor);
  settings.GoPeer = BuildGoPeer();

  const std::vector<TInput> inputs = {
      {"a", "6-16 ASCII letters and digits", settings.Dir + "/a.txt", 5000000 / scale, true, 10, 0},
      {"b", "40-120 characters of names and e-mail-like text, a fifth non-ASCII", settings.Dir + "/b.txt",
       1000000 / scale, true, 4, 3},
      {"c", "1,000 ASCII letters and digits", settings.Dir + "/c.txt", 200000 / scale, false, 0, 0},
  };
  const auto chosen = [&](const TInput& Input) { return settings.Inputs.find(Input.Tag) != std::string::npos; };
  if (chosen(inputs[0])) MakeAlphanumericLines(inputs[0].Path, inputs[0].Lines, 6, 16);
  if (chosen(inputs[1])) MakeContactLines(inputs[1].Path, inputs[1].Lines);
  if (chosen(inputs[2])) MakeAlphanumericLines(inputs[2].Path, inputs[2].Lines, 1000, 1000);
  std::vector<TMd5Speed> speeds;
  for (const TInput& input : inputs) {
    speeds.push_back(chosen(input) ? InputRows(settings, input) : TMd5Speed());
    if (chosen(input)) fs::remove(input.Path);
  }
  if (speeds[1].Cli > 0 && speeds[2].Cli > 0) {
    std::printf("\nostrel-cli -j 1, MD5, no salt: (b) %.0f MB/s, (c) %.0f MB/s; b/c %s (target >= %.1f)\n",
                speeds[1].Cli / 1e6, speeds[2].Cli / 1e6, Ratio(speeds[1].Cli / speeds[2].Cli, kNonAsciiOverLongTarget).c_str(),
                kNonAsciiOverLongTarget);
    // Short messages cost more per byte to digest (padding, a final block per line) and to
    // read and write: what the digests and that I/O alone reach bounds what a whole run can.
    std::printf("the digests alone:             (b) %.0f MB/s, (c) %.0f MB/s; b/c %.2f\n", speeds[1].Digests / 1e6,
                speeds[2].Digests / 1e6, speeds[1].Digests / speeds[2].Digests);
    std::printf("the digests and the I/O alone: (b) %.0f MB/s, (c) %.0f MB/s; b/c %.2f; b's over c's run %.2f\n",
                speeds[1].Ceiling / 1e6, speeds[2].Ceiling / 1e6, speeds[1].Ceiling / speeds[2].Ceiling,
                speeds[1].Ceiling / speeds[2].Cli);
  }
  if (big) BigRow(settings);
  std::error_code ec;
  fs::remove_all(settings.Dir, ec);
  return 0;
}
