// --cli: the file path of a run and the command-line front end.
//   - TLineReader reading an ASCII file line by line, in MB/s, with 1 KiB and 64 KiB blocks;
//   - ostrel-cli hashing 1,000,000 lines of 6 to 16 characters file to file (MD5, lower
//     case) on one thread, beside a Python hashlib loop doing the same job, and on every core;
//   - with --big, the resident memory of reading and of hashing a 1 GiB file;
//   - with --huge-output, a 2 GiB list of 6 to 16 characters (about 5.9 GB of MD5 lines)
//     file to file on every core, beside --baseline (an older ostrel-cli) where given: wall,
//     user and system time, peak resident memory, and the machine's dirty page cache before,
//     at its peak during and after the run. Its files go to the build folder unless --dir.
// Options: --cli-path PATH (default: ostrel-cli beside the bench's own folder), --dir DIR
// (scratch files, default the system's temporary folder), --big, --huge-output,
// --baseline PATH, --rounds N (of --huge-output, default 3).
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "BenchModes.h"
#include "BenchSupport.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"

namespace {

namespace fs = std::filesystem;
using namespace ostrel::bench;

constexpr int kRounds = 11;

// Reads every line of the file; returns the number of lines.
int64_t ReadAll(const std::string& path, int32_t blockSize, bool intoBuffer) {
  ostrel::TLineReader reader(ostrel::Utf8Decode(path), blockSize);
  ostrel::String line;
  int64_t lines = 0;
  while (!reader.EndOfLines()) {
    if (intoBuffer)
      reader.ReadLineBuffer(line);
    else
      reader.ReadLine(line);
    ++lines;
  }
  return lines;
}

void ReaderThroughput(const std::string& dir) {
  const std::string path = dir + "/reader.txt";
  MakeLines(path, int64_t{256} << 20, 0, 20, 120);
  const double mb = static_cast<double>(fs::file_size(path)) / 1e6;
  ReadAll(path, 65536, false);  // into the page cache
  std::printf("TLineReader over a %.0f MB ASCII file (lines of 20 to 120 characters):\n", mb);
  for (const int32_t block : {1024, 65536})
    for (const bool intoBuffer : {false, true}) {
      double best = 1e300;
      for (int i = 0; i < kRounds; ++i) {
        const auto start = Clock::now();
        ReadAll(path, block, intoBuffer);
        best = std::min(best, Since(start));
      }
      std::printf("  %-24s %5d-byte blocks  %7.0f MB/s\n", intoBuffer ? "ReadLineBuffer" : "ReadLine(String&)", block,
                  mb / best);
    }
  fs::remove(path);
}

void CliAgainstPython(const std::string& cli, const std::string& dir) {
  const std::string in = dir + "/lines.txt", script = dir + "/job.py";
  MakeLines(in, 0, 1000000, 6, 16);
  WritePythonMd5Job(script);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string one = dir + "/one.txt", all = dir + "/all.txt", py = dir + "/py.txt";

  TJob python{{"python3", script, in, py}, py};
  TJob single{{cli, "-q", "-l", "-j", "1", "-o", one, in}, one};
  TJob many{{cli, "-q", "-l", "-j", std::to_string(cores), "-o", all, in}, all};
  if (!RunRounds({&python}, 2) || !RunRounds({&single, &many}, kRounds)) {
    std::printf("a run failed (python %d, one thread %d, all cores %d)\n", python.Best.Status, single.Best.Status,
                many.Best.Status);
    return;
  }
  std::printf("1,000,000 lines of 6 to 16 characters, file to file, MD5, lower case (best of %d):\n", kRounds);
  std::printf("  Python hashlib loop     %6.3f s\n", python.Best.Seconds);
  std::printf("  ostrel-cli -j 1         %6.3f s   %5.2f x Python   peak %ld KiB\n", single.Best.Seconds,
              python.Best.Seconds / single.Best.Seconds, single.Best.MaxRssKiB);
  std::printf("  ostrel-cli -j %-2u        %6.3f s   %5.2f x one thread   peak %ld KiB\n", cores,
              many.Best.Seconds, single.Best.Seconds / many.Best.Seconds, many.Best.MaxRssKiB);
  std::printf("  outputs identical: %s\n", SameFile(one, py) && SameFile(one, all) ? "yes" : "NO");
  for (const auto& f : {in, script, one, all, py}) fs::remove(f);
}

void BigFileMemory(const std::string& cli, const std::string& dir) {
  const std::string path = dir + "/big.txt";
  MakeLines(path, int64_t{1} << 30, 0, 20, 120);
  std::printf("A 1 GiB file of ASCII lines:\n");
  // Reading alone, in a child process whose peak is reset first: what reading adds.
  std::fflush(stdout);  // or the child prints it again
  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    std::ofstream("/proc/self/clear_refs") << "5";
    const long before = PeakRssKiB(getpid());
    ReadAll(path, 65536, false);
    std::printf("  TLineReader reading it    %6.2f s   peak %ld KiB (%ld KiB before reading)\n", Since(start),
                PeakRssKiB(getpid()), before);
    std::fflush(stdout);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (const unsigned threads : {1u, cores}) {
    const TRun r = Spawn({cli, "-q", "-l", "-j", std::to_string(threads), "-o", "/dev/null", path}, true);
    std::printf("  ostrel-cli -j %-2u hashing  %6.2f s   peak %ld KiB   (exit %d)\n", threads, r.Seconds, r.MaxRssKiB,
                r.Status);
  }
  fs::remove(path);
}

// Runs interleaved, so that the machine's other writers hit both alike; the best wall time of
// each with its other figures, and the spread of the wall times.
void HugeOutput(const std::vector<std::pair<std::string, std::string>>& Clis, const std::string& Dir, int Rounds) {
  const std::string in = Dir + "/huge.txt", out = Dir + "/huge-out.txt";
  MakeLines(in, int64_t{2} << 30, 0, 6, 16);
  std::printf("A 2 GiB list of 6 to 16 characters, MD5, file to file on every core (best of %d; Dirty is the\n"
              "machine's, other processes' writes included):\n",
              Rounds);
  std::vector<TRun> best(Clis.size());
  std::vector<double> worst(Clis.size(), 0);
  std::vector<long> before(Clis.size()), after(Clis.size());
  std::vector<uintmax_t> sizes(Clis.size());
  bool same = true;
  std::string first;
  for (int round = 0; round < Rounds; ++round)
    for (size_t i = 0; i < Clis.size(); ++i) {
      std::error_code ec;
      fs::remove(out, ec);
      sync();  // what others left dirty is not counted against this run
      const long dirtyBefore = DirtyKiB();
      const TRun r = Spawn({Clis[i].second, "-q", "-l", "-o", out, in}, true, true);
      const long dirtyAfter = DirtyKiB();
      if (r.Status != 0) {
        std::printf("  %s failed (exit %d)\n", Clis[i].first.c_str(), r.Status);
        fs::remove(in);
        fs::remove(out, ec);
        return;
      }
      sizes[i] = fs::file_size(out);
      if (round == 0 && i == 0) {
        first = Dir + "/huge-first.txt";
        fs::rename(out, first);
      } else if (round == 0) {
        same = same && SameFile(first, out);
      }
      worst[i] = std::max(worst[i], r.Seconds);
      if (best[i].Status != 0 || r.Seconds < best[i].Seconds) {
        best[i] = r;
        before[i] = dirtyBefore;
        after[i] = dirtyAfter;
      }
    }
  for (size_t i = 0; i < Clis.size(); ++i)
    std::printf("  %-10s %6.2f s wall (worst %6.2f)  user %6.2f s  sys %6.2f s  peak %6.1f MiB  "
                "Dirty %5ld / %5ld / %5ld MiB (before / peak / after)  %.2f GB out\n",
                Clis[i].first.c_str(), best[i].Seconds, worst[i], best[i].UserSeconds, best[i].SystemSeconds,
                static_cast<double>(best[i].MaxRssKiB) / 1024, before[i] / 1024, best[i].PeakDirtyKiB / 1024,
                after[i] / 1024, static_cast<double>(sizes[i]) / 1e9);
  if (Clis.size() > 1)
    std::printf("  baseline wall over ostrel-cli wall: %.2f x; outputs identical: %s\n",
                best[0].Seconds / best[1].Seconds, same ? "yes" : "NO");
  std::error_code ec;
  for (const auto& f : {in, out, first}) fs::remove(f, ec);
}

}  // namespace

int RunCliBench(int argc, char** argv) {
  std::error_code ec;
  std::string cli = DefaultCliPath();
  std::string dir = fs::temp_directory_path().string();
  std::string baseline;
  bool big = false, huge = false, dirGiven = false;
  int rounds = 3;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cli-path") == 0 && i + 1 < argc) {
      cli = argv[++i];
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
      dirGiven = true;
    } else if (std::strcmp(argv[i], "--big") == 0) {
      big = true;
    } else if (std::strcmp(argv[i], "--huge-output") == 0) {
      huge = true;
    } else if (std::strcmp(argv[i], "--baseline") == 0 && i + 1 < argc) {
      baseline = argv[++i];
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr,
                   "usage: ostrel-bench --cli [--cli-path PATH] [--dir DIR] [--big] [--huge-output [--baseline PATH] "
                   "[--rounds N]]\n");
      return 2;
    }
  }
  if (huge) {
    // Nothing else: the figures are the machine's disk and page cache, not ours alone.
    if (!dirGiven) dir = fs::path(DefaultCliPath()).parent_path().string();
    dir += "/ostrel-huge-output-" + std::to_string(getpid());
    fs::create_directories(dir);
    std::vector<std::pair<std::string, std::string>> clis;
    if (!baseline.empty()) clis.emplace_back("baseline", baseline);
    clis.emplace_back("ostrel-cli", cli);
    for (const auto& [name, path] : clis)
      if (!fs::exists(path)) {
        std::fprintf(stderr, "%s not found at %s\n", name.c_str(), path.c_str());
        return 2;
      }
    HugeOutput(clis, dir, rounds);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
  }
  if (!fs::exists(cli)) {
    std::fprintf(stderr, "ostrel-cli not found at %s (use --cli-path)\n", cli.c_str());
    return 2;
  }
  dir += "/ostrel-cli-bench-" + std::to_string(getpid());
  fs::create_directories(dir);
  ReaderThroughput(dir);
  CliAgainstPython(cli, dir);
  if (big) BigFileMemory(cli, dir);
  fs::remove_all(dir, ec);
  return 0;
}
