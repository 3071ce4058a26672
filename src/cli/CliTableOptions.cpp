#include "cli/CliTableOptions.h"

#include <algorithm>

#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

String Quoted(StringView s) { return u"'" + String(s) + u"'"; }

}  // namespace

bool ParseColumnList(const String& List, std::vector<TTableColumnRequest>& Columns, String& Error) {
  Columns.clear();
  size_t start = 0;
  while (start <= List.size()) {
    const size_t end = std::min(List.find(u',', start), List.size());
    String item = List.substr(start, end - start);
    start = end + 1;
    TTableColumnRequest request;
    const size_t colon = item.rfind(u':');
    if (colon != String::npos) {
      const String suffix = item.substr(colon + 1);
      TFieldKind kind;
      if (FieldKindOfName(suffix, kind)) {
        request.Kind = kind;
        item.resize(colon);
      } else if (!suffix.empty() && std::all_of(suffix.begin(), suffix.end(), [](Char c) { return c >= u'a' && c <= u'z'; })) {
        Error = u"unknown kind " + Quoted(suffix) + u" in --columns (plain, email, phone, name, kept, country)";
        return false;
      }
    }
    if (item.empty()) {
      Error = u"--columns " + Quoted(List) + u" has an empty column name";
      return false;
    }
    request.Column = item;
    Columns.push_back(std::move(request));
    if (end == List.size()) break;
  }
  return true;
}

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
      Options.Region = UpperCase(Value);
      return true;
    case TCliOptionId::Invalid:
      if (Value == u"keep") Options.Invalid = TInvalidValues::Keep;
      else if (Value == u"empty") Options.Invalid = TInvalidValues::Empty;
      else if (Value == u"error") Options.Invalid = TInvalidValues::Error;
      else {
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
    default: return true;
  }
}

}  // namespace ostrel
