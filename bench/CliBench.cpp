// --cli: the file path of a run and the command-line front end.
//   - TLineReader reading an ASCII file line by line, in MB/s, with 1 KiB and 64 KiB blocks;
//   - ostrel-cli hashing 1,000,000 lines of 6 to 16 characters file to file (MD5, lower
//     case) on one thread, beside a Python hashlib loop doing the same job, and on every core;
//   - with --big, the resident memory of reading and of hashing a 1 GiB file.
// Options: --cli-path PATH (default: ostrel-cli beside the bench's own folder), --dir DIR
// (scratch files, default the system's temporary folder), --big.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "textio/uLineReaderWriter.h"
#include "rtl/Unicode.h"

extern char** environ;

int RunCliBench(int argc, char** argv);

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 11;

const char* const kPythonJob = R"(import hashlib, sys
md5 = hashlib.md5
with open(sys.argv[1], encoding='utf-8', errors='replace', newline='') as f, \
     open(sys.argv[2], 'w', encoding='utf-8', newline='\n') as o:
    w = o.write
    for line in f:
        w(md5(line.rstrip('\r\n').encode()).hexdigest() + '\n')
)";

struct TRun {
  double Seconds = 0;
  long MaxRssKiB = 0;
  int Status = -1;
};

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The peak resident memory of a running process in KiB, from /proc (0 when gone).
long PeakRssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Runs a program and waits for it: wall time, exit status and, when SampleMemory is set,
// peak resident memory. The peak is sampled from /proc while the program runs (the kernel's
// own account of a spawned child starts from the parent's memory); timed rounds do not
// sample, so that the bench takes no core from the program it measures.
TRun Spawn(const std::vector<std::string>& args, bool SampleMemory) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  TRun run;
  const auto start = Clock::now();
  pid_t pid;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  if (SampleMemory) {
    while (waitpid(pid, &status, WNOHANG) == 0) {
      run.MaxRssKiB = std::max(run.MaxRssKiB, PeakRssKiB(pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  } else {
    waitpid(pid, &status, 0);
  }
  run.Seconds = Since(start);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// A job run several times: the best time and the peak memory of one more, sampled round.
// Its output file is removed before every round, so that no round pays for the file system
// discarding the previous round's output.
struct TJob {
  std::vector<std::string> Args;
  std::string Output;
  TRun Best;
};

// Runs the jobs' rounds interleaved, so that a slow spell of the machine hits them alike.
bool RunRounds(std::vector<TJob*> Jobs, int Rounds) {
  for (TJob* job : Jobs) job->Best.Seconds = 1e300;
  for (int i = 0; i <= Rounds; ++i)
    for (TJob* job : Jobs) {
      fs::remove(job->Output);
      const bool sample = i == Rounds;
      const TRun r = Spawn(job->Args, sample);
      job->Best.Status = r.Status;
      if (r.Status != 0) return false;
      if (sample)
        job->Best.MaxRssKiB = r.MaxRssKiB;
      else
        job->Best.Seconds = std::min(job->Best.Seconds, r.Seconds);
    }
  return true;
}

// Lines of printable ASCII whose lengths are drawn from [MinLength, MaxLength].
void MakeLines(const std::string& path, int64_t bytes, int64_t lines, int minLength, int maxLength) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(minLength, maxLength), ch(0x21, 0x7E);
  std::ofstream out(path, std::ios::binary);
  std::string block;
  int64_t written = 0, count = 0;
  while ((bytes > 0 && written < bytes) || (lines > 0 && count < lines)) {
    const int n = length(rng);
    for (int i = 0; i < n; ++i) block.push_back(static_cast<char>(ch(rng)));
    block.push_back('\n');
    written += n + 1;
    ++count;
    if (block.size() > (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

bool SameFile(const std::string& a, const std::string& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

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
  std::ofstream(script) << kPythonJob;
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

}  // namespace

int RunCliBench(int argc, char** argv) {
  std::error_code ec;
  std::string cli = (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "ostrel-cli").string();
  std::string dir = fs::temp_directory_path().string();
  bool big = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cli-path") == 0 && i + 1 < argc) {
      cli = argv[++i];
    } else if (std::strcmp(argv[i], "--dir") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--big") == 0) {
      big = true;
    } else {
      std::fprintf(stderr, "usage: ostrel-bench --cli [--cli-path PATH] [--dir DIR] [--big]\n");
      return 2;
    }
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
