#pragma once
// Runs of the ostrel-cli executable through the shell, which applies any redirection in the
// arguments, and what they leave in a folder. POSIX only.
#ifndef _WIN32
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "engine/HashListEngine.h"
#include "textio/TextIoTestSupport.h"

namespace ostrel::cli_test {

using namespace textio_test;

struct TResult {
  int Status;
  std::string Out, Err;
};

class CliEndToEnd : public ::testing::Test {
 protected:
  // Runs "ostrel-cli Args" through the shell, which also applies any redirection in Args.
  TResult Cli(const std::string& args) {
    const std::string out = dir.Path("stdout"), err = dir.Path("stderr");
    const std::string command = std::string(OSTREL_CLI_PATH) + " " + args + " >" + out + " 2>" + err;
    return Shell(command, out, err);
  }
  TResult Shell(const std::string& command, const std::string& out = "", const std::string& err = "") {
    const int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, out.empty() ? "" : ReadBytes(out), err.empty() ? "" : ReadBytes(err)};
  }

  static void WindowWrites(const std::string& input, const std::string& output, const THashListOptions& options,
                           bool append, bool bom, const String& lineBreak) {
    TLineReader reader(Utf8Decode(input), 1024);
    TLineWriter writer(Utf8Decode(output), append, u"", nullptr, 1024);
    writer.SetWriteBOM(bom);
    writer.SetLineBreak(lineBreak);
    GenerateHashList(options, TEncoding::UTF8(), &reader, &writer);
    writer.Close();
    reader.Close();
  }

  // Runs "ostrel-cli Args -o out.txt in.txt" over an out.txt that holds "old": the run must end
  // with Status and Message and leave out.txt, and every other file of the folder, as it was.
  void ExpectMistakeTouchesNoFile(const std::string& Args, int Status, const std::string& Message) {
    SCOPED_TRACE(Args);
    WriteBytes(dir.Path("out.txt"), "old\n");
    Cli("--version");  // the files for standard output and error are there from now on
    const auto files = FilesIn(dir.Path(""));
    const TResult r = Cli(Args + " -o " + dir.Path("out.txt") + " " + dir.Path("in.txt"));
    EXPECT_EQ(r.Status, Status);
    EXPECT_EQ(r.Err.rfind("ostrel-cli: " + Message, 0), 0u) << r.Err;
    EXPECT_EQ(ReadBytes(dir.Path("out.txt")), "old\n");
    EXPECT_EQ(FilesIn(dir.Path("")), files) << "no temporary file is left";
  }

  // The names of the entries of Folder.
  static std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
  }

  TScratchDir dir;
};

}  // namespace ostrel::cli_test

#endif  // _WIN32
