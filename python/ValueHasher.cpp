/*
 * Turns a column's command-line options into one resolved table column, then hashes batches of
 * values with it. The constructor does all the option work and raises EValueOptionError or
 * EValueFileError, so an object that exists holds resolved options, a layout and its key setting.
 * Hash only reads that state: it cuts a batch into consecutive shares, gives each worker its own
 * column hasher and output part, and raises failures after all workers have ended.
 */
#include "ValueHasher.h"

#include <algorithm>
#include <exception>
#include <thread>

#include "cli/CliOptions.h"
#include "cli/HmacKey.h"
#include "engine/ProfileFiles.h"
#include "engine/ColumnValueHasher.h"
#include "engine/PhoneNormaliser.h"
#include "engine/SaltLayout.h"
#include "engine/TableChoices.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// Fewer values than this per worker are not worth a thread.
constexpr size_t kValuesPerThread = 2048;

}  // namespace

// Checks run from the cheapest source to the most derived: parsed options, kind, profile, key,
// then the layout, which needs all of them. An empty Column becomes "1", used both as the
// requested column and as the only header name.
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
  TTableChoices choices = cli.Table;
  choices.Delimiter = ',';
  choices.Header = true;  // the column's name is the header the layout is found by
  choices.Columns = {column};
  if (choices.Invalid == TInvalidValues::Keep)
    throw EValueOptionError(u"--invalid keep writes a field as a table holds it: use empty or error");
  // The two profile errors become option errors; whatever else loading raises reaches the last
  // handler and counts as a file error. Without a profile FProfile stays null, and null is what
  // MakeTableOptions gets.
  try {
    if (!cli.Table.Profile.empty()) FProfile = std::make_unique<TTableProfile>(LoadProfile(cli.Table.Profile));
  } catch (const EUnknownProfile& e) {
    throw EValueOptionError(e.Message());
  } catch (const ETableProfileError& e) {
    throw EValueOptionError(e.Message());
  } catch (const Exception& e) {
    throw EValueFileError(e.Message());
  }
  FOptions = MakeTableOptions(cli.Hash, choices, FProfile.get());
  if (!FOptions.Digests().empty() && FOptions.Digests().size() > 1)
    throw EValueOptionError(u"one algorithm a column: hash it once for each");
  if (!FOptions.Region.empty() && !TPhoneNormaliser::IsKnownRegion(FOptions.Region))
    throw EValueOptionError(u"--region '" + FOptions.Region + u"' is not a region code (ISO 3166: US, DE, GB ...)");
  // A key passed in wins: the options' key source is then not even loaded.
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
    // Built only for what its constructor refuses, so that this fails here and not in the first
    // Hash, whose workers build the same hasher.
    TColumnValueHasher check(FOptions, FLayout.Columns()[0]);  // refuses a digest without an HMAC, or of UTF-16 text
  } catch (const Exception& e) {
    throw EValueOptionError(e.Message());
  }
  // One character from 0x80 up, such as é (0xE9), clears the flag for good. The Python module
  // relies on it: when true, it copies output bytes straight into an ASCII string.
  if (TSaltLayout(FOptions.Hash.SaltType).WritesSalt())
    for (const Char c : FOptions.Hash.Salt) FAsciiOutput = FAsciiOutput && c < 0x80;
}

TValueHasher::~TValueHasher() = default;

void TValueHasher::Hash(const char* const* Data, const size_t* Sizes, size_t Count, size_t FirstPlace,
                        int32_t Threads, THashedValues& Out) const {
  // 5000 values with Threads 8 give 5000 / 2048 = 2 workers; fewer than 4096 values, none
  // included, or Threads below 1 give one.
  const size_t workers = std::clamp<size_t>(Count / kValuesPerThread, 1, static_cast<size_t>(std::max(1, Threads)));
  // Sized before any thread starts: each worker then touches only its own elements of Out,
  // failures and errors, which needs no lock.
  Out.resize(workers);
  std::vector<TTableRowFailure> failures(workers);
  std::vector<std::exception_ptr> errors(workers);
  auto run = [&, this](size_t w) {
    // A share ends where the next begins, so rounding loses no value: 7001 values on 3 workers
    // split at 2333 and 4667.
    const size_t first = Count * w / workers, end = Count * (w + 1) / workers;
    THashedPart& part = Out[w];
    part.Text.clear();
    part.Ends.clear();
    part.Ends.reserve(end - first);
    try {
      TColumnValueHasher hasher(FOptions, FLayout.Columns()[0]);
      TTableColumnCounts counts;
      hasher.Hash(Data + first, Sizes + first, end - first, static_cast<int64_t>(FirstPlace + first), part.Text,
                  part.Ends, counts, failures[w]);
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is kept until the
      // join.
      errors[w] = std::current_exception();
    }
  };
  std::vector<std::thread> threads;
  // Share 0 runs on the calling thread; a single worker starts no thread.
  for (size_t w = 1; w < workers; ++w) threads.emplace_back(run, w);
  run(0);
  for (std::thread& t : threads) t.join();
  // Looked through in share order, so the failure raised is that of the earliest failing share,
  // whichever worker finished first.
  for (size_t w = 0; w < workers; ++w) {
    if (errors[w]) std::rethrow_exception(errors[w]);
    if (failures[w].Row != 0) throw EValueOptionError(failures[w].Message);
  }
}

}  // namespace ostrel
