/*
 * Hashes a table in blocks of whole rows shared among workers. Start reads the first row on the
 * calling thread, resolves the layout and writes the header; then each worker in Work takes a
 * block under the read lock, composes it without that lock and delivers it by its turn. Bytes
 * after a block's last whole row wait in FCarry for the next block. A bad row travels with its
 * block as a failure, so it is raised only after the rows before it are written.
 */
#include "engine/TableHashRun.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <mutex>

#include "engine/OrderedBlocks.h"
#include "engine/FieldPreparer.h"
#include "engine/StreamBlockSource.h"
#include "engine/TableRowComposer.h"
#include "rtl/Unicode.h"
#include "textio/CsvRecordScanner.h"

namespace ostrel {

namespace {

// Bytes a worker takes per turn: as with lists, large enough that turns cost nothing and
// small enough to stay in a core's cache.
constexpr size_t kBlockBytes = 256 * 1024;
// A row this long is no row of a table but an unclosed quote far from the end: it is not held.
constexpr size_t kLongestRow = 16 * 1024 * 1024;

// Bytes may run on past Size into an unfinished row, which the composer is not given.
struct TTableInput {
  TByteBlock Bytes;
  size_t Size = 0;         // of whole rows
  int64_t FirstRow = 0;
  TTableRowFailure Failure;  // of the row after the whole ones, found while reading
  uint64_t Turn = 0;
};

struct TTableOutput {
  TByteBlock Bytes;
  int64_t Rows = 0;
  std::vector<TTableColumnCounts> Counts;
  TTableRowFailure Failure;
};

class TTableRun {
 public:
  TTableRun(const TTableOptions& Options, TStream& Input, TLineWriter& Writer, THashListRunState* State,
            int32_t Threads)
      : FOptions(Options), FSource(Input, State), FWriter(Writer), FState(State), FScanner(Options.Delimiter),
        FBlocks(Threads, State) {}

  // Reads the first row, finds the columns and writes the header. False for an empty table.
  bool Start(TTableRunResult& Result) {
    size_t pos = 0, breakSize = 0;
    std::vector<TCsvField> fields;
    TCsvScan scan;
    for (;;) {
      // Each retry scans the row again from its beginning, since the fields must be collected in
      // one pass; FBom moves that beginning past the byte-order mark once it has been seen.
      pos = FBom;
      scan = FScanner.Next(FCarry.Data(), FCarry.Size(), FSource.AtEnd(), pos, &fields, breakSize);
      if (scan != TCsvScan::NoMore || FSource.AtEnd()) break;
      if (FCarry.Size() > kLongestRow) throw ETableRowError(1, u"row 1 is longer than 16 MiB");
      FSource.ReadMore(FCarry, kBlockBytes);
      const uint8_t* start = FCarry.Data();
      if (FCarry.Size() >= 3 && start[0] == 0xEF && start[1] == 0xBB && start[2] == 0xBF) FBom = 3;
    }
    if (scan == TCsvScan::NoMore) return false;  // nothing but maybe a byte-order mark
    if (scan != TCsvScan::Record) throw ETableRowError(1, TableScanProblem(scan, 1));
    std::vector<String> header;
    std::string scratch;
    for (const TCsvField& field : fields) header.push_back(Utf8Decode(CsvFieldValue(FCarry.Data(), field, scratch)));
    // Resolved before the first Write, so a column error leaves the writer untouched.
    Result.Layout = TTableLayout::Resolve(FOptions, header);
    // The run keeps pointers into the caller's Result, which must therefore stay in place until
    // the workers are done.
    FLayout = &Result.Layout;
    Result.Counts.assign(FLayout->Columns().size(), TTableColumnCounts());
    FCounts = &Result.Counts;
    if (FBom != 0) Write(FCarry.Data(), FBom, 0);
    if (FOptions.Header) {
      TTableRowComposer composer(FOptions, *FLayout);
      TByteBlock out;
      composer.ComposeHeader(FCarry.Data(), fields, pos, breakSize, out);
      Write(out.Data(), out.Size(), 1);
      // pos counts from the start of the buffer, so this drops the byte-order mark together with
      // the header row.
      FCarry.DropFront(pos);
      FNextRow = 2;
    } else {
      // Without a header, the first row served only to find the columns; it stays in the carry and
      // is hashed as row 1.
      FCarry.DropFront(FBom);
    }
    return true;
  }

  void Work() {
    try {
      TTableRowComposer composer(FOptions, *FLayout);
      TTableInput input;
      // Room is awaited before a block is taken, so a worker does not hold a turn while it waits
      // for room.
      while (FBlocks.WaitForRoom() && TakeBlock(input)) {
        auto output = FBlocks.TakeSpare();
        output->Bytes.Clear();
        output->Counts.assign(FLayout->Columns().size(), TTableColumnCounts());
        output->Failure = {};
        output->Rows = composer.ComposeRows(input.Bytes.Data(), input.Size, input.FirstRow, output->Bytes,
                                            output->Counts, output->Failure);
        // The composer's failure lies in one of the whole rows and the reader's in the row after
        // them, so the composer's is the earlier one and wins.
        if (output->Failure.Row == 0) output->Failure = input.Failure;
        if (FBlocks.StopAsked()) break;
        // Blocks are written in turn order, which Add relies on to keep the first row of each
        // problem. The throw comes last, so that the good rows of the failing block are written
        // and counted.
        FBlocks.Deliver(input.Turn, std::move(output), [this](TTableOutput& Block) {
          Write(Block.Bytes.Data(), Block.Bytes.Size(), Block.Rows);
          for (size_t c = 0; c < Block.Counts.size(); ++c) (*FCounts)[c].Add(Block.Counts[c]);
          if (Block.Failure.Row != 0) throw ETableRowError(Block.Failure.Row, Block.Failure.Message);
        });
      }
    } catch (...) {
      FBlocks.Fail(std::current_exception());
    }
  }

  TOrderedBlocks<TTableOutput>& Blocks() { return FBlocks; }
  int64_t RowsWritten() const { return FRowsWritten; }

  bool Finish() {
    const bool completed = FBlocks.Finish();
    // The source stores a read failure and reports the end of input, which lets the workers' loops
    // end normally; without this line a broken read would pass for a complete run.
    if (FSource.Failure()) std::rethrow_exception(FSource.Failure());
    return completed;
  }

 private:
  // Fills Input with at least one whole row if it can, reading more until a row ends. The lock
  // covers reading, row numbering and the turn together, so turn order is row order.
  bool TakeBlock(TTableInput& Input) {
    std::lock_guard<std::mutex> lock(FReadLock);
    if (FEnded) return false;
    TByteBlock& bytes = Input.Bytes;
    bytes.Clear();
    bytes.Append(FCarry.Data(), FCarry.Size());
    FCarry.Clear();
    Input.Failure = {};
    size_t pos = 0, whole = 0, breakSize = 0;
    int64_t rows = 0;
    size_t want = kBlockBytes;
    for (;;) {
      while (bytes.Size() < want && !FSource.AtEnd()) FSource.ReadMore(bytes, want - bytes.Size());
      TCsvScan scan;
      // pos and whole outlive a round of reading, so rows already found are not scanned or counted
      // again.
      while ((scan = FScanner.Next(bytes.Data(), bytes.Size(), FSource.AtEnd(), pos, nullptr, breakSize)) == TCsvScan::Record) {
        whole = pos;
        ++rows;
      }
      if (scan == TCsvScan::UnclosedQuote || scan == TCsvScan::TextAfterQuote) {
        const int64_t row = FNextRow + rows;
        Input.Failure = {row, TableScanProblem(scan, row)};
        FEnded = true;
        break;
      }
      if (FSource.AtEnd()) {
        FEnded = true;
        break;
      }
      // One whole row is enough to go on. Otherwise the target grows by a block: with an empty
      // carry, a first row of 600 KiB is found in the third round, at 768 KiB.
      if (whole != 0) break;
      if (bytes.Size() - whole > kLongestRow) {
        const int64_t row = FNextRow + rows;
        Input.Failure = {row, u"row " + IntToStr(row) + u" is longer than 16 MiB (is a quote not closed?)"};
        FEnded = true;
        break;
      }
      want = bytes.Size() + kBlockBytes;
    }
    // The unfinished row at the end opens the next block; once the input has ended, no block
    // follows to take it.
    if (!FEnded) FCarry.Append(bytes.Data() + whole, bytes.Size() - whole);
    // Nothing is left to deliver, so the worker leaves before taking a turn that no block would
    // fill.
    if (FEnded && whole == 0 && Input.Failure.Row == 0 && bytes.Size() == 0) return false;
    Input.Size = whole;
    Input.FirstRow = FNextRow;
    FNextRow += rows;
    Input.Turn = FBlocks.TakeTurn();
    return true;
  }

  // Called by Start before the workers run and afterwards from the delivery callback. The header
  // counts as a row here, while a byte-order mark is written as 0 rows.
  void Write(const uint8_t* Bytes, size_t Count, int64_t Rows) {
    FWriter.WriteEncodedLines(Bytes, Count, static_cast<int32_t>(Rows));
    FRowsWritten += Rows;
    if (FState) FState->LinesDone.fetch_add(Rows, std::memory_order_relaxed);
  }

  const TTableOptions& FOptions;
  TStreamBlockSource FSource;
  TLineWriter& FWriter;
  THashListRunState* FState;
  const TCsvRecordScanner FScanner;
  const TTableLayout* FLayout = nullptr;
  std::vector<TTableColumnCounts>* FCounts = nullptr;

  std::mutex FReadLock;  // the source and the reading state below it
  // Bytes read but not yet handed to a block; once Start is done they begin at row FNextRow.
  TByteBlock FCarry;
  size_t FBom = 0;
  bool FEnded = false;
  int64_t FNextRow = 1;

  int64_t FRowsWritten = 0;  // by the worker that writes
  TOrderedBlocks<TTableOutput> FBlocks;
};

}  // namespace

TTableRunResult RunTable(const TTableOptions& Options, TStream& Input, TLineWriter& Writer, THashListRunState* State,
                         int32_t Threads) {
  if (!Writer.TakesUtf8()) throw Exception(u"A table is written as UTF-8 bytes: the writer must take them");
  if (Options.Hash.RandomSalt) throw Exception(u"A table run takes a static salt only");
  Threads = std::max(Threads, 1);
  TTableRunResult result;
  TTableRun run(Options, Input, Writer, State, Threads);
  // An empty table returns the defaults: no rows, no counts, Completed true.
  if (!run.Start(result)) return result;
  const int64_t headerRows = Options.Header ? 1 : 0;
  if (Threads == 1)
    run.Work();
  else
    run.Blocks().RunWorkers(Threads, [&run](uint64_t) { run.Work(); });
  result.Completed = run.Finish();
  // RowsWritten includes the header that Start wrote, so it is taken off to leave data rows.
  result.Rows = run.RowsWritten() - headerRows;
  return result;
}

}  // namespace ostrel
