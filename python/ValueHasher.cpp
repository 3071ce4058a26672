#include "ValueHasher.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "cli/CliOptions.h"
#include "cli/HmacKey.h"
#include "cli/ProfileFiles.h"
#include "engine/PhoneNormaliser.h"
#include "engine/TableRowComposer.h"
#include "rtl/Unicode.h"
#include "textio/CsvRecordScanner.h"

namespace ostrel {

namespace {

// Values made into one table at a time by a worker: the table and its output stay small.
constexpr size_t kValuesPerTable = 4096;
// Fewer values than this per worker are not worth a thread.
constexpr size_t kValuesPerThread = 2048;

// One worker's share: Values[0, Count), the first of them value First (0-based).
struct TShare {
  const std::string_view* Values = nullptr;
  size_t Count = 0;
  size_t First = 0;
  std::string Text;
  std::vector<size_t> Sizes;
  TTableRowFailure Failure;
  std::exception_ptr Error;
};

void HashShare(const TTableOptions& Options, const TTableLayout& Layout, TShare& Share) {
  TTableRowComposer composer(Options, Layout);
  std::vector<TTableColumnCounts> counts(1);
  std::string table;
  TByteBlock out;
  Share.Sizes.reserve(Share.Count);
  for (size_t start = 0; start < Share.Count && Share.Failure.Row == 0; start += kValuesPerTable) {
    const size_t end = std::min(Share.Count, start + kValuesPerTable);
    // Empty values stay empty; a table has no empty rows to hold them.
    table.clear();
    for (size_t i = start; i < end; ++i) {
      if (Share.Values[i].empty()) continue;
      AppendCsvField(Share.Values[i], Options.Delimiter, table);
      table += '\n';
    }
    out.Clear();
    composer.ComposeRows(reinterpret_cast<const uint8_t*>(table.data()), table.size(),
                         static_cast<int64_t>(Share.First + start + 1), out, counts, Share.Failure);
    if (Share.Failure.Row != 0) break;
    // One output row per value given, each ending in LF: a digest, a blank, or a value that
    // already is a digest (hexadecimal), none of which holds a line break.
    const char* row = reinterpret_cast<const char*>(out.Data());
    const char* const rowsEnd = row + out.Size();
    for (size_t i = start; i < end; ++i) {
      if (Share.Values[i].empty()) {
        Share.Sizes.push_back(0);
        continue;
      }
      const char* lf = std::find(row, rowsEnd, '\n');
      Share.Text.append(row, lf);
      Share.Sizes.push_back(static_cast<size_t>(lf - row));
      row = lf + 1;
    }
  }
}

}  // namespace

TValueHasher::TValueHasher(const std::vector<String>& Args, const String& Column, const String& Kind,
                           std::shared_ptr<const TSecretBytes> Key) {
  std::vector<String> args = Args;
  args.insert(args.end(), {u"--csv", u"--columns", u"1"});  // the column itself is set below
  const TCliCommand command = ParseCliOptions(args);
  if (command.Action == TCliAction::UsageError) throw EValueOptionError(command.Error);
  const TCliOptions& cli = command.Options;
  if (cli.Hash.PasswordFormat >= 0) throw EValueOptionError(u"a password-storage format is not a digest of a column");
  // The column by its name, not through --columns: a name may hold a comma or a colon.
  TTableColumnRequest column{Column.empty() ? String(u"1") : Column, std::nullopt};
  if (!Kind.empty()) {
    TFieldKind kind;
    if (!FieldKindOfName(Kind, kind))
      throw EValueOptionError(u"unknown kind '" + Kind + u"' (plain, email, phone, name, kept, country)");
    if (!KindIsHashed(kind)) throw EValueOptionError(u"kind '" + Kind + u"' is not hashed");
    column.Kind = kind;
  }

  // As the command line's table run takes its options.
  FOptions.Hash = cli.Hash;
  FOptions.Delimiter = ',';
  FOptions.Header = true;  // the column's name is the header the layout is found by
  FOptions.Columns = {column};
  FOptions.Invalid = cli.Table.Invalid;
  FOptions.Rehash = cli.Table.Rehash;
  FOptions.Region = cli.Table.Region;
  if (FOptions.Invalid == TInvalidValues::Keep)
    throw EValueOptionError(u"--invalid keep writes a field as a table holds it: use empty or error");
  try {
    if (!cli.Table.Profile.empty()) FProfile = std::make_unique<TTableProfile>(LoadProfile(cli.Table.Profile));
  } catch (const EUnknownProfile& e) {
    throw EValueOptionError(e.Message());
  } catch (const ETableProfileError& e) {
    throw EValueOptionError(e.Message());
  } catch (const Exception& e) {
    throw EValueFileError(e.Message());
  }
  FOptions.Profile = FProfile.get();
  if (FProfile && FProfile->HashType() && !cli.Table.AlgorithmGiven) {
    FOptions.Hash.HashType = *FProfile->HashType();
    FOptions.Hash.HashTypes.clear();
  }
  if (!FOptions.Digests().empty() && FOptions.Digests().size() > 1)
    throw EValueOptionError(u"one algorithm a column: hash it once for each");
  if (!FOptions.Region.empty() && !TPhoneNormaliser::IsKnownRegion(FOptions.Region))
    throw EValueOptionError(u"--region '" + FOptions.Region + u"' is not a region code (ISO 3166: US, DE, GB ...)");
  if (Key) {
    FOptions.Hash.HmacKey = std::move(Key);
  } else {
    try {
      FOptions.Hash.HmacKey = LoadHmacKey(cli);
    } catch (const Exception& e) {
      throw EValueFileError(e.Message());
    }
  }
  try {
    FLayout = TTableLayout::Resolve(FOptions, {column.Column});
    if (FLayout.Columns().empty() || !KindIsHashed(FLayout.Columns()[0].Kind))
      throw EValueOptionError(u"column '" + column.Column + u"' is not hashed under the profile");
    // A profile's rules are for e-mail addresses, numbers and names: values that got no such
    // kind would be hashed as they are and match nothing.
    if (FProfile && !column.Kind && FLayout.Columns()[0].Kind == TFieldKind::Plain)
      throw EValueOptionError(u"profile " + FProfile->Name() + u" has no kind for column '" + column.Column +
                              u"': give kind (email, phone, name or plain)");
    TTableRowComposer check(FOptions, FLayout);  // refuses a digest without an HMAC, or of UTF-16 text
  } catch (const Exception& e) {
    throw EValueOptionError(e.Message());
  }
}

TValueHasher::~TValueHasher() = default;

void TValueHasher::Hash(const std::vector<std::string_view>& Values, int32_t Threads, THashedValues& Out) const {
  const size_t workers = std::clamp<size_t>(Values.size() / kValuesPerThread, 1, static_cast<size_t>(std::max(1, Threads)));
  std::vector<TShare> shares(workers);
  for (size_t w = 0; w < workers; ++w) {
    const size_t first = Values.size() * w / workers, end = Values.size() * (w + 1) / workers;
    shares[w].Values = Values.data() + first;
    shares[w].Count = end - first;
    shares[w].First = first;
  }
  auto run = [this](TShare& share) {
    try {
      HashShare(FOptions, FLayout, share);
    } catch (...) {
      share.Error = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(run, std::ref(shares[w]));
  run(shares[0]);
  for (std::thread& t : threads) t.join();

  Out.Text.clear();
  Out.Starts.assign(1, 0);
  Out.Starts.reserve(Values.size() + 1);
  for (TShare& share : shares) {
    if (share.Error) std::rethrow_exception(share.Error);
    if (share.Failure.Row != 0) throw EValueOptionError(share.Failure.Message);
    Out.Text += share.Text;
    for (const size_t size : share.Sizes) Out.Starts.push_back(Out.Starts.back() + size);
  }
}

}  // namespace ostrel
