/*
 * Picks window or command line by the first argument alone.
 */
#include "window_module.h"

#include <string_view>

namespace linkloom {

bool OpensWindow(int argc, const char* const* argv) {
  if (argc < 2) return true;
  const std::string_view first = argv[1];
  // Emptiness is tested first because front() needs a character.
  if (first.empty() || first.front() != '-') return false;
  return first != "--help" && first != "-h" && first != "--version";
}

}  // namespace linkloom
