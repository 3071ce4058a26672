#include "engine/HashListEngine.h"

#include <algorithm>
#include <exception>

#include "engine/ByteHashRun.h"
#include "engine/ByteLineComposer.h"
#include "engine/HexLines.h"
#include "engine/ParallelHashList.h"
#include "engine/PasswordHashList.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

void GenerateHashList(uint8_t HashType, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      const String& Salt, int32_t SaltType, bool RandomSalt, int32_t SaltLength, bool LowerCase,
                      bool OutSource, const String& Delimiter) {
  THashListOptions options;
  options.HashType = HashType;
  options.Salt = Salt;
  options.SaltType = SaltType;
  options.RandomSalt = RandomSalt;
  options.SaltLength = SaltLength;
  options.LowerCase = LowerCase;
  options.OutSource = OutSource;
  options.Delimiter = Delimiter;
  GenerateHashList(options, Encoding, Reader, Writer);
}

void GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer) {
  GenerateHashList(Options, Encoding, Reader, Writer, nullptr);
}

namespace {

// One thread, line by line as text.
bool GenerateTextLines(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                       THashListRunState* State) {
  const auto digest = CreateHashDigest(Options);  // freed on every way out
  THashLineComposer composer(*digest, Encoding ? *Encoding : *TEncoding::UTF8(), Options);
  // Lines go through the composer a batch at a time; the buffers serve every batch.
  constexpr size_t BatchSize = THashLineComposer::BatchSize;
  // Batches between two readings of the stream position, which may cost a system call.
  constexpr uint32_t PositionEvery = 256;
  String lines[BatchSize];
  StringView views[BatchSize];
  int64_t done = State != nullptr ? State->LinesDone.load(std::memory_order_relaxed) : 0;
  uint32_t batches = 0;
  while (!Reader->EndOfLines()) {
    if (State != nullptr && State->StopRequested.load(std::memory_order_relaxed)) return false;
    size_t count = 0;
    const int64_t before = Reader->LineIndex();
    std::exception_ptr readError;
    try {
      do {
        Reader->ReadLine(lines[count]);
        views[count] = lines[count];
        ++count;
      } while (count < BatchSize && !Reader->EndOfLines());
    } catch (...) {
      // The lines read before the failure are still written, as line-by-line work would.
      readError = std::current_exception();
    }
    const size_t ready = composer.ComposeLines(views, count);
    for (size_t i = 0; i < ready; ++i) Writer->WriteLine(composer.Output(i));
    if (ready < count) throw EMalformedHexLine(before + static_cast<int64_t>(ready) + 1);
    if (readError) std::rethrow_exception(readError);
    if (State != nullptr) {
      done += static_cast<int64_t>(count);
      State->LinesDone.store(done, std::memory_order_relaxed);
      if (++batches % PositionEvery == 0) State->BytesRead.store(Reader->StreamPosition(), std::memory_order_relaxed);
    }
  }
  if (State != nullptr) State->BytesRead.store(Reader->StreamPosition(), std::memory_order_relaxed);
  return true;
}

// Lines as the bytes they are: only the byte run can, whatever the mode asks.
bool GenerateRawLines(const THashListOptions& Options, TLineReader* Reader, TLineWriter* Writer,
                      THashListRunState* State, const THashListRunMode& Mode) {
  if (Options.Normalise.Any()) throw Exception(u"Raw lines are bytes, not text: they cannot be normalised");
  TStream* stream = Reader->UnreadStream();
  if (stream == nullptr || !Writer->TakesUtf8())
    throw Exception(u"Raw lines need a byte stream read from its start and an output in UTF-8");
  switch (RunByteLines(Options, *stream, *Reader, *Writer, State, Mode)) {
    case TByteRunEnd::Stopped: return false;
    case TByteRunEnd::Done:
    case TByteRunEnd::TextLeft: break;  // a raw run leaves nothing to the reader
  }
  return true;
}

}  // namespace

bool GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      THashListRunState* State, const THashListRunMode& Mode) {
  if (Options.PasswordFormat >= 0)
    return GeneratePasswordHashList(Options, Encoding, Reader, Writer, State, std::max(Mode.Threads, 1));
  const auto digest = CreateHashDigest(Options);
  if (!digest) return true;  // nothing read, nothing written
  // A digest of UTF-16 text (NTLM) cannot take a line's bytes as they are.
  const bool takesBytes = digest->GetTextForm() == TDigestTextForm::Encoded;
  if (Encoding == nullptr) Encoding = TEncoding::UTF8();
  const int32_t threads = std::max(Mode.Threads, 1);
  if (Options.Raw) {
    if (!takesBytes) throw Exception(u"Raw lines are bytes, not text: " + digest->GetAlgorithm() + u" hashes text");
    return GenerateRawLines(Options, Reader, Writer, State, Mode);
  }
  if (Mode.AsBytes && Encoding->CodePage() == 65001 && Writer->TakesUtf8() &&
      TByteLineComposer::Accepts(Options, *digest))
    if (TStream* stream = Reader->UnreadStream()) {
      switch (RunByteLines(Options, *stream, *Reader, *Writer, State, Mode)) {
        case TByteRunEnd::Done: return true;
        case TByteRunEnd::Stopped: return false;
        case TByteRunEnd::TextLeft: break;  // the reader has the rest
      }
    }
  if (threads > 1) return GenerateHashListParallel(Options, Encoding, Reader, Writer, threads, State);
  return GenerateTextLines(Options, Encoding, Reader, Writer, State);
}

}  // namespace ostrel
