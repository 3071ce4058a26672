#pragma once
// Pieces that several bench modes share: timing, running ostrel-cli (or any program) in
// interleaved rounds, scratch files and the Python loop the command line is held against.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace ostrel::bench {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point Start);

// Seconds of this thread's CPU time where the system offers it: time while another process
// has the CPU does not count, which keeps in-process ratios steady on a busy machine.
double ThreadSeconds();

// Repetitions per sample so that one sample takes about SampleSeconds.
inline uint64_t Calibrate(double SecondsPerRepetition, double SampleSeconds) {
  const double n = SampleSeconds / SecondsPerRepetition;
  return n > 1 ? static_cast<uint64_t>(n) : 1;
}

// Keeps results alive so that no timed loop is optimised away.
inline volatile uint8_t Sink;

struct TRun {
  double Seconds = 0;
  double UserSeconds = 0, SystemSeconds = 0;  // the child's CPU time
  long MaxRssKiB = 0;
  long PeakDirtyKiB = 0;  // with SampleDirty: the most of the page cache waiting for the disk
  int Status = -1;
};

// The page cache's bytes waiting for the disk, machine-wide ("Dirty:" of /proc/meminfo), in KiB.
long DirtyKiB();

// The peak resident memory of a running process in KiB, from /proc (0 when gone).
long PeakRssKiB(pid_t Pid);

// Runs a program and waits for it: wall time, exit status and, when SampleMemory is set,
// peak resident memory. The peak is sampled from /proc while the program runs (the kernel's
// own account of a spawned child starts from the parent's memory); timed rounds do not
// sample, so that the bench takes no core from the program it measures.
// With SampleDirty, the machine's dirty page cache is sampled alongside.
TRun Spawn(const std::vector<std::string>& Args, bool SampleMemory, bool SampleDirty = false);

// A job run several times: the best time and, when sampled, the peak memory of one more
// round. Its output file is removed before every round, so that no round pays for the file
// system discarding the previous round's output; the last round's output stays.
struct TJob {
  std::vector<std::string> Args;
  std::string Output;
  TRun Best;
};

// Runs the jobs' rounds interleaved, so that a slow spell of the machine hits them alike;
// with SampleMemory, one more round samples each job's peak memory. False when a run failed.
bool RunRounds(const std::vector<TJob*>& Jobs, int Rounds, bool SampleMemory = true);

// Lines of printable ASCII whose lengths are drawn from [MinLength, MaxLength], until the
// file has Bytes bytes or Lines lines (whichever is set).
void MakeLines(const std::string& Path, int64_t Bytes, int64_t Lines, int MinLength, int MaxLength);

bool SameFile(const std::string& A, const std::string& B);

// Writes a Python script that hashes argv[1] line by line with MD5 into argv[2], lower case:
// what a user would write instead of running ostrel-cli.
void WritePythonMd5Job(const std::string& Path);

// ostrel-cli beside the bench's own folder, as the build lays them out.
std::string DefaultCliPath();

}  // namespace ostrel::bench
