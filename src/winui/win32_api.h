#pragma once

// The Win32 API the window is built with: windows.h, then the headers of the
// common controls and of the shell, which need it before them.

#include <windows.h>
// (kept apart, so that the order above stays)
#include <commctrl.h>
#include <shellapi.h>
