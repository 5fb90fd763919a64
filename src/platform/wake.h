#pragma once

// What a wait can be woken by besides what it waits for: a signal's
// waitable (signals.h) or, in tests, the reading end of a pipe. On POSIX
// systems a file descriptor, ready when it is readable or its writing end
// is closed; on Windows a waitable handle.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace linkloom {

using WakeHandle = std::intptr_t;

// Waits up to `timeout` for one of `handles` to be ready. Returns the index
// of the first that is (or that the system reports broken); nothing when
// the time ran out first or the wait failed.
std::optional<std::size_t> WaitForWake(const std::vector<WakeHandle>& handles,
                                       std::chrono::milliseconds timeout);

// Takes what a ready handle holds (signal records, a pipe's bytes; a few
// kilobytes at most) so that it waits for what comes next.
void DrainWake(WakeHandle handle);

}  // namespace linkloom
