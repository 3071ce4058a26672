#pragma once
// The generation engine on several threads, with the output in source order.
#include <atomic>
#include <cstdint>

#include "engine/HashLineComposer.h"
#include "engine/HashListEngine.h"
#include "rtl/Encoding.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

// Writes exactly the lines GenerateHashList writes (random salts aside) using Threads
// workers. Each worker takes a batch of lines from Reader under one lock and composes them
// with a THashLineComposer of its own; the batches go to Writer in source order, written by
// whichever worker finds the next one due. With random salts every worker draws from a
// generator of its own, seeded from the process-wide one. Reader and Writer are used by one
// worker at a time, so they need not be ThreadSafe. The first error stops every worker and
// is raised again here; lines written before it stay written. State, when given, counts the
// lines written (on from its count) and stops the run; false when it did.
bool GenerateHashListParallel(const THashListOptions& Options, TEncoding* Encoding, TLineReader* Reader,
                              TLineWriter* Writer, int32_t Threads, THashListRunState* State);

}  // namespace ostrel
