// The entry point of the window's module (see window_module.h).

#include "ui/window_main.h"

extern "C" __attribute__((visibility("default"))) int linkloom_run_window(int* argc, char** argv) {
  return linkloom::RunWindow(*argc, argv);
}
