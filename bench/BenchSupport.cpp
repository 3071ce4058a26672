/*
 * Supplies the bench modes with clocks, child-process runs, generated input and output checks.
 * Spawn is the core: it starts a program, waits for it and fills a TRun, polling /proc through
 * PeakRssKiB and DirtyKiB only when sampling is asked for. RunRounds calls it for each job in turn
 * and folds the results into the job's Best. The helpers keep no state between calls; what
 * outlives them is the files they write.
 */
#include "BenchSupport.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <thread>

extern char** environ;

namespace ostrel::bench {

namespace fs = std::filesystem;

double Since(Clock::time_point Start) { return std::chrono::duration<double>(Clock::now() - Start).count(); }

double ThreadSeconds() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// The kernel writes the line as "VmHWM:", blanks, a number and "kB"; skipping the 6 characters of
// the label lets atol pass the blanks and stop at the unit, so "VmHWM:   1234 kB" gives 1234.
long PeakRssKiB(pid_t Pid) {
  std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

long DirtyKiB() {
  std::ifstream meminfo("/proc/meminfo");
  std::string line;
  while (std::getline(meminfo, line))
    if (line.rfind("Dirty:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

TRun Spawn(const std::vector<std::string>& Args, bool SampleMemory, bool SampleDirty) {
  std::vector<char*> argv;
  // The pointers borrow the strings in Args, so Args must stay unchanged until the spawn call has
  // returned.
  for (const auto& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  TRun run;
  const auto start = Clock::now();
  pid_t pid;
  // A program that cannot be started leaves the default TRun, whose Status of -1 reads as a
  // failure to callers testing for 0.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return run;
  int status = 0;
  rusage usage{};
  if (SampleMemory || SampleDirty) {
    // WNOHANG makes wait4 return 0 while the child still runs. Since the exit is noticed only
    // after a sleep, a sampled run's wall time can be longer by about one interval.
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
      if (SampleMemory) run.MaxRssKiB = std::max(run.MaxRssKiB, PeakRssKiB(pid));
      if (SampleDirty) run.PeakDirtyKiB = std::max(run.PeakDirtyKiB, DirtyKiB());
      std::this_thread::sleep_for(std::chrono::milliseconds(SampleDirty ? 10 : 2));
    }
  } else {
    wait4(pid, &status, 0, &usage);
  }
  run.Seconds = Since(start);
  run.UserSeconds = static_cast<double>(usage.ru_utime.tv_sec) + static_cast<double>(usage.ru_utime.tv_usec) * 1e-6;
  run.SystemSeconds = static_cast<double>(usage.ru_stime.tv_sec) + static_cast<double>(usage.ru_stime.tv_usec) * 1e-6;
  // A child ended by a signal has no exit code and is reported as -1.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool RunRounds(const std::vector<TJob*>& Jobs, int Rounds, bool SampleMemory) {
  for (TJob* job : Jobs) job->Best.Seconds = 1e300;
  const int total = Rounds + (SampleMemory ? 1 : 0);
  for (int i = 0; i < total; ++i)
    for (TJob* job : Jobs) {
      fs::remove(job->Output);
      // The extra round comes last: with Rounds = 11 and sampling, i runs from 0 to 11 and only i
      // = 11 samples, giving memory but no time.
      const bool sample = i == Rounds;
      const TRun r = Spawn(job->Args, sample);
      // Stored before the check, so that the caller can print the failing job's exit code.
      job->Best.Status = r.Status;
      if (r.Status != 0) return false;
      if (sample)
        job->Best.MaxRssKiB = r.MaxRssKiB;
      else
        job->Best.Seconds = std::min(job->Best.Seconds, r.Seconds);
    }
  return true;
}

void MakeLines(const std::string& Path, int64_t Bytes, int64_t Lines, int MinLength, int MaxLength) {
  // The fixed seed repeats the same content on each run, which keeps results comparable.
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(MinLength, MaxLength), ch(0x21, 0x7E);
  std::ofstream out(Path, std::ios::binary);
  std::string block;
  int64_t written = 0, count = 0;
  while ((Bytes > 0 && written < Bytes) || (Lines > 0 && count < Lines)) {
    const int n = length(rng);
    for (int i = 0; i < n; ++i) block.push_back(static_cast<char>(ch(rng)));
    block.push_back('\n');
    // Whole lines are written, so a Bytes target may be overshot by at most MaxLength bytes.
    written += n + 1;
    ++count;
    if (block.size() > (1 << 20)) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

bool SameFile(const std::string& A, const std::string& B) {
  std::ifstream fa(A, std::ios::binary), fb(B, std::ios::binary);
  if (!fa || !fb) return false;
  // Giving both end iterators makes files of different length compare unequal.
  return std::equal(std::istreambuf_iterator<char>(fa), std::istreambuf_iterator<char>(),
                    std::istreambuf_iterator<char>(fb), std::istreambuf_iterator<char>());
}

void WritePythonMd5Job(const std::string& Path) {
  std::ofstream(Path) << R"(import hashlib, sys
md5 = hashlib.md5
with open(sys.argv[1], encoding='utf-8', errors='replace', newline='') as f, \
     open(sys.argv[2], 'w', encoding='utf-8', newline='\n') as o:
    w = o.write
    for line in f:
        w(md5(line.rstrip('\r\n').encode()).hexdigest() + '\n')
)";
}

std::string DefaultCliPath() {
  // The link is resolved and two components dropped: /b/bench/ostrel-bench leads to /b/ostrel-cli.
  std::error_code ec;
  return (fs::read_symlink("/proc/self/exe", ec).parent_path().parent_path() / "ostrel-cli").string();
}

}  // namespace ostrel::bench
