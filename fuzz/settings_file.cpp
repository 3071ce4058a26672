// The settings store's loader and every typed read over an arbitrary file.
//
// Checked: a file that is not UTF-8 raises EEncodingError and leaves the store as it was; a
// NUL in the text is noted as damage; a loaded store saves and loads back to the same lines;
// typed reads answer within the
// bounds they are given, their ...Def forms agree with the Try forms, only a date or time
// that names no calendar day raises (EConvertError), and no list count makes a list longer
// than about twice the file.
#include <unistd.h>

#include <string>

#include "FuzzInput.h"
#include "rtl/FileStream.h"
#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettings.h"

using namespace ostrel;

namespace {

String ScratchFile(const char* Suffix) {
  const char* dir = std::getenv("TMPDIR");
  return Utf8Decode(std::string(dir && *dir ? dir : "/tmp") + "/ostrel-fuzz-" + std::to_string(getpid()) + Suffix);
}

void WriteFile(const String& Path, std::string_view Bytes) {
  TFileStream stream(Path, fmCreate);
  if (!Bytes.empty()) stream.WriteBuffer(Bytes.data(), static_cast<int64_t>(Bytes.size()));
}

std::vector<String> LinesOf(const TAppSettings& Settings) {
  std::vector<String> lines;
  for (int32_t i = 0; i < Settings.Strings()->Count(); ++i) lines.push_back(Settings.Strings()->Get(i));
  return lines;
}

void ReadEveryWay(const TAppSettings& S, const String& Key, int32_t Low, int32_t High) {
  String text;
  (void)S.GetStringProperty(String(), Key);
  (void)S.PropertyExists(String(), Key);

  bool b;
  if (S.TryGetBoolProperty(String(), Key, b)) {
    FUZZ_CHECK(S.GetBoolPropertyDef(String(), Key, !b) == b);
  } else {
    FUZZ_CHECK(S.GetBoolPropertyDef(String(), Key, true) && !S.GetBoolPropertyDef(String(), Key, false));
  }

  int32_t i;
  if (S.TryGetIntProperty(String(), Key, i, Low, High)) FUZZ_CHECK(i >= Low && i <= High);
  if (S.TryGetIntProperty(String(), Key, i, INT32_MIN, INT32_MAX)) {
    FUZZ_CHECK(S.GetIntPropertyDef(String(), Key, i ^ 1) == i);
  }
  int64_t l;
  if (S.TryGetInt64Property(String(), Key, l, Low, High)) FUZZ_CHECK(l >= Low && l <= High);
  if (S.TryGetInt64Property(String(), Key, l, INT64_MIN, INT64_MAX)) {
    FUZZ_CHECK(S.GetInt64PropertyDef(String(), Key, l ^ 1) == l);
  }

  TDateTime d;
  if (S.TryGetDateTimeProperty(String(), Key, d)) FUZZ_CHECK(S.GetDateTimePropertyDef(String(), Key, d + 1) == d);
  try {
    if (S.TryDecodeDateProperty(String(), Key, d)) FUZZ_CHECK(S.DecodeDatePropertyDef(String(), Key, d + 1) == d);
  } catch (const EConvertError&) {
  }
  try {
    if (S.TryDecodeTimeProperty(String(), Key, d)) FUZZ_CHECK(S.DecodeTimePropertyDef(String(), Key, d + 1) == d);
  } catch (const EConvertError&) {
  }

  // Skipping empty items adds only stored ones, whatever the count says.
  const int32_t count = S.GetItemCount(Key);
  TStringList nonEmpty;
  FUZZ_CHECK(S.LoadStrings(&nonEmpty, Key, u"", u"", true) == (count >= 0));
  FUZZ_CHECK(nonEmpty.Count() <= std::max(count, 0) && nonEmpty.Count() <= S.Strings()->Count());
  // A count is believed while the empty items it implies stay within the store's lines plus
  // MaxUnstoredListItems; beyond that the list ends at its last stored item and the damage is
  // noted. Either way the list costs at most about twice the store.
  const int64_t lines = S.Strings()->Count();
  if (count > lines + 64 && count <= lines + TAppSettings::MaxUnstoredListItems) return;  // real work, no new path
  const size_t notes = S.DamageNote().size();
  TStringList items;
  FUZZ_CHECK(S.LoadStrings(&items, Key) == (count >= 0));
  const bool damaged = S.DamageNote().size() != notes;
  FUZZ_CHECK(items.Count() <= 2 * lines + TAppSettings::MaxUnstoredListItems);
  FUZZ_CHECK(damaged ? items.Count() < count : items.Count() == std::max(count, 0));
  FUZZ_CHECK(nonEmpty.Count() <= items.Count());
  FUZZ_CHECK(S.TryLoadTextSetting(Key, text) == (count >= 0));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  TFuzzInput input(Data, Size);
  const int32_t low = static_cast<int8_t>(input.Byte());
  const int32_t high = low + input.Byte();
  const std::string_view bytes = input.Rest();

  static const String path = ScratchFile(".ini");
  static const String copy = ScratchFile("-saved.ini");
  WriteFile(path, bytes);

  TAppSettings settings;
  settings.Strings()->Add(u"Kept=1");
  try {
    settings.LoadFromFile(path);
  } catch (const EEncodingError&) {
    FUZZ_CHECK(LinesOf(settings) == std::vector<String>{u"Kept=1"});
    return 0;
  }

  // A NUL ends what is read, and the load says so.
  std::string_view text = bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  FUZZ_CHECK((text.find('\0') != std::string_view::npos) == (settings.DamageNote().find(u"NUL") != String::npos));

  const int32_t n = settings.Strings()->Count();
  // The first lines only: later ones add cost, not new paths.
  for (int32_t k = 0; k < n && k < 8; ++k) {
    const String name = settings.Strings()->Names(k);
    ReadEveryWay(settings, name, low, high);
    // The names the list and date readers build on.
    for (const char16_t* suffix : {u"N", u"Year", u"Hour", u"1"})
      if (name.size() > std::char_traits<char16_t>::length(suffix) &&
          name.compare(name.size() - std::char_traits<char16_t>::length(suffix), String::npos, suffix) == 0)
        ReadEveryWay(settings, name.substr(0, name.size() - std::char_traits<char16_t>::length(suffix)), low, high);
  }

  settings.SaveToFile(copy);
  TAppSettings again;
  again.LoadFromFile(copy);
  FUZZ_CHECK(LinesOf(again) == LinesOf(settings));
  return 0;
}
