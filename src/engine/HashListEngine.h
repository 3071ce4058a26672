#pragma once
// The generation engine: one line of hexadecimal digest text per source line.
#include <atomic>
#include <cstdint>

#include "engine/HashLineComposer.h"
#include "rtl/Encoding.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

// Bytes per read and write of a file run, in the window and on the command line alike: large
// enough that a run keeps pace with the digests (1 KiB blocks cost a system call every few
// dozen lines). The output's bytes do not depend on it.
constexpr int32_t RunBufferSize = 64 * 1024;

// What a front end on another thread sees of a run and how it stops it. The engine looks
// at it once per batch of lines, so watching a run costs nothing measurable.
struct THashListRunState {
  // Set from any thread: the run ends after the batch in hand, without an error.
  std::atomic<bool> StopRequested{false};
  // Lines written so far.
  std::atomic<int64_t> LinesDone{0};
  // Bytes the reader has taken from its stream (0 over a string list), refreshed every few
  // thousand lines: a file run's share done is this against the stream's size.
  std::atomic<int64_t> BytesRead{0};
  // Lines longer than a password-storage format hashes (bcrypt's 72 bytes): only their
  // first bytes made the hash.
  std::atomic<int64_t> LongPasswords{0};
};

// Reads Reader to its end and writes one line per line read; opens and closes neither.
// A HashType that names no registered digest returns at once without reading or writing.
void GenerateHashList(uint8_t HashType, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      const String& Salt, int32_t SaltType, bool RandomSalt, int32_t SaltLength, bool LowerCase,
                      bool OutSource, const String& Delimiter);

// The same with the options gathered in one record.
void GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer);

// How a run goes about it; the lines written do not depend on it (random salts aside).
struct THashListRunMode {
  // Workers; with more than one, each draws random salts from a generator of its own.
  int32_t Threads = 1;
  // UTF-8 stays bytes from a reader's stream to a writer's stream when Encoding is UTF-8:
  // lines are found, composed and digested without turning them into text. A raw run
  // (Options.Raw) is bytes whatever this says.
  bool AsBytes = true;
  // Bytes of a stream that reads at offsets (a regular file) that a worker reads as one part;
  // 0: the engine's choice. Tests make it small, to put an edge between parts everywhere.
  int32_t PartBytes = 0;
};

// The same, reporting into State and stopping when State asks; State may be nil. True when
// the reader was read to its end, false when the run stopped on request. A malformed $HEX[
// line of a strict run raises EMalformedHexLine after the lines before it were written; a raw
// run raises Exception unless Reader has its stream unread and Writer takes UTF-8.
bool GenerateHashList(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader, TLineWriter* Writer,
                      THashListRunState* State, const THashListRunMode& Mode = THashListRunMode());

}  // namespace ostrel
