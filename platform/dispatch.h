#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace olmervane::platform {

// Automation types the program passes; the numbers are the wire values.
enum class VarType : uint16_t { Empty = 0, I4 = 3, Bstr = 8, Dispatch = 9 };

class Dispatch;

struct Variant {
  VarType type = VarType::Empty;
  int32_t i4 = 0;
  std::u16string bstr;
  std::shared_ptr<Dispatch> object;

  static Variant I4(int32_t v) { return {VarType::I4, v, {}, {}}; }
  static Variant Bstr(std::u16string v) { return {VarType::Bstr, 0, std::move(v), {}}; }
  static Variant Object(std::shared_ptr<Dispatch> o) {
    return {VarType::Dispatch, 0, {}, std::move(o)};
  }
};

using DispId = int32_t;
inline constexpr DispId kDispIdValue = 0;  // the default member

enum class InvokeKind { Method, PropertyGet, PropertyPut };

// Late binding by dispatch id. An unknown member raises run-time error 438,
// a wrong argument count or type raises 13; the object raises, not the caller.
class Dispatch {
 public:
  virtual ~Dispatch() = default;
  virtual Variant Invoke(DispId id, InvokeKind kind, std::span<const Variant> args) = 0;
};

inline void CallMethod(Dispatch& object, DispId id) { object.Invoke(id, InvokeKind::Method, {}); }

inline void CallMethod(Dispatch& object, DispId id, const Variant& argument) {
  object.Invoke(id, InvokeKind::Method, std::span<const Variant>(&argument, 1));
}

inline void PutProperty(Dispatch& object, DispId id, const Variant& value) {
  object.Invoke(id, InvokeKind::PropertyPut, std::span<const Variant>(&value, 1));
}

inline Variant GetDefaultMember(Dispatch& object) {
  return object.Invoke(kDispIdValue, InvokeKind::PropertyGet, {});
}

// Converts a late-bound result to a 32-bit integer as the runtime's coercion
// does; anything that isn't a number raises a type mismatch.
int32_t ToI4(const Variant& value);

}  // namespace olmervane::platform
