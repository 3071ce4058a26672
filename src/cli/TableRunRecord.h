#pragma once
// What a table run tells afterwards: the counts per column on standard error, the same as JSON
// (--report), and a manifest (--manifest) from which a partner can hash the same way.
#include <cstdint>
#include <string>

#include "cli/CliOptions.h"
#include "engine/TableHashRun.h"
#include "engine/TableRunReport.h"
#include "engine/TableOptions.h"
#include "rtl/Types.h"

namespace ostrel {

struct TTableRunRecord {
  const TCliOptions* Cli = nullptr;
  const TTableOptions* Table = nullptr;
  const TTableRunResult* Result = nullptr;
  String StartTime, EndTime;  // ISO 8601, UTC
};

std::string TableReportJson(const TTableRunRecord& Record);
std::string TableManifestJson(const TTableRunRecord& Record);

// The first 8 bytes of HMAC-SHA-256 under Secret over a fixed text, in hex: names a salt or
// key so that two parties can see they hold the same one, and gives nothing of it away.
std::string SecretFingerprint(const uint8_t* Secret, size_t Size);

// Now, as "2026-12-15T09:30:00Z".
String UtcTimeStamp();

}  // namespace ostrel
