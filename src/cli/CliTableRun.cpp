/*
 * Runs one table from input to output and turns errors into a message and an exit status. Checks
 * come before effects: the input must differ from the outputs, then profile, region and key are
 * settled, then the files are opened, and only then are the rows hashed. The report and the
 * manifest are made from a record of the finished run, and the outputs are closed last.
 */
#include "cli/CliTableRun.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <thread>

#include "rtl/FileIdentity.h"
#include "cli/HmacKey.h"
#include "engine/ProfileFiles.h"
#include "cli/StdStreams.h"
#include "cli/TableRunRecord.h"
#include "engine/HashListEngine.h"
#include "engine/PhoneNormaliser.h"
#include "engine/TableHashRun.h"
#include "rtl/FileStream.h"
#include "rtl/Unicode.h"
#include "textio/LineWriter.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace ostrel {

namespace {

constexpr int32_t kStdIn = 0;
constexpr int32_t kStdOut = 1;

void PrintError(const std::string& Text) { PutText(stderr, "ostrel-cli: " + Text + "\n"); }

bool IsStd(const String& Name) { return Name.empty() || Name == u"-"; }

// A writer for a file the run names, replaced only when it is closed; standard output, or the
// descriptor a name such as /dev/stdout stands for, as it is.
std::unique_ptr<TLineWriter> OpenWriter(const String& Name) {
  if (IsStd(Name)) return std::make_unique<TLineWriter>(new TStdOutputStream(), true, nullptr, RunBufferSize, true);
  if (const int32_t descriptor = DescriptorNamedBy(Name); descriptor >= 0)
    return std::make_unique<TLineWriter>(new TStdOutputStream(descriptor, Name), true, nullptr, RunBufferSize, true);
  return std::make_unique<TLineWriter>(Name, false, String(), nullptr, RunBufferSize);
}

// Follows the same three cases as OpenWriter, so a redirected stream is compared by the file
// behind it: with standard input and output both redirected to a.csv the clash is found although
// no name was given.
TFileIdentity IdentityOf(const String& Name, int32_t StdDescriptor) {
  if (IsStd(Name)) return IdentityOfDescriptor(StdDescriptor);
  if (const int32_t descriptor = DescriptorNamedBy(Name); descriptor >= 0) return IdentityOfDescriptor(descriptor);
  return IdentityOfPath(Name);
}

void WriteText(TLineWriter& Writer, const std::string& Text) {
  Writer.WriteEncodedLines(reinterpret_cast<const uint8_t*>(Text.data()), Text.size(), 1);
}

}  // namespace

int RunTableCommand(const TCliOptions& Options) {
  const TCliTableOptions& cli = Options.Table;
  // The input may be none of the files written: reading what is being replaced loses it.
  const TFileIdentity input = IdentityOf(Options.Input, kStdIn);
  for (const String* output : {&Options.Output, &cli.Report, &cli.Manifest}) {
    // An empty output name means standard output and is still compared; an empty report or
    // manifest name means that none was asked for.
    if (output != &Options.Output && output->empty()) continue;
    if (SameRegularFile(input, IdentityOf(*output, kStdOut))) {
      PrintError(Utf8Encode((IsStd(Options.Input) ? String(u"-") : Options.Input) + u": input file is output file"));
      return 1;
    }
  }

  std::unique_ptr<TTableProfile> profile;
  try {
    if (!cli.Profile.empty()) profile = std::make_unique<TTableProfile>(LoadProfile(cli.Profile));
  } catch (const EUnknownProfile& e) {
    PrintError(e.what());
    return 2;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  }
  // Copies only the TTableChoices part; the file names and the profile's name stay behind in cli.
  TTableChoices choices = cli;
  choices.Delimiter = static_cast<uint8_t>(TableDelimiter(Options)[0]);
  // The profile goes in as a plain pointer, null without --profile. Its owner is declared outside
  // the try blocks, so it is still alive when the manifest is made.
  TTableOptions table = MakeTableOptions(Options.Hash, choices, profile.get());
  if (!table.Region.empty() && !TPhoneNormaliser::IsKnownRegion(table.Region)) {
    PrintError("--region '" + Utf8Encode(table.Region) + "' is not a region code (ISO 3166: US, DE, GB ...)");
    return 2;
  }
  try {
    // Comes after the region check because reading a key has effects: a variable is wiped and a
    // pipe is drained. A wrong region thus ends the run with the key untouched.
    table.Hash.HmacKey = LoadHmacKey(Options);
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  }

  TTableRunRecord record{&Options, &table, nullptr, UtcTimeStamp(), String()};
  try {
    std::unique_ptr<TStream> in;
    if (IsStd(Options.Input))
      in = std::make_unique<TStdInputStream>();
    else
      in = std::make_unique<TFileStream>(Options.Input, fmOpenRead | fmShareDenyWrite);
    // Every file is opened before the run, so that one that cannot be written stops it before
    // anything is; all of them are replaced only after the run succeeded.
    auto writer = OpenWriter(Options.Output);
    std::unique_ptr<TLineWriter> report, manifest;
    if (!cli.Report.empty()) report = OpenWriter(cli.Report);
    if (!cli.Manifest.empty()) manifest = OpenWriter(cli.Manifest);

    // hardware_concurrency may return 0 when the number is unknown; the run then gets one thread.
    const int32_t threads = Options.Threads > 0 ? Options.Threads
                                                : static_cast<int32_t>(std::max(1u, std::thread::hardware_concurrency()));
    const TTableRunResult result = RunTable(table, *in, *writer, nullptr, threads);
    // Has to be set before the two JSON calls, which dereference it. It points to a local, so it
    // is valid only inside this block.
    record.Result = &result;
    record.EndTime = UtcTimeStamp();
    if (report) WriteText(*report, TableReportJson(record));
    if (manifest) WriteText(*manifest, TableManifestJson(record));
    // Both texts are written before the first Close, so a failure while making them leaves every
    // named file unreplaced. A Close that throws skips the ones after it and ends in status 1.
    writer->Close();
    if (report) report->Close();
    if (manifest) manifest->Close();
    // Goes to standard error, so the counts never mix with a table on standard output.
    if (!Options.Quiet) PutText(stderr, TableCountsText(result));
    return 0;
  } catch (const ETableColumnError& e) {
    // Status 2 although the run had begun: a wrong column is a usage error that shows only once
    // the table is read.
    PrintError(e.what());
    return 2;
  } catch (const std::exception& e) {
    PrintError(e.what());
    return 1;
  }
}

}  // namespace ostrel
