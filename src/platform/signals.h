#pragma once

// The signals the program handles itself instead of being ended by them:
// those that stop or reload a watch, taken as events a wait can be woken
// by; Ctrl+C during a link check, caught so that the check can report what
// it has; and the file size limit, met as a failing write.

#include <memory>

#include "platform/status.h"
#include "platform/wake.h"

namespace linkloom {

enum class SignalKind {
  kStop,    // SIGINT or SIGTERM: Ctrl+C, or asked to end
  kReload,  // SIGHUP: asked to read the settings again
};

// A wake handle (wake.h) that becomes ready when a signal of one kind
// arrives. Its signals are blocked, so that they wait to be taken instead
// of ending the process: whatever is being written when one comes is
// finished first, and nothing runs in a signal handler.
class SignalWake {
 public:
  SignalWake() = default;
  SignalWake(const SignalWake&) = delete;
  SignalWake& operator=(const SignalWake&) = delete;
  ~SignalWake();

  // Blocks the signals of `kind` in the calling thread, and so in the
  // threads it starts from then on, and makes handle() ready when one of
  // them arrives (DrainWake takes it). Call it before any other thread is
  // started. On failure, says why and handle() stays -1. The signals stay
  // blocked when this goes.
  Status Open(SignalKind kind);

  WakeHandle handle() const { return handle_; }

 private:
  WakeHandle handle_ = -1;
};

// Catches Ctrl+C (SIGINT) while it lives: instead of ending the process,
// the signal makes interrupted() true. What handled SIGINT before is put
// back when it goes. One lives at a time.
class InterruptCatcher {
 public:
  InterruptCatcher();
  InterruptCatcher(const InterruptCatcher&) = delete;
  InterruptCatcher& operator=(const InterruptCatcher&) = delete;
  ~InterruptCatcher();

  // Whether Ctrl+C came since this was made.
  bool interrupted() const;

 private:
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

// Makes Ctrl+C that nothing else handles (on Windows also Ctrl+Break) end
// the process with `status`. POSIX systems keep SIGINT's own action: the
// process ends by the signal, which shells report as 128 + 2. Windows would
// end it with a code of its own (STATUS_CONTROL_C_EXIT; 0 under Wine), which
// a script could take for success. Temporary files are removed first all
// the same (file_system.h, BeginReplace).
void EndUnhandledInterruptsWith(int status);

// Makes a write past the process's file size limit fail with an error the
// program reports, instead of ending the process (SIGXFSZ).
void LetWritesPastFileSizeLimitFail();

}  // namespace linkloom
