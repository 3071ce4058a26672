// --slow: hashes per second of every password-storage format at its default cost, in this
// process (the library's own speed), through ostrel-cli on one and two workers, and beside a
// Python loop over the same library where Python has it (crypt, hashlib.pbkdf2_hmac,
// hashlib.scrypt).
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "BenchModes.h"
#include "BenchSupport.h"
#include "digest/PasswordFormat.h"
#include "rtl/Unicode.h"

namespace fs = std::filesystem;

namespace ostrel::bench {
namespace {

// A run of a format takes about this long on one worker, so that two workers still run for
// a second: the start of the process and the last line then cost little beside the run.
constexpr double kRunSeconds = 2.0;
// At least this many lines, so that two workers share them evenly: with 8 lines of a
// slow format, one line more or less on a worker is an eighth of j2/j1.
constexpr int64_t kMinLines = 40;
constexpr int64_t kMaxLines = 5000000;

// Hashes argv[2]'s lines as argv[1] says, with argv[3] the setting or iterations; prints the
// seconds of the loop alone (the interpreter's start does not count).
void WritePythonSlowJob(const std::string& Path) {
  std::ofstream(Path) << R"(import sys, time, hashlib, warnings
warnings.simplefilter("ignore")
kind, path, arg = sys.argv[1], sys.argv[2], sys.argv[3]
words = open(path, "rb").read().split(b"\n")[:-1]
salt = b"0123456789abcdef"
start = time.perf_counter()
if kind == "crypt":
    import crypt
    for w in words: crypt.crypt(w.decode(), arg)
elif kind == "scrypt":
    for w in words: hashlib.scrypt(w, salt=salt, n=1 << 14, r=32, p=1, maxmem=1 << 28, dklen=32)
else:
    name, iterations = arg.split(":")
    for w in words: hashlib.pbkdf2_hmac(name, w, salt, int(iterations))
print(time.perf_counter() - start)
)";
}

// What Python runs for a format, and with what; empty when Python has nothing for it.
struct TPythonJob {
  std::string Kind, Arg;
};

TPythonJob PythonJobFor(const std::string& Name, const std::string& Sample, int32_t Cost) {
  if (Name == "scrypt") return {"scrypt", ""};
  if (Name.find("crypt") != std::string::npos) return {"crypt", Sample};  // the string is its own setting
  if (Name == "pbkdf2-sha1") return {"pbkdf2", "sha1:" + std::to_string(Cost)};
  if (Name == "pbkdf2-sha256" || Name == "django-pbkdf2-sha256") return {"pbkdf2", "sha256:" + std::to_string(Cost)};
  if (Name == "pbkdf2-sha512") return {"pbkdf2", "sha512:" + std::to_string(Cost)};
  return {};
}

double PythonSeconds(const std::string& Script, const TPythonJob& Job, const std::string& In, const std::string& Dir) {
  const std::string out = Dir + "/python.out";
  const std::string command = "python3 '" + Script + "' " + Job.Kind + " '" + In + "' '" + Job.Arg + "' > '" + out + "'";
  if (std::system(command.c_str()) != 0) return -1;
  double seconds = -1;
  std::ifstream(out) >> seconds;
  return seconds;
}

}  // namespace
}  // namespace ostrel::bench

int RunSlowBench(int argc, char** argv) {
  using namespace ostrel;
  using namespace ostrel::bench;
  std::string cli = DefaultCliPath(), only;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cli-path") == 0 && i + 1 < argc) {
      cli = argv[++i];
    } else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc) {
      only = std::string(",") + argv[++i] + ",";
    } else {
      std::fprintf(stderr, "usage: ostrel-bench --slow [--cli-path PATH] [--only bcrypt,argon2id]\n");
      return 2;
    }
  }
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "ostrel-cli not found at %s (use --cli-path)\n", cli.c_str());
    return 2;
  }
  const std::string dir = fs::temp_directory_path().string() + "/ostrel-slow-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string script = dir + "/slow.py", in = dir + "/words.txt", out = dir + "/out.txt";
  WritePythonSlowJob(script);
  std::printf("%-21s %9s %8s %12s %12s %12s %6s %6s %7s %7s %12s %7s\n", "format", "cost", "lines", "in-process/s",
              "-j 1 /s", "-j 2 /s", "j1 s", "j2 s", "j2/j1", "j1/lib", "python /s", "py/lib");
  for (const TPasswordFormatInfo& info : RegisteredPasswordFormats()) {
    const std::string name = Utf8Encode(info.Name);
    if (!only.empty() && only.find("," + name + ",") == std::string::npos) continue;
    auto format = info.Create(info, TPasswordParams());
    // The library's own speed: one hash to guess it, then a second's worth; that rate sizes
    // the runs (one hash alone is too rough: the first pays for cold caches).
    auto start = Clock::now();
    const std::string sample = format->Hash("calibrate", "");
    const double one = std::max(Since(start), 1e-7);
    const int64_t inProcess = std::clamp<int64_t>(static_cast<int64_t>(1.0 / one), 4, kMaxLines);
    start = Clock::now();
    for (int64_t i = 0; i < inProcess; ++i) Sink = static_cast<uint8_t>(format->Hash("word" + std::to_string(i), "")[5]);
    const double library = static_cast<double>(inProcess) / Since(start);
    int64_t lines = std::clamp<int64_t>(static_cast<int64_t>(kRunSeconds * library), kMinLines, kMaxLines);
    lines += lines % 2;  // the same share for each of two workers
    MakeLines(in, 0, lines, 6, 16);
    double rate[2] = {0, 0}, seconds[2] = {0, 0};
    for (const int threads : {1, 2}) {
      const TRun r = Spawn({cli, "-q", "-a", name, "-j", std::to_string(threads), "-o", out, in}, false);
      seconds[threads - 1] = r.Seconds;
      rate[threads - 1] = r.Status == 0 ? static_cast<double>(lines) / r.Seconds : 0;
    }
    const TPythonJob job = PythonJobFor(name, sample, format->Params().Cost);
    const double py = job.Kind.empty() ? -1 : PythonSeconds(script, job, in, dir);
    char python[64] = "-", pyRatio[32] = "-";
    if (py > 0) {
      std::snprintf(python, sizeof python, "%12.1f", static_cast<double>(lines) / py);
      std::snprintf(pyRatio, sizeof pyRatio, "%7.2f", static_cast<double>(lines) / py / library);
    }
    std::printf("%-21s %9d %8lld %12.1f %12.1f %12.1f %6.2f %6.2f %7.2f %7.2f %12s %7s\n", name.c_str(),
                format->Params().Cost, static_cast<long long>(lines), library, rate[0], rate[1], seconds[0], seconds[1],
                rate[0] > 0 ? rate[1] / rate[0] : 0, rate[0] / library, python, pyRatio);
    std::fflush(stdout);
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
