// The manual page and the shell completions against the option table that the parser and
// --help use: each names every option of the table and no other.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cli/CliOptionTable.h"
#include "cli/CliOptions.h"
#include "digest/DigestRegistry.h"
#include "digest/PasswordFormat.h"
#include "digest/PasswordFormatTestSupport.h"
#include "rtl/Unicode.h"

namespace ostrel {
namespace {

using TNames = std::set<std::string>;

std::string SourceFile(const std::string& path) {
  std::ifstream in(std::string(OSTREL_SOURCE_DIR) + "/" + path, std::ios::binary);
  EXPECT_TRUE(in) << path;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

std::vector<std::string> Spellings(const TCliOptionDef& option) {
  std::vector<std::string> names{"--" + Utf8Encode(option.Long)};
  if (option.Short != 0) names.push_back("-" + Utf8Encode(String(1, option.Short)));
  return names;
}

TNames TableSpellings(bool withValueOnly = false) {
  TNames names;
  for (const TCliOptionDef& option : CliOptionTable())
    if (!withValueOnly || option.TakesValue())
      for (const std::string& name : Spellings(option)) names.insert(name);
  return names;
}

// The names of A that B lacks, for the failure's message.
std::string Minus(const TNames& a, const TNames& b) {
  std::string missing;
  for (const std::string& name : a)
    if (b.count(name) == 0) missing += (missing.empty() ? "'" : ", '") + name + "'";
  return missing;
}

void ExpectSameNames(const TNames& found, const TNames& table, const std::string& where) {
  EXPECT_EQ(Minus(table, found), "") << where << " lacks these options of the table";
  EXPECT_EQ(Minus(found, table), "") << where << " names these, which the table does not have";
}

// The parser takes the first option of a spelling, so a second one would never be reached;
// --help prints the sections it knows, so an option of another group would go unseen.
TEST(CliOptionTable, EveryOptionHasItsOwnSpellingsAndARowInHelp) {
  TNames seen;
  const std::string help = Utf8Encode(CliUsage());
  for (const TCliOptionDef& option : CliOptionTable()) {
    for (const std::string& name : Spellings(option)) EXPECT_TRUE(seen.insert(name).second) << "twice: " << name;
    EXPECT_NE(help.find("  " + Utf8Encode(CliOptionHead(option)) + "  "), std::string::npos) << Utf8Encode(option.Long);
  }
}

TEST(CliOptionTable, TheManualPageHeadsEveryOptionAsHelpDoes) {
  const std::string page = SourceFile("docs/man/ostrel-cli.1.scd");
  const size_t begin = page.find("\n# OPTIONS\n");
  ASSERT_NE(begin, std::string::npos) << "the manual page has no OPTIONS section";
  const std::string options = page.substr(begin + 1, page.find("\n# ", begin + 1) - begin);
  // An option is described under a line that starts with it in bold: "*-o*, *--output* _FILE_";
  // without its markup that line is the head --help shows.
  TNames heads;
  for (std::string line : Lines(options)) {
    if (line.rfind("*-", 0) != 0) continue;
    std::erase_if(line, [](char c) { return c == '*' || c == '_'; });
    heads.insert(line);
  }
  TNames table;
  for (const TCliOptionDef& option : CliOptionTable()) table.insert(Utf8Encode(CliOptionHead(option)));
  ExpectSameNames(heads, table, "the OPTIONS of ostrel-cli.1.scd");
}

TEST(CliOptionTable, TheBashCompletionOffersEveryOptionAndKnowsWhichTakeAValue) {
  const std::string script = SourceFile("resources/completions/ostrel-cli.bash");
  // The word list offered for an argument that starts with '-'.
  TNames offered;
  const std::regex wordList("compgen -W '([^']*)'");
  for (std::sregex_iterator m(script.begin(), script.end(), wordList), end; m != end; ++m) {
    std::istringstream words((*m)[1].str());
    std::string word;
    if (!(words >> word) || word[0] != '-') continue;  // the values of an option
    do {
      if (word.back() == '=') word.pop_back();
      offered.insert(word);
    } while (words >> word);
  }
  ExpectSameNames(offered, TableSpellings(), "the option list of ostrel-cli.bash");

  // The arms for the word before the cursor: one for every option that takes a value, lest
  // its value be completed as a file or an option; a flag there would swallow the next word.
  TNames arms;
  const std::regex arm(R"(\s*(-[^)]*)\)\s*)");
  for (const std::string& line : Lines(script)) {
    std::smatch m;
    if (!std::regex_match(line, m, arm)) continue;
    std::istringstream names(m[1].str());
    for (std::string name; std::getline(names, name, '|');) arms.insert(Trimmed(name));
  }
  ExpectSameNames(arms, TableSpellings(true), "the case arms of ostrel-cli.bash for the previous word");
}

TEST(CliOptionTable, TheZshCompletionDefinesEveryOptionWithItsValue) {
  const std::string script = SourceFile("resources/completions/_ostrel-cli");
  // Each _arguments entry: '(excluded ...)'{-o+,--output=}'[description]...' or '--raw[...]';
  // after a name, + or = mean a value follows, =- that it may follow '=' only.
  std::map<std::string, std::string> defined;  // name: its value mark
  TNames excluded;
  for (const std::string& line : Lines(script)) {
    std::string entry = Trimmed(line);
    if (entry.empty() || (entry[0] != '\'' && entry[0] != '{') || entry.find('[') == std::string::npos) continue;
    entry.erase(entry.find('['));
    std::erase(entry, '\'');
    if (entry[0] == '(') {
      std::istringstream names(entry.substr(1, entry.find(')') - 1));
      for (std::string name; names >> name;)
        if (name.size() > 1 && name[0] == '-') excluded.insert(name);
      entry.erase(0, entry.find(')') + 1);
    }
    std::erase_if(entry, [](char c) { return c == '{' || c == '}'; });
    std::istringstream names(entry);
    for (std::string name; std::getline(names, name, ',');) {
      const size_t mark = name.find_last_not_of("+=-") + 1;
      EXPECT_TRUE(defined.emplace(name.substr(0, mark), name.substr(mark)).second) << "twice: " << name;
    }
  }
  TNames names;
  for (const auto& [name, mark] : defined) names.insert(name);
  ExpectSameNames(names, TableSpellings(), "the _arguments of _ostrel-cli");
  EXPECT_EQ(Minus(excluded, TableSpellings()), "") << "_ostrel-cli excludes these, which the table does not have";

  for (const TCliOptionDef& option : CliOptionTable()) {
    for (const std::string& name : Spellings(option)) {
      const auto found = defined.find(name);
      if (found == defined.end()) continue;
      const std::string& mark = found->second;
      if (option.OptionalValue) {
        EXPECT_EQ(mark, "=-") << name << " takes its value after '=' only, and may go without";
      } else if (option.TakesValue()) {
        EXPECT_TRUE(mark == "+" || mark == "=") << name << " takes a value, but is marked '" << mark << "'";
      } else {
        EXPECT_EQ(mark, "") << name << " is a flag";
      }
    }
  }
}

// The completions' algorithm names are copies of the registries': a new digest or password-storage
// format must be offered.
TEST(CliOptionTable, TheCompletionsOfferEveryRegisteredAlgorithm) {
  // The completions are the Linux shells' and offer every format.
  SKIP_WITHOUT_CRYPT_LIBRARIES();
  std::string registered;
  for (const TDigestRegistration& digest : RegisteredDigests())
    registered += (registered.empty() ? "" : " ") + Utf8Encode(digest.Name);
  for (const TPasswordFormatInfo& format : RegisteredPasswordFormats()) registered += " " + Utf8Encode(format.Name);
  auto words = [](const std::string& list) {
    std::istringstream in(list);
    std::string joined;
    for (std::string word; in >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
  };
  std::smatch m;
  const std::string bash = SourceFile("resources/completions/ostrel-cli.bash");
  ASSERT_TRUE(std::regex_search(bash, m, std::regex("--algorithm\\)\\s*COMPREPLY=\\(\\$\\(compgen -W '([^']*)'")));
  EXPECT_EQ(words(m[1].str()), registered) << "ostrel-cli.bash";
  const std::string zsh = SourceFile("resources/completions/_ostrel-cli");
  ASSERT_TRUE(std::regex_search(zsh, m, std::regex(":algorithm:\\(([^)]*)\\)")));
  EXPECT_EQ(words(m[1].str()), registered) << "_ostrel-cli";
}

}  // namespace
}  // namespace ostrel
