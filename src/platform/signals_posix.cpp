/*
 * Turns stop and reload signals into descriptors a wait can poll, and separately lets SIGINT set a
 * flag while a catcher lives. Opening a wake blocks its signals and then makes a signalfd for the
 * same set, which the wake closes when destroyed.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/signals.h"

namespace linkloom {
namespace {

sigset_t SignalsOf(SignalKind kind) {
  sigset_t set;
  sigemptyset(&set);
  if (kind == SignalKind::kStop) {
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
  } else {
    sigaddset(&set, SIGHUP);
  }
  return set;
}

volatile std::sig_atomic_t interrupted_flag = 0;

extern "C" void OnInterrupt(int) { interrupted_flag = 1; }

}  // namespace

SignalWake::~SignalWake() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

Status SignalWake::Open(SignalKind kind) {
  const sigset_t set = SignalsOf(kind);
  // Blocking comes first: an unblocked signal would take its usual action, by default ending the
  // process, instead of waiting to be read from the descriptor.
  if (const int error = ::pthread_sigmask(SIG_BLOCK, &set, nullptr); error != 0) {
    return Status::FromErrno(error);
  }
  const int descriptor = ::signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  if (descriptor < 0) return Status::FromErrno(errno);
  handle_ = descriptor;
  return Status();
}

struct InterruptCatcher::Previous {
  struct sigaction action = {};
};

InterruptCatcher::InterruptCatcher() : previous_(std::make_unique<Previous>()) {
  // Cleared before the handler is installed, so a SIGINT arriving right afterwards is not wiped
  // out.
  interrupted_flag = 0;
  struct sigaction action = {};
  action.sa_handler = OnInterrupt;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, &previous_->action);
}

InterruptCatcher::~InterruptCatcher() { sigaction(SIGINT, &previous_->action, nullptr); }

bool InterruptCatcher::interrupted() const { return interrupted_flag != 0; }

void EndUnhandledInterruptsWith(int) {}

void LetWritesPastFileSizeLimitFail() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace linkloom
