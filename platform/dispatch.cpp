/*
 * Reads an integer out of a variant, counting an empty one as 0 and refusing text and objects.
 */
#include "platform/dispatch.h"

#include "platform/runtime_error.h"

namespace olmervane::platform {

int32_t ToI4(const Variant& value) {
  if (value.type == VarType::I4) return value.i4;
  if (value.type == VarType::Empty) return 0;
  throw RuntimeError(kErrTypeMismatch);
}

}  // namespace olmervane::platform
