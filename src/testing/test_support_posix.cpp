#include <stdlib.h>

#include "testing/test_support.h"

namespace linkloom::testing {

void SetVariable(const std::string& name, const std::optional<std::string>& value) {
  if (value) {
    ::setenv(name.c_str(), value->c_str(), 1);
  } else {
    ::unsetenv(name.c_str());
  }
}

}  // namespace linkloom::testing
