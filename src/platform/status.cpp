/*
 * Makes a failed Status from an errno value through strerror.
 */
#include "platform/status.h"

#include <cstring>

namespace linkloom {

Status Status::FromErrno(int error_number) { return Error(std::strerror(error_number)); }

}  // namespace linkloom
