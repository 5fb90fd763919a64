/*
 * Checks that ScopedEnvironment applies its list in order, can be nested, and puts the earlier
 * values back as each scope closes.
 */
#include "testing/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace linkloom::testing {
namespace {

// Keeps an unset variable apart from one set to empty text.
std::optional<std::string> Variable(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

TEST(ScopedEnvironmentTest, SetsAndUnsetsUntilItGoesThenRestoresEach) {
  ::setenv("LINKLOOM_TEST_A", "old a", 1);
  ::unsetenv("LINKLOOM_TEST_B");
  {
    // LINKLOOM_TEST_A is listed twice: the last entry wins inside the scope, yet the value
    // restored must be the one from before the first, "old a".
    const ScopedEnvironment environment({{"LINKLOOM_TEST_A", std::nullopt},
                                         {"LINKLOOM_TEST_B", "new b"},
                                         {"LINKLOOM_TEST_A", "new a"}});
    EXPECT_EQ(Variable("LINKLOOM_TEST_A"), "new a");
    EXPECT_EQ(Variable("LINKLOOM_TEST_B"), "new b");
    {
      const ScopedEnvironment inner({{"LINKLOOM_TEST_B", std::nullopt}});
      EXPECT_EQ(Variable("LINKLOOM_TEST_B"), std::nullopt);
    }
    EXPECT_EQ(Variable("LINKLOOM_TEST_B"), "new b");
  }
  EXPECT_EQ(Variable("LINKLOOM_TEST_A"), "old a");
  EXPECT_EQ(Variable("LINKLOOM_TEST_B"), std::nullopt);
  ::unsetenv("LINKLOOM_TEST_A");
}

}  // namespace
}  // namespace linkloom::testing
