#include "render/credentials.h"

#include <gtest/gtest.h>

namespace linkloom {
namespace {

TEST(HideCredentialsTest, HidesTheWholeUserInformationAndKeepsTheRest) {
  const struct {
    const char* address;
    const char* shown;
  } rows[] = {
      {"https://user:secret@example.com/a", "https://***@example.com/a"},
      {"http://TOKEN@example.com/", "http://***@example.com/"},
      {"http://:secret@example.com/", "http://***@example.com/"},
      {"http://a:b:c@example.com?x=@", "http://***@example.com?x=@"},
      {"http://a@b@example.com#@", "http://***@example.com#@"},
      {"http://u:p@[::1]:8080/", "http://***@[::1]:8080/"},
      {"ftp://u:p@host/", "ftp://***@host/"},
      {"http://example.com/a@b:c", "http://example.com/a@b:c"},
      {"mailto:someone@example.com", "mailto:someone@example.com"},
      {"", ""},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(HideCredentials(row.address), row.shown) << row.address;
  }
}

}  // namespace
}  // namespace linkloom
