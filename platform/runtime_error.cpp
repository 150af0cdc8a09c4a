/*
 * Gives run-time errors their number and text. The constructor that takes just a number looks up
 * the standard description and passes both to the other constructor.
 */
#include "platform/runtime_error.h"

namespace olmervane::platform {

std::string DescribeRuntimeError(int32_t number) {
  switch (number) {
    case kErrInvalidCall:
      return "Invalid procedure call or argument";
    case kErrOutOfMemory:
      return "Out of memory";
    case kErrTypeMismatch:
      return "Type mismatch";
    case kErrFileNotFound:
      return "File not found";
    case kErrObjectNotSet:
      return "Object variable or With block variable not set";
    case kErrControlNotFound:
      return "Control not found";
    case kErrCantShow:
      return "Can't show non-modal form when modal form is displayed";
    case kErrNotSupported:
      return "Object doesn't support this property or method";
    case kErrCantFindEntry:
      return "Can't find DLL entry point";
    // Any other number still gets a text, so a program's own error numbers can be raised without a
    // description.
    default:
      return "Application-defined or object-defined error";
  }
}

RuntimeError::RuntimeError(int32_t number) : RuntimeError(number, DescribeRuntimeError(number)) {}

// Number 1000 with the text "x" makes the exception message "Run-time error '1000': x", while the
// bare number and text are kept apart in their own members.
RuntimeError::RuntimeError(int32_t number, const std::string& description)
    : std::runtime_error("Run-time error '" + std::to_string(number) + "': " + description),
      number_(number),
      description_(description) {}

}  // namespace olmervane::platform
