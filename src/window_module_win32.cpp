// The window on Windows: linked into the executable, as the system always
// has the window's toolkit.

#include "window_module.h"
#include "winui/frm_url_win32.h"

namespace linkloom {

// Windows always has a desktop to open a window on; one that cannot be
// opened after all is reported by the window itself.
bool HasDisplay(int, const char* const*) { return true; }

int RunWindowModule(int&, char**) { return RunWin32Window(); }

}  // namespace linkloom
