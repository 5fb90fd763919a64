/*
 * Asks for standard error's console mode, which only a console has.
 */
#include <windows.h>

#include "platform/terminal.h"

namespace linkloom {

bool StandardErrorIsTerminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace linkloom
