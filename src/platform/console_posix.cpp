/*
 * Copies argc arguments, leaving out argv's closing null; the streams stay untouched.
 */
#include "platform/console.h"

namespace linkloom {

std::vector<std::string> ProgramArguments(int argc, char** argv) {
  return std::vector<std::string>(argv, argv + argc);
}

void SetUpStandardStreams() {}

}  // namespace linkloom
