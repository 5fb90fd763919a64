#include "platform/module.h"

#include <gtest/gtest.h>

#include <string>

namespace linkloom {
namespace {

constexpr const char* kAnswer = "linkloom_test_module_answer";

int NoAnswer() { return 0; }

// linkloom-test-module lies beside the test, as the program's modules lie
// beside the program in the build folder.
TEST(ModuleTest, LoadsAModuleBesideTheExecutableAndCallsItsEntryPoint) {
  int (*answer)() = nullptr;
  const Status status = LoadModuleEntry("linkloom-test-module", kAnswer, &answer);
  ASSERT_TRUE(status.ok()) << status.reason();
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
}

// A module that is not there, or has no such entry point, fails with the
// system's reason, which names what is missing, and gives no function.
TEST(ModuleTest, WhatIsMissingIsNamedInTheFailure) {
  struct Row {
    const char* module;
    const char* entry;
    std::string named;
  };
  for (const Row& row :
       {Row{"linkloom-no-such-module", kAnswer, "linkloom-no-such-module"},
        Row{"linkloom-test-module", "linkloom_no_such_entry", "linkloom_no_such_entry"}}) {
    int (*function)() = NoAnswer;
    const Status status = LoadModuleEntry(row.module, row.entry, &function);
    EXPECT_FALSE(status.ok()) << row.named;
    EXPECT_NE(status.reason().find(row.named), std::string::npos) << status.reason();
    EXPECT_EQ(function, nullptr) << row.named;
  }
}

}  // namespace
}  // namespace linkloom
