#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace olmervane::platform {

// Run-time error numbers the runtime raises, with the classic meanings.
enum RuntimeErrorNumber : int32_t {
  kErrInvalidCall = 5,        // Invalid procedure call or argument
  kErrTypeMismatch = 13,      // Type mismatch
  kErrFileNotFound = 53,      // File not found (a declared function's library)
  kErrObjectNotSet = 91,      // Object variable not set
  kErrControlNotFound = 340,  // Control array element does not exist / no such control
  kErrCantFindEntry = 453,    // Can't find DLL entry point
  kErrNotSupported = 438,     // Object doesn't support this property or method
  kErrCantShow = 401,         // Can't show non-modal form when modal form is displayed
  kErrOutOfMemory = 7,        // Out of memory
  kErrApplicationDefined = 1004,
};

// What a status-returning call of a window or control hands back: 0 for
// success, otherwise the run-time error number the runtime's check raises.
using Status = int32_t;
inline constexpr Status kOk = 0;

std::string DescribeRuntimeError(int32_t number);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(int32_t number);
  RuntimeError(int32_t number, const std::string& description);
  int32_t number() const { return number_; }
  const std::string& description() const { return description_; }

 private:
  int32_t number_;
  std::string description_;
};

// The check that follows each status-returning call: raises a failure.
inline void Check(Status status) {
  if (status != kOk) throw RuntimeError(status);
}

}  // namespace olmervane::platform
