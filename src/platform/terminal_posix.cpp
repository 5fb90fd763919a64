/*
 * Asks isatty about standard error; a failed query counts as no terminal.
 */
#include <unistd.h>

#include "platform/terminal.h"

namespace linkloom {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace linkloom
