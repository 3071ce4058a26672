#include "engine/PasswordHashList.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "digest/DigestRegistry.h"
#include "engine/HashLineComposer.h"
#include "engine/HexLines.h"
#include "engine/LineNormaliser.h"
#include "engine/OrderedBlocks.h"
#include "rtl/Unicode.h"

namespace ostrel {

namespace {

// A worker's batch takes about this long to hash, so that a slow format (a bcrypt line may
// take a second) shows progress line by line and a quick one (mysql41) pays little for the
// locks. The timing decides only how lines are grouped, never what is written.
constexpr auto kBatchTime = std::chrono::milliseconds(20);
constexpr size_t kMaxBatchLines = 2048;

// The lines of a batch and, when one of them failed, the error after the lines before it.
struct TLineBatch {
  std::vector<String> Lines;
  std::vector<String> Outputs;
  int64_t FirstLine = 0;  // the reader's count of lines before these
  std::exception_ptr Error;
};

// What a worker does with one line: true with Out set when a line is to be written.
using TLineJob = std::function<bool(StringView Line, int64_t LineNumber, String& Out)>;

// Workers take batches of lines in turn, run their own job over them and hand the output in;
// it is written in source order.
bool RunLineJobs(TLineReader* Reader, TLineWriter* Writer, THashListRunState* State, int32_t Threads,
                 const std::function<TLineJob()>& MakeJob) {
  TOrderedBlocks<TLineBatch> blocks(Threads, State);
  std::mutex readLock;
  auto work = [&](uint64_t) {
    try {
      TLineJob job = MakeJob();
      size_t want = 1;
      uint64_t turn = 0;
      while (blocks.WaitForRoom()) {
        auto batch = blocks.TakeSpare();
        batch->Lines.clear();
        batch->Outputs.clear();
        batch->Error = nullptr;
        {
          std::lock_guard<std::mutex> lock(readLock);
          if (Reader->EndOfLines()) break;
          batch->FirstLine = Reader->LineIndex();
          String line;
          while (batch->Lines.size() < want && !Reader->EndOfLines()) {
            Reader->ReadLine(line);
            batch->Lines.push_back(line);
          }
          if (State) State->BytesRead.store(Reader->StreamPosition(), std::memory_order_relaxed);
          turn = blocks.TakeTurn();
        }
        const auto start = std::chrono::steady_clock::now();
        String out;
        for (size_t i = 0; i < batch->Lines.size(); ++i) {
          try {
            if (job(batch->Lines[i], batch->FirstLine + static_cast<int64_t>(i) + 1, out))
              batch->Outputs.push_back(out);
          } catch (...) {
            batch->Error = std::current_exception();
            break;
          }
        }
        const auto spent = std::chrono::steady_clock::now() - start;
        const auto perLine = spent / static_cast<int64_t>(std::max<size_t>(batch->Lines.size(), 1));
        want = perLine.count() <= 0 ? kMaxBatchLines
                                    : std::clamp<size_t>(static_cast<size_t>(kBatchTime / perLine), 1, kMaxBatchLines);
        // The worker that writes may write other workers' batches too.
        blocks.Deliver(turn, std::move(batch), [&](const TLineBatch& done) {
          for (const String& line : done.Outputs) Writer->WriteLine(line);
          if (done.Error) std::rethrow_exception(done.Error);
          if (State) State->LinesDone.fetch_add(static_cast<int64_t>(done.Lines.size()), std::memory_order_relaxed);
        });
      }
    } catch (...) {
      blocks.Fail(std::current_exception());
    }
  };
  blocks.RunWorkers(std::max(Threads, 1), work);
  return blocks.Finish();
}

// A line's text made into the bytes that are hashed: a $HEX[...] line's bytes, or the
// (normalised) text in the run's encoding.
class TMessageBytes {
 public:
  TMessageBytes(const THashListOptions& Options, TEncoding& Encoding)
      : FOptions(Options), FEncoding(Encoding), FNormaliser(Options.Normalise) {}

  std::string_view Of(StringView Line, int64_t LineNumber) {
    if (FOptions.HexInput != THexInput::Off) {
      const THexLineKind kind = DecodeHexLine(Line, FBytes);
      if (kind == THexLineKind::Hex) return FBytes;
      if (kind == THexLineKind::Malformed && FOptions.HexInput == THexInput::Strict) throw EMalformedHexLine(LineNumber);
    }
    const StringView text = FOptions.Normalise.Any() ? FNormaliser.Normalise(Line) : Line;
    FBytes.clear();
    FEncoding.GetBytesAppend(text, FBytes);
    return FBytes;
  }

 private:
  const THashListOptions& FOptions;
  TEncoding& FEncoding;
  TLineNormaliser FNormaliser;
  std::string FBytes;
};

const TPasswordFormatInfo* FormatOf(const THashListOptions& Options) {
  const auto formats = RegisteredPasswordFormats();
  return Options.PasswordFormat >= 0 && static_cast<size_t>(Options.PasswordFormat) < formats.size()
             ? &formats[static_cast<size_t>(Options.PasswordFormat)]
             : nullptr;
}

// Source, delimiter and hash field, as the options order them.
void ComposeOutput(const THashListOptions& Options, StringView Source, StringView Hash, String& Out) {
  auto source = [&] {
    if (Options.HexOutput && NeedsHexLine(Source, Options.Delimiter))
      AppendHexLine(Utf8Encode(Source), Out);
    else
      Out += Source;
  };
  Out.clear();
  if (Options.HashFirst) {
    Out += Hash;
    Out += Options.Delimiter;
    source();
  } else if (Options.OutSource) {
    source();
    Out += Options.Delimiter;
    Out += Hash;
  } else {
    Out += Hash;
  }
}

// Checks one "hash<delimiter>plain" line against the formats and digests it may be in.
class TVerifier {
 public:
  TVerifier(const THashListOptions& Options, bool AnyFormat, TEncoding& Encoding, TVerifyCounts& Counts)
      : FOptions(Options), FDigestOptions(Options), FAnyFormat(AnyFormat), FEncoding(Encoding), FCounts(Counts),
        FBytes(Options, Encoding) {
    // The digest's hash field alone, as a run without the source would write it.
    FDigestOptions.OutSource = FDigestOptions.HashFirst = FDigestOptions.HexOutput = false;
    FDigestOptions.RandomSalt = false;
    FDigestOptions.PasswordFormat = -1;
    const auto formats = RegisteredPasswordFormats();
    for (size_t i = 0; i < formats.size(); ++i)
      if (AnyFormat || static_cast<int32_t>(i) == Options.PasswordFormat)
        FFormats.push_back(formats[i].Create(formats[i], TPasswordParams()));
  }

  bool Line(StringView S, int64_t LineNumber, String& Out) {
    FCounts.Lines.fetch_add(1, std::memory_order_relaxed);
    const int32_t verdict = Check(S, LineNumber);
    if (verdict > 0) return false;
    (verdict == 0 ? FCounts.Failed : FCounts.Unrecognised).fetch_add(1, std::memory_order_relaxed);
    Out.assign(S);
    return true;
  }

 private:
  // 1 matches, 0 does not, -1 no hash of a known shape.
  int32_t Check(StringView S, int64_t LineNumber) {
    const StringView delimiter = FOptions.Delimiter;
    if (delimiter.empty()) return -1;
    for (size_t at = S.find(delimiter); at != StringView::npos; at = S.find(delimiter, at + 1)) {
      const StringView field = S.substr(0, at);
      if (!std::all_of(field.begin(), field.end(), [](Char c) { return c > 0x20 && c < 0x7F; })) return -1;
      const StringView plain = S.substr(at + delimiter.size());
      const std::string hash = Utf8Encode(field);
      for (const auto& format : FFormats)
        if (format->Recognises(hash)) return format->Verify(hash, FBytes.Of(plain, LineNumber)) ? 1 : 0;
      if (FOptions.PasswordFormat >= 0) continue;
      const int32_t type = FAnyFormat ? DigestOfLength(field) : FOptions.HashType;
      if (type < 0) continue;
      THashLineComposer& composer = Composer(static_cast<uint8_t>(type));
      const StringView expected = composer.ComposeLine(plain);
      if (expected.size() != field.size()) continue;
      return SameText(expected, field) ? 1 : 0;
    }
    return -1;
  }

  // The first registered digest whose hexadecimal text is as long as Field, when it is hex.
  static int32_t DigestOfLength(StringView Field) {
    if (!std::all_of(Field.begin(), Field.end(), [](Char c) {
          return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        }))
      return -1;
    const auto digests = RegisteredDigests();
    for (size_t i = 0; i < digests.size(); ++i)
      if (static_cast<size_t>(digests[i].Create()->GetHashSize() / 4) == Field.size()) return static_cast<int32_t>(i);
    return -1;
  }

  THashLineComposer& Composer(uint8_t Type) {
    auto& slot = FComposers[Type];
    if (!slot.Composer) {
      slot.Options = std::make_unique<THashListOptions>(FDigestOptions);
      slot.Options->HashType = Type;
      slot.Digest = CreateHashDigest(*slot.Options);
      slot.Composer = std::make_unique<THashLineComposer>(*slot.Digest, FEncoding, *slot.Options);
    }
    return *slot.Composer;
  }

  struct TDigestSlot {
    std::unique_ptr<THashListOptions> Options;
    std::unique_ptr<THashDigest> Digest;
    std::unique_ptr<THashLineComposer> Composer;
  };

  const THashListOptions& FOptions;
  THashListOptions FDigestOptions;
  const bool FAnyFormat;
  TEncoding& FEncoding;
  TVerifyCounts& FCounts;
  TMessageBytes FBytes;
  std::vector<std::unique_ptr<TPasswordFormat>> FFormats;
  TDigestSlot FComposers[256];
};

}  // namespace

String CheckPasswordOptions(const THashListOptions& Options) {
  const TPasswordFormatInfo* info = FormatOf(Options);
  if (info == nullptr) return u"no password-storage format numbered " + IntToStr(Options.PasswordFormat);
  if (String problem = CheckPasswordParams(*info, Options.Password); !problem.empty()) return problem;
  if (!Options.Salt.empty())
    if (String problem = CheckPasswordSalt(*info, Options.Salt); !problem.empty()) return problem;
  if (Options.HmacKey) return String(info->Name) + u" has no key: drop the HMAC key";
  if (Options.Raw) return String(info->Name) + u" hashes lines as text or $HEX[...]: drop --raw";
  return String();
}

bool GeneratePasswordHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader,
                              TLineWriter* Writer, THashListRunState* State, int32_t Threads) {
  if (const String problem = CheckPasswordOptions(Options); !problem.empty()) throw EPasswordFormatError(problem);
  const TPasswordFormatInfo& info = *FormatOf(Options);
  TEncoding& encoding = Encoding != nullptr ? *Encoding : *TEncoding::UTF8();
  const std::string salt = Utf8Encode(Options.Salt);
  return RunLineJobs(Reader, Writer, State, Threads, [&]() -> TLineJob {
    auto format = std::shared_ptr<TPasswordFormat>(info.Create(info, Options.Password));
    auto bytes = std::make_shared<TMessageBytes>(Options, encoding);
    return [&, format, bytes](StringView Line, int64_t LineNumber, String& Out) {
      const std::string_view message = bytes->Of(Line, LineNumber);
      if (info.MaxPasswordBytes != 0 && message.size() > static_cast<size_t>(info.MaxPasswordBytes) && State)
        State->LongPasswords.fetch_add(1, std::memory_order_relaxed);
      ComposeOutput(Options, Line, Utf8Decode(format->Hash(message, salt)), Out);
      return true;
    };
  });
}

bool VerifyHashList(const THashListOptions& Options, bool AnyFormat, TEncoding* Encoding, TLineReader* Reader,
                    TLineWriter* Writer, THashListRunState* State, int32_t Threads, TVerifyCounts& Counts) {
  TEncoding& encoding = Encoding != nullptr ? *Encoding : *TEncoding::UTF8();
  return RunLineJobs(Reader, Writer, State, Threads, [&]() -> TLineJob {
    auto verifier = std::make_shared<TVerifier>(Options, AnyFormat, encoding, Counts);
    return [verifier](StringView Line, int64_t LineNumber, String& Out) { return verifier->Line(Line, LineNumber, Out); };
  });
}

}  // namespace ostrel
