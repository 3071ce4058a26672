// --table: ostrel-cli --csv on 1,000,000 rows of six columns, e-mail and telephone hashed with
// SHA-256 under the google profile, beside a Python csv + hashlib script doing the same job;
// on one thread and two, and with --big the resident memory for a 1 GiB table.
// Options: --cli-path PATH, --dir DIR, --big.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "BenchModes.h"
#include "BenchSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel::bench;

constexpr int kRounds = 5;

// Rows of Email, Phone, First Name, Last Name, Country, Zip, until Rows or Bytes is reached.
void MakeTable(const std::string& Path, int64_t Rows, int64_t Bytes) {
  std::ofstream out(Path, std::ios::binary);
  std::mt19937_64 random(2024);
  const char* first[] = {"Mary Ann", "John", "\"Smith, Jr.\"", "Jos\xC3\xA9", "Li"};
  const char* last[] = {"Lee", "Van Der Berg", "O'Brien", "M\xC3\xBCller"};
  std::string text = "Email,Phone,First Name,Last Name,Country,Zip\n";
  int64_t written = 0;
  for (int64_t i = 0; (Rows == 0 || i < Rows) && (Bytes == 0 || written < Bytes); ++i) {
    const uint64_t r = random();
    text += " User." + std::to_string(r % 1000000) + "@Example.com ,(" + std::to_string(200 + r % 700) + ") 555-" +
            std::to_string(1000 + (r >> 20) % 9000) + "," + first[(r >> 32) % 5] + "," + last[(r >> 40) % 4] + ",US," +
            std::to_string(10000 + (r >> 44) % 89999) + "\n";
    if (text.size() > (1 << 20)) {
      out << text;
      written += static_cast<int64_t>(text.size());
      text.clear();
    }
  }
  out << text;
}

// The same job in Python, by the same rules: csv in and out; a value that already is a
// SHA-256 hex digest stays, an empty one stays empty; e-mail trimmed and lower-cased;
// telephone numbers parsed by the Python port of libphonenumber (Debian's
// python3-phonenumbers, of the same version) with US as the region, a possible number written
// in E.164, any other hashed as trimmed.
void WritePythonTableJob(const std::string& Path) {
  std::ofstream(Path) << R"(import csv, hashlib, re, sys
import phonenumbers
DIGEST = re.compile(r"[0-9a-fA-F]{64}")
E164 = phonenumbers.PhoneNumberFormat.E164
def hashed(s, normalise):
    t = s.strip(" \t")
    if DIGEST.fullmatch(t): return s
    v = normalise(s.strip())
    return hashlib.sha256(v.encode()).hexdigest() if v else ""
def email(s): return s.lower()
def phone(s):
    try:
        n = phonenumbers.parse(s, "US")
    except phonenumbers.NumberParseException:
        return s
    return phonenumbers.format_number(n, E164) if phonenumbers.is_possible_number(n) else s
with open(sys.argv[1], newline="", encoding="utf-8") as f, open(sys.argv[2], "w", newline="", encoding="utf-8") as o:
    r = csv.reader(f); w = csv.writer(o, lineterminator="\n")
    w.writerow(next(r))
    for row in r:
        row[0] = hashed(row[0], email); row[1] = hashed(row[1], phone)
        w.writerow(row)
)";
}

}  // namespace

int RunTableBench(int argc, char** argv) {
  std::string cli = DefaultCliPath();
  std::string dir = fs::temp_directory_path().string();
  bool big = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cli-path") == 0 && i + 1 < argc) cli = argv[++i];
    else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) dir = argv[++i];
    else if (std::strcmp(argv[i], "--big") == 0) big = true;
    else {
      std::fprintf(stderr, "usage: ostrel-bench --table [--cli-path PATH] [--dir DIR] [--big]\n");
      return 2;
    }
  }
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "ostrel-cli not found at %s (use --cli-path)\n", cli.c_str());
    return 2;
  }
  dir += "/ostrel-table-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  const std::string in = dir + "/customers.csv", script = dir + "/job.py";
  MakeTable(in, 1000000, 0);
  WritePythonTableJob(script);
  const std::string one = dir + "/one.csv", two = dir + "/two.csv", py = dir + "/py.csv";
  const std::vector<std::string> run = {cli, "-q", "--csv", "--profile", "google", "--region", "US", "--columns", "Email,Phone"};
  auto with = [&](const char* threads, const std::string& out) {
    std::vector<std::string> args = run;
    args.insert(args.end(), {"-j", threads, "-o", out, in});
    return args;
  };
  // Debian's interpreter: the one python3-phonenumbers is installed for.
  TJob python{{"/usr/bin/python3", script, in, py}, py};
  TJob single{with("1", one), one};
  TJob dual{with("2", two), two};
  if (!RunRounds({&python}, 1) || !RunRounds({&single, &dual}, kRounds)) {
    std::printf("a run failed (python %d, -j 1 %d, -j 2 %d)\n", python.Best.Status, single.Best.Status, dual.Best.Status);
    return 1;
  }
  std::printf("1,000,000 rows of six columns, Email and Phone by SHA-256 under --profile google (best of %d):\n", kRounds);
  std::printf("  Python csv + hashlib   %6.3f s\n", python.Best.Seconds);
  std::printf("  ostrel-cli -j 1        %6.3f s   %5.2f x Python   peak %ld KiB\n", single.Best.Seconds,
              python.Best.Seconds / single.Best.Seconds, single.Best.MaxRssKiB);
  std::printf("  ostrel-cli -j 2        %6.3f s   %5.2f x -j 1     peak %ld KiB\n", dual.Best.Seconds,
              single.Best.Seconds / dual.Best.Seconds, dual.Best.MaxRssKiB);
  std::printf("  -j 1 and -j 2 identical: %s\n", SameFile(one, two) ? "yes" : "NO");
  std::printf("  Python's table identical: %s\n", SameFile(one, py) ? "yes" : "NO");
  if (big) {
    const std::string large = dir + "/big.csv";
    MakeTable(large, 0, int64_t{1} << 30);
    for (const char* threads : {"1", "4"}) {
      std::vector<std::string> args = run;
      args.insert(args.end(), {"-j", threads, "-o", "/dev/null", large});
      const TRun r = Spawn(args, true);
      std::printf("  1 GiB table, -j %s       %6.2f s   peak %ld KiB   (exit %d)\n", threads, r.Seconds, r.MaxRssKiB,
                  r.Status);
    }
  }
  std::error_code ec;
  fs::remove_all(dir, ec);
  return 0;
}
