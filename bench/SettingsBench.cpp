// --settings: saving and loading a settings store that holds a source list of N lines
// (entries Strings1 .. StringsN and the count StringsN), as the main window stores its
// source list. Prints the times for 10,000 and 100,000 lines and their ratio; the target is
// linear time (10x the lines at most 12x the time) and under half a second for 100,000.
// The sizes take turns; each keeps its best save and its best load.
// Options: --lines N (adds a size), --rounds R (at least R rounds, default 5).
// Entry point: RunSettingsBench, for `ostrel-bench --settings`.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "rtl/StringList.h"
#include "rtl/SysUtils.h"
#include "rtl/Unicode.h"
#include "settings/AppSettings.h"

using namespace ostrel;

int RunSettingsBench(int argc, char** argv);

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// Source lines like a user's list: 8 to 40 printable characters, some non-ASCII.
void MakeSource(TStringList& list, int32_t lines) {
  std::mt19937 rng(2026);
  std::uniform_int_distribution<int> length(8, 40), ch(0x21, 0x7E), rare(0, 15);
  list.Clear();
  list.Capacity(lines);
  String s;
  for (int32_t i = 0; i < lines; ++i) {
    s.resize(static_cast<size_t>(length(rng)));
    for (auto& c : s) c = rare(rng) == 0 ? static_cast<Char>(0x00E0 + rare(rng)) : static_cast<Char>(ch(rng));
    list.Add(s);
  }
}

struct TTimes {
  double Save = 1e9;  // fill a new store from the list and write the file
  double Load = 1e9;  // read the file into a new store and load the list back
  double Total() const { return Save + Load; }
};

// One round: fill a new store from the list and save it, then load it into a new store
// and read the list back.
TTimes Round(const TStringList& source, const String& file) {
  TTimes t;
  const auto t0 = Clock::now();
  {
    TAppSettings store;
    store.SetStringProperty(u"", u"HashType", u"SHA1");
    store.SaveStrings(const_cast<TStringList*>(&source), u"Strings", u"", u"", false);
    store.SaveToFile(file);
  }
  const auto t1 = Clock::now();
  TStringList loaded;
  {
    TAppSettings store;
    store.LoadFromFile(file);
    store.LoadStrings(&loaded, u"Strings", u"", u"", false);
  }
  const auto t2 = Clock::now();
  if (loaded.Count() != source.Count()) {
    std::fprintf(stderr, "settings bench: loaded %d of %d lines\n", loaded.Count(), source.Count());
    std::exit(1);
  }
  t.Save = Seconds(t1 - t0);
  t.Load = Seconds(t2 - t1);
  return t;
}

}  // namespace

int RunSettingsBench(int argc, char** argv) {
  std::vector<int32_t> sizes = {10000, 100000};
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--lines") == 0 && i + 1 < argc) {
      sizes.push_back(std::atoi(argv[++i]));
    } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: ostrel-bench --settings [--lines N] [--rounds R]\n");
      return 2;
    }
  }
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(ec) / "ostrel-settings-bench";
  std::filesystem::create_directories(dir, ec);
  const String file = Utf8Decode((dir / "ostrel.ini").string());

  std::printf("settings store: save = fill a new store with SaveStrings and SaveToFile;\n"
              "                load = LoadFromFile into a new store and LoadStrings; best round of >= %d\n",
              rounds);
  std::printf("%10s %10s %10s %10s %12s\n", "lines", "save s", "load s", "total s", "file bytes");
  // The sizes take turns, round after round, so that a busy machine slows them alike; each
  // keeps its best round. At least `rounds` rounds, and more while under two seconds.
  std::vector<TStringList> sources(sizes.size());
  for (size_t i = 0; i < sizes.size(); ++i) MakeSource(sources[i], sizes[i]);
  std::vector<TTimes> times(sizes.size());
  const auto start = Clock::now();
  for (int r = 0; r < rounds || (r < 100 && Seconds(Clock::now() - start) < 2.0); ++r) {
    for (size_t i = 0; i < sizes.size(); ++i) {
      const TTimes t = Round(sources[i], file);
      times[i].Save = std::min(times[i].Save, t.Save);
      times[i].Load = std::min(times[i].Load, t.Load);
    }
  }
  for (size_t i = 0; i < sizes.size(); ++i) {
    Round(sources[i], file);  // leaves this size's file for its size
    std::printf("%10d %10.4f %10.4f %10.4f %12lld\n", sizes[i], times[i].Save, times[i].Load, times[i].Total(),
                static_cast<long long>(std::filesystem::file_size(dir / "ostrel.ini", ec)));
  }
  if (times.size() >= 2 && times[0].Total() > 0) {
    const double ratio = times[1].Total() / times[0].Total();
    std::printf("time ratio %d / %d lines: %.2f (linear target: at most 12)\n", sizes[1], sizes[0], ratio);
    std::printf("%d lines under 0.5 s: %s\n", sizes[1], times[1].Total() < 0.5 ? "yes" : "no");
  }
  std::filesystem::remove_all(dir, ec);
  return 0;
}
