/*
 * Turns one parsed option at a time into a field of the caller's TCliTableOptions. A value that
 * can be judged by itself is refused here with a text in Error; whether the region or the profile
 * exists comes out only in RunTableCommand.
 */
#include "cli/CliTableOptions.h"

#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

String Quoted(StringView s) { return u"'" + String(s) + u"'"; }

}  // namespace

bool ApplyTableOption(TCliOptionId Id, const String& Value, TCliTableOptions& Options, String& Error) {
  switch (Id) {
    case TCliOptionId::Csv: Options.Csv = true; return true;
    case TCliOptionId::NoHeader: Options.Header = false; return true;
    case TCliOptionId::Columns: return ParseColumnList(Value, Options.Columns, Error);
    case TCliOptionId::Profile:
      if (Value.empty()) {
        Error = u"--profile needs a name";
        return false;
      }
      Options.Profile = Value;
      return true;
    case TCliOptionId::Region:
      // Folded to upper case, so de and DE choose the same region.
      Options.Region = UpperCase(Value);
      return true;
    case TCliOptionId::Invalid:
      if (Value == u"keep") Options.Invalid = TInvalidValues::Keep;
      else if (Value == u"empty") Options.Invalid = TInvalidValues::Empty;
      else if (Value == u"error") Options.Invalid = TInvalidValues::Error;
      else {
        // The match is exact: Keep is refused, and so is hash, which this option cannot choose.
        // Options.Invalid then stays as it was.
        Error = u"--invalid " + Quoted(Value) + u" is none of keep, empty, error";
        return false;
      }
      return true;
    case TCliOptionId::Rehash: Options.Rehash = true; return true;
    case TCliOptionId::Report:
    case TCliOptionId::Manifest:
      if (Value.empty()) {
        Error = String(Id == TCliOptionId::Report ? u"--report" : u"--manifest") + u" needs a file name";
        return false;
      }
      (Id == TCliOptionId::Report ? Options.Report : Options.Manifest) = Value;
      return true;
    // Ids that are not handled here succeed and change nothing.
    default: return true;
  }
}

}  // namespace ostrel
