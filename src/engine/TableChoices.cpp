/*
 * Turns a front end's table choices into the options of a run and checks what the user typed.
 * MakeTableOptions merges digest options, choices and profile; TableHashProblem tells whether the
 * resulting digests suit a table; ParseColumnList and ProfileKinds deal with columns. Problems
 * come back as text or false rather than as exceptions raised here.
 */
#include "engine/TableChoices.h"

#include <algorithm>

#include "engine/HashLineComposer.h"
#include "rtl/SysUtils.h"

namespace ostrel {

namespace {

String Quoted(StringView s) { return u"'" + String(s) + u"'"; }

}  // namespace

TTableOptions MakeTableOptions(const THashListOptions& Hash, const TTableChoices& Choices, const TTableProfile* Profile) {
  TTableOptions table;
  table.Hash = Hash;
  table.Delimiter = Choices.Delimiter;
  table.Header = Choices.Header;
  table.Columns = Choices.Columns;
  table.Invalid = Choices.Invalid;
  table.Rehash = Choices.Rehash;
  table.Region = Choices.Region;
  table.Profile = Profile;
  // HashTypes is cleared as well because a non-empty list takes precedence over HashType, as
  // TableHashProblem reads them; left in place, it would hide the profile's algorithm.
  if (Profile && Profile->HashType() && !Choices.AlgorithmGiven) {
    table.Hash.HashType = *Profile->HashType();
    table.Hash.HashTypes.clear();
  }
  return table;
}

String TableHashProblem(const THashListOptions& Hash) {
  if (Hash.PasswordFormat >= 0) return u"A table is hashed with a digest, not a password-storage format.";
  if (Hash.RandomSalt) return u"A table takes a static salt only.";
  for (const uint8_t type : Hash.HashTypes.empty() ? std::vector<uint8_t>{Hash.HashType} : Hash.HashTypes)
    if (!DigestTakesBytes(type)) return u"A table's fields are bytes; this digest hashes UTF-16 text.";
  return String();
}

bool ParseColumnList(const String& List, std::vector<TTableColumnRequest>& Columns, String& Error) {
  Columns.clear();
  size_t start = 0;
  while (start <= List.size()) {
    // find gives npos after the last comma, and min turns that into the end of the list. As start
    // may equal the size, "a," yields a second, empty item and is refused, as is an empty list.
    const size_t end = std::min(List.find(u',', start), List.size());
    String item = List.substr(start, end - start);
    start = end + 1;
    TTableColumnRequest request;
    // Only the last colon can introduce a kind, so "a:b:email" is column "a:b" of kind email. A
    // suffix such as "UTC" or "2", or an empty one, stays part of the column's name, while
    // "a:emial" is an error.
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

std::vector<std::optional<TFieldKind>> ProfileKinds(const TTableProfile& Profile, const std::vector<String>& Header) {
  std::vector<std::optional<TFieldKind>> kinds;
  for (const String& name : Header) {
    TFieldKind kind;
    kinds.push_back(Profile.KindOfHeader(name, kind) ? std::optional<TFieldKind>(kind) : std::nullopt);
  }
  return kinds;
}

}  // namespace ostrel
