#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace olmervane::platform {

// One argument as a declared function receives it: a 32-bit value, a
// zero-terminated ANSI text (or a null pointer), or a caller's buffer passed
// by reference.
struct NativeArg {
  enum class Kind { Int32, Text, Buffer } kind = Kind::Int32;
  int32_t value = 0;
  const char* text = nullptr;
  std::span<uint8_t> buffer;
};

using NativeEntryPoint = std::function<int32_t(std::span<const NativeArg>)>;

// The functions a library offers, by library and entry-point name. Library
// names compare without case, as the system's loader does.
class DeclaredLibraries {
 public:
  static DeclaredLibraries& Instance();

  void Register(std::string library, std::string entry_point, NativeEntryPoint function);
  // Gives the registered function, or raises 53 (no such library) or 453
  // (no such entry point).
  NativeEntryPoint Find(std::string_view library, std::string_view entry_point) const;
  // Increases with every Register, so a bound function knows it is stale.
  uint64_t generation() const;

 private:
  mutable std::mutex mutex_;
  std::map<std::pair<std::string, std::string>, NativeEntryPoint> functions_;
  uint64_t generation_ = 0;
};

// A declared function's own last-error slot, as the system keeps one per
// thread; the runtime copies it after each call.
void SetNativeLastError(uint32_t code);
uint32_t NativeLastError();

// An argument as the program writes it in a call.
struct DeclaredArg {
  enum class Kind { Int32, Text, NullPointer, ByRef } kind;
  int32_t value = 0;
  std::u16string_view text;
  std::span<uint8_t> buffer;

  static DeclaredArg Long(int32_t v) { return {Kind::Int32, v, {}, {}}; }
  static DeclaredArg Text(std::u16string_view t) { return {Kind::Text, 0, t, {}}; }
  static DeclaredArg Null() { return {Kind::NullPointer, 0, {}, {}}; }
  static DeclaredArg ByRef(std::span<uint8_t> b) { return {Kind::ByRef, 0, {}, b}; }
};

// A function declared by library and entry-point name: bound at its first
// call and reused after. Text arguments pass as ANSI copies that live only
// for the call. After each call the last system error is recorded.
class DeclaredFunction {
 public:
  DeclaredFunction(std::string library, std::string entry_point);
  int32_t operator()(std::initializer_list<DeclaredArg> args);

 private:
  std::string library_;
  std::string entry_point_;
  NativeEntryPoint bound_;
  uint64_t bound_generation_ = 0;
};

// What the runtime recorded after the newest declared call.
uint32_t LastDllError();

}  // namespace olmervane::platform
