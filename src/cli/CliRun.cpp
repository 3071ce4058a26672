#include "cli/CliRun.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "OstrelVersion.h"
#include "cli/CliTableRun.h"
#include "rtl/FileIdentity.h"
#include "cli/HmacKey.h"
#include "cli/ObservedStream.h"
#include "cli/ProgressDisplay.h"
#include "cli/ProgressTicker.h"
#include "cli/StdStreams.h"
#include "digest/DigestModes.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "engine/HashListEngine.h"
#include "engine/HexLines.h"
#include "engine/PasswordHashList.h"
#include "rtl/FileStream.h"
#include "rtl/Files.h"
#include "rtl/NameBytes.h"
#include "rtl/Random.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"
#include "textio/StreamReaderEx.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace ostrel {

namespace {

#ifdef _WIN32
constexpr int32_t kStdOutDescriptor = 1;
constexpr int32_t kStdInDescriptor = 0;
#else
constexpr int32_t kStdOutDescriptor = STDOUT_FILENO;
constexpr int32_t kStdInDescriptor = STDIN_FILENO;
#endif

bool StdErrIsTerminal() {
#ifdef _WIN32
  return _isatty(2) != 0;
#else
  return ::isatty(STDERR_FILENO) != 0;
#endif
}

void PrintError(const char* Text) { PutText(stderr, std::string("ostrel-cli: ") + Text + "\n"); }

// Lines of the input the reader cut into pieces change the output: said once, after the run.
void WarnOfSplitLines(int64_t Count) {
  if (Count == 0) return;
  std::fprintf(stderr, "ostrel-cli: warning: %lld %s longer than %d characters %s split\n",
               static_cast<long long>(Count), Count == 1 ? "line" : "lines", TStreamReaderEx::DefaultTruncLineLength,
               Count == 1 ? "was" : "were");
}

// Input that is not valid in its encoding (bytes that are not UTF-8 or not in the code page,
// unpaired UTF-16 surrogates, an odd last byte) was hashed as U+FFFD: said once, after the
// run, with the ways out.
void WarnOfReplacedLines(int64_t Count, const String& EncodingName) {
  if (Count == 0) return;
  std::fprintf(stderr,
               "ostrel-cli: warning: %lld %s bytes that are not %s and %s hashed with U+FFFD in their place; "
               "--raw hashes the bytes as they are, --encoding NAME reads another code page\n",
               static_cast<long long>(Count), Count == 1 ? "line held" : "lines held", Utf8Encode(EncodingName).c_str(),
               Count == 1 ? "was" : "were");
}

// A format that hashes only the first bytes of a password (bcrypt 72): said once, after the run.
void WarnOfLongPasswords(int64_t Count, const THashListOptions& Hash) {
  if (Count == 0 || Hash.PasswordFormat < 0) return;
  const TPasswordFormatInfo& format = RegisteredPasswordFormats()[static_cast<size_t>(Hash.PasswordFormat)];
  std::fprintf(stderr, "ostrel-cli: warning: %lld %s longer than %d bytes; %s hashes only the first %d\n",
               static_cast<long long>(Count), Count == 1 ? "line was" : "lines were", format.MaxPasswordBytes,
               Utf8Encode(format.Name).c_str(), format.MaxPasswordBytes);
}

// Every digest and format, each with its mode number ("-": none), then the window's name;
// the formats with the cost they take.
void ListAlgorithms() {
  auto mode = [](int32_t m) { return m < 0 ? std::string("-") : std::to_string(m); };
  for (const TDigestRegistration& digest : RegisteredDigests())
    std::printf("%-21s %5s  %s\n", Utf8Encode(digest.Name).c_str(), mode(DigestMode(digest.Name)).c_str(),
                Utf8Encode(digest.Title).c_str());
  std::printf("\nPassword-storage formats (the salt is inside the output):\n");
  for (const TPasswordFormatInfo& format : RegisteredPasswordFormats()) {
    std::string cost = "no cost";
    if (format.Cost.Exists())
      cost = "--cost: " + Utf8Encode(format.CostName) + " " + std::to_string(format.Cost.Min) + ".." +
             std::to_string(format.Cost.Max) + ", default " + std::to_string(format.Cost.Default);
    if (format.MemoryKiB.Exists())
      cost += "; --argon2-memory " + std::to_string(format.MemoryKiB.Min) + ".." + std::to_string(format.MemoryKiB.Max) +
              " KiB, default " + std::to_string(format.MemoryKiB.Default) + "; --argon2-lanes " +
              std::to_string(format.Lanes.Min) + ".." + std::to_string(format.Lanes.Max) + ", default " +
              std::to_string(format.Lanes.Default);
    std::printf("%-21s %5s  %s  (%s)\n", Utf8Encode(format.Name).c_str(), mode(format.Mode).c_str(),
                Utf8Encode(format.Title).c_str(), cost.c_str());
  }
}

int32_t ThreadCount(const TCliOptions& Options) {
  if (Options.Threads > 0) return Options.Threads;
  return static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
}

int RunGeneration(const TCliOptions& Options) {
  const bool fromStdin = Options.Input.empty() || Options.Input == u"-";
  const bool toStdout = Options.Output.empty() || Options.Output == u"-";
  // A name such as /dev/stdout or /dev/fd/3 is written through the descriptor it stands for:
  // opening it anew would truncate (or replace) whatever file the descriptor has open.
  const int32_t outDescriptor = toStdout ? kStdOutDescriptor : DescriptorNamedBy(Options.Output);

  // Reading the file that is being written either loses it or grows it without end.
  const TFileIdentity input = fromStdin ? IdentityOfDescriptor(kStdInDescriptor) : IdentityOfPath(Options.Input);
  const TFileIdentity output = outDescriptor >= 0 ? IdentityOfDescriptor(outDescriptor) : IdentityOfPath(Options.Output);
  if (SameRegularFile(input, output)) {
    const String name = fromStdin ? String(u"-") : Options.Input;
    PrintError(Utf8Encode(DisplayName(name + u": input file is output file")).c_str());
    return 1;
  }

  // The key first: a run that cannot have it writes nothing.
  THashListOptions hash = Options.Hash;
  try {
    hash.HmacKey = LoadHmacKey(Options);
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  }

  const bool showProgress = !Options.Quiet && !fromStdin && StdErrIsTerminal() && FileExists(Options.Input);
  // A slow run's reader reads a block in minutes: its progress is drawn on a clock instead.
  const bool slow = Options.Verify || Options.Hash.PasswordFormat >= 0;
  TProgressDisplay display(stderr);
  std::mutex displayLock;
  // The code page of an unmarked input; it outlives the reader.
  std::unique_ptr<TEncoding> sourceEncoding;
  if (Options.SourceCodePage != 0 && Options.SourceCodePage != 65001)
    sourceEncoding = std::make_unique<TMBCSEncoding>(Options.SourceCodePage);
  try {
    Randomize();  // as the window does at every run
    std::unique_ptr<TLineReader> reader;
    std::unique_ptr<TLineWriter> writer;
    THashListRunState state;

    if (fromStdin) {
      reader = std::make_unique<TLineReader>(new TStdInputStream(), RunBufferSize, true);
    } else if (showProgress && !slow) {
      // The same file stream the file reader opens, observed: every block read redraws.
      auto file = std::make_unique<TFileStream>(Options.Input, fmOpenRead | fmShareDenyWrite);
      const int64_t size = file->Size();
      // Workers that read parts of the file at once call this together: one draws, the others
      // go on. Reads at offsets leave the stream's position alone; the bytes read count then.
      auto* observed = new TObservedStream(file.release(), [&, size] {
        std::unique_lock<std::mutex> drawing(displayLock, std::try_to_lock);
        if (!drawing) return;
        display.Update(std::max(reader->StreamPosition(), state.BytesRead.load(std::memory_order_relaxed)), size,
                       state.LinesDone.load(std::memory_order_relaxed));
      });
      reader = std::make_unique<TLineReader>(observed, RunBufferSize, true);
    } else {
      reader = std::make_unique<TLineReader>(Options.Input, RunBufferSize);
    }
    reader->SetUnmarkedEncoding(sourceEncoding.get());

    // Standard output is never truncated or moved: the shell opened it as it was told.
    if (toStdout)
      writer = std::make_unique<TLineWriter>(new TStdOutputStream(), true, nullptr, RunBufferSize, true);
    else if (outDescriptor >= 0)
      writer = std::make_unique<TLineWriter>(new TStdOutputStream(outDescriptor, Options.Output), true, nullptr,
                                             RunBufferSize, true);
    else
      writer = std::make_unique<TLineWriter>(Options.Output, Options.Append, String(), nullptr, RunBufferSize);
    writer->SetWriteBOM(Options.WriteBOM);
    writer->SetLineBreak(Options.LineBreak);

    THashListRunMode mode;
    mode.Threads = ThreadCount(Options);
    std::unique_ptr<TProgressTicker> ticker;
    if (showProgress && slow) {
      const int64_t size = FileSizeOf(Options.Input);
      ticker = std::make_unique<TProgressTicker>([&display, &state, size] {
        display.Update(state.BytesRead.load(std::memory_order_relaxed), size,
                       state.LinesDone.load(std::memory_order_relaxed));
      });
    }
    TVerifyCounts verified;
    if (Options.Verify)
      VerifyHashList(hash, !Options.AlgorithmGiven, TEncoding::UTF8(), reader.get(), writer.get(), &state, mode.Threads,
                     verified);
    else
      GenerateHashList(hash, TEncoding::UTF8(), reader.get(), writer.get(), &state, mode);
    ticker.reset();

    const int32_t count = writer->LineIndex();
    writer->Close();
    const int64_t splitLines = reader->TruncatedLineCount();
    const int64_t replacedLines = reader->ReplacedLineCount();
    const String encodingName = reader->EncodingName();
    reader->Close();
    display.Clear();
    if (showProgress && !Options.Verify) std::fprintf(stderr, "Completed. %d HASH values generated.\n", count);
    WarnOfSplitLines(splitLines);
    WarnOfReplacedLines(replacedLines, encodingName);
    WarnOfLongPasswords(state.LongPasswords.load(), Options.Hash);
    if (Options.Verify) {
      const int64_t failed = verified.NotMatching();
      std::fprintf(stderr, "ostrel-cli: %lld %s of %lld %s not match", static_cast<long long>(failed),
                   failed == 1 ? "line" : "lines", static_cast<long long>(verified.Lines.load()),
                   failed == 1 ? "does" : "do");
      if (const int64_t unknown = verified.Unrecognised.load())
        std::fprintf(stderr, " (%lld without a hash of a known kind before the delimiter)", static_cast<long long>(unknown));
      std::fputs("\n", stderr);
      return failed == 0 ? 0 : 1;
    }
    return 0;
  } catch (const EMalformedHexLine& e) {
    display.Clear();
    PrintError((std::string(e.what()) + "; --hex-input=lenient hashes such a line as its text").c_str());
    return 1;
  } catch (const std::exception& e) {
    display.Clear();
    PrintError(e.what());
    return 1;
  }
}

}  // namespace

int RunCliCommand(const TCliCommand& Command) {
  switch (Command.Action) {
    case TCliAction::Help:
      PutText(stdout, Utf8Encode(CliUsage()));
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCliAction::Version:
      std::printf("ostrel-cli %s\n", OSTREL_VERSION);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCliAction::ListAlgorithms:
      ListAlgorithms();
      return std::fflush(stdout) == 0 ? 0 : 1;
    case TCliAction::UsageError:
      PrintError(Utf8Encode(DisplayName(Command.Error)).c_str());
      std::fputs("Try 'ostrel-cli --help' for more information.\n", stderr);
      return 2;
    case TCliAction::Run:
      break;
  }
  if (Command.Options.Table.Csv) return RunTableCommand(Command.Options);
  return RunGeneration(Command.Options);
}

}  // namespace ostrel
