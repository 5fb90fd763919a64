// Running a program, on every system: what it is given, and why one did not
// start. The probe (process_probe.cpp), built beside the executable that
// LINKLOOM names, shows what it got.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/path_text.h"
#include "testing/processes.h"
#include "testing/test_support.h"

namespace linkloom::testing {
namespace {

std::string Probe() {
  const char* linkloom = std::getenv("LINKLOOM");
  if (linkloom == nullptr) {
    ADD_FAILURE() << "set LINKLOOM to the path of the linkloom executable";
    return "";
  }
#ifdef _WIN32
  const char* name = "process_probe.exe";
#else
  const char* name = "process_probe";
#endif
  return JoinPath(FolderOfPath(linkloom), name);
}

// Arguments whose quoting on a Windows command line is easy to get wrong
// (blanks, quotes, backslashes before a quote and at the end, nothing at
// all), and text beyond ASCII; each reaches the program as it is.
TEST(RunProgramTest, TheProgramGetsItsArgumentsExactly) {
  const std::vector<std::string> arguments = {
      "plain",
      "",
      "two words",
      "tab\there",
      "line\nbreak",
      "\"quoted\"",
      "a\"b",
      "back\\slash",
      "end\\",
      "end\\\\",
      "\\\"",
      "a\\\\\"b",
      "a\\\\ b\\",
      " two  spaces ",
      "%PATH%",
      "^&|<>()",
      "-",
      "--flag=1",
      "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x94\x97",
  };
  std::vector<std::string> command = {Probe(), "0", "LINKLOOM_TEST_UNUSED"};
  command.insert(command.end(), arguments.begin(), arguments.end());
  const ProgramResult run = RunProgram({.command = command});
  ASSERT_EQ(run.ending, "");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::string expected = Utf8Path(std::filesystem::current_path()) + "\nunset\n";
  for (const std::string& argument : arguments) expected += argument + '\0';
  EXPECT_EQ(run.out, expected);
  EXPECT_EQ(run.err, "");
}

// Standard input with a line end of each kind and a NUL, which must not end it.
constexpr char kInputBytes[] = "read from\r\nstandard input\n\0and on";
const std::string kInput(kInputBytes, sizeof kInputBytes - 1);

TEST(RunProgramTest, TheProgramGetsItsEnvironmentInputAndFolderAndItsExitCodeComesBack) {
  TempDir dir;
  const ScopedEnvironment environment(
      {{"LINKLOOM_TEST_GONE", "here"}, {"LINKLOOM_TEST_KEPT", "kept"}});
  struct Row {
    const char* variable;
    const char* value;
  };
  const Row rows[] = {{"LINKLOOM_TEST_SET", "set"},
                      {"LINKLOOM_TEST_GONE", "unset"},
                      {"LINKLOOM_TEST_KEPT", "kept"},
                      {"LINKLOOM_TEST_CHANGED", "second"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.variable);
    const ProgramResult run = RunProgram({.command = {Probe(), "7", row.variable},
                                          .environment = {{"LINKLOOM_TEST_SET", "set"},
                                                          {"LINKLOOM_TEST_GONE", std::nullopt},
                                                          {"LINKLOOM_TEST_CHANGED", "first"},
                                                          {"LINKLOOM_TEST_CHANGED", "second"}},
                                          .input = kInput,
                                          .folder = dir.path()});
    EXPECT_EQ(run.ending, "");
    EXPECT_EQ(run.exit_code, 7);
    EXPECT_EQ(run.out, dir.path() + "\n" + row.value + "\n");
    EXPECT_EQ(run.err, kInput);
  }
}

// More than a pipe holds is read while the program runs, which would
// otherwise wait for the reader forever. (A Windows command line holds at
// most 32767 characters.)
TEST(RunProgramTest, OutputLargerThanAPipeHoldsIsReadWhileTheProgramRuns) {
  const std::string argument(30000, 'a'), input(1024 * 1024, 'i');
  const ProgramResult run =
      RunProgram({.command = {Probe(), "0", "LINKLOOM_TEST_UNUSED", argument}, .input = input});
  EXPECT_EQ(run.ending, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, Utf8Path(std::filesystem::current_path()) + "\nunset\n" + argument + '\0');
  EXPECT_EQ(run.err.size(), input.size());
  EXPECT_EQ(run.err, input);
}

TEST(RunProgramTest, SaysWhyAProgramDidNotStart) {
  TempDir dir;
  struct Row {
    ProgramRun run;
    std::string ending_start;  // the system's reason follows
  };
  const Row rows[] = {
      {{.command = {dir / "none"}}, dir / "none" + ": cannot run it: "},
      {{.command = {Probe(), "0", "X"}, .folder = dir / "none"},
       Probe() + ": cannot enter its folder: "},
  };
  for (const Row& row : rows) {
    const ProgramResult result = RunProgram(row.run);
    EXPECT_TRUE(result.ending.starts_with(row.ending_start)) << result.ending;
    EXPECT_GT(result.ending.size(), row.ending_start.size()) << result.ending;
    EXPECT_EQ(result.exit_code, -1) << result.ending;
    EXPECT_EQ(result.out + result.err, "");
  }
}

}  // namespace
}  // namespace linkloom::testing
