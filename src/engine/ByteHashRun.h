#pragma once
// A run from a UTF-8 stream to a writer that takes UTF-8, as bytes: workers take blocks of
// whole lines from the stream in turn (or, from a stream that reads at offsets, each reads a
// part of its own), find their lines, compose and digest them and encode the output lines;
// the only step in source order is writing the finished blocks.
#include <cstdint>

#include "engine/HashLineComposer.h"
#include "engine/HashListEngine.h"
#include "rtl/Stream.h"
#include "textio/LineReader.h"
#include "textio/LineWriter.h"

namespace ostrel {

enum class TByteRunEnd {
  Done,      // the stream was read to its end
  Stopped,   // State asked to stop
  TextLeft,  // the rest (all of it when the stream is UTF-16) was given back to the reader: a
             // line too long to hold, or an encoding other than UTF-8; the caller reads it
};

// Reads Stream (Reader's unread stream) and writes to Writer (which takes UTF-8) with Mode's
// workers; the lines read are counted in Reader. The first error stops every worker and is
// raised here; lines written before it stay written.
TByteRunEnd RunByteLines(const THashListOptions& Options, TStream& Stream, TLineReader& Reader, TLineWriter& Writer,
                         THashListRunState* State, const THashListRunMode& Mode);

}  // namespace ostrel
