/*
 * Keeps a table of native functions by library and entry point, and calls them through objects
 * that look their function up once and hold it until the table changes. A call turns its arguments
 * into native form, runs the function, then copies the thread's native last-error code into a
 * second slot. The table is behind a mutex; both error slots are per thread.
 */
#include "platform/declared.h"

#include <algorithm>
#include <cctype>

#include "platform/ansi.h"
#include "platform/runtime_error.h"

namespace olmervane::platform {
namespace {

std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

thread_local uint32_t t_native_last_error = 0;
thread_local uint32_t t_recorded_last_error = 0;

}  // namespace

DeclaredLibraries& DeclaredLibraries::Instance() {
  static DeclaredLibraries instance;
  return instance;
}

void DeclaredLibraries::Register(std::string library, std::string entry_point,
                                 NativeEntryPoint function) {
  std::lock_guard lock(mutex_);
  // Registering the same pair again replaces the function; the new generation makes callers
  // already bound look it up afresh.
  functions_[{Lower(library), std::move(entry_point)}] = std::move(function);
  ++generation_;
}

NativeEntryPoint DeclaredLibraries::Find(std::string_view library,
                                         std::string_view entry_point) const {
  std::lock_guard lock(mutex_);
  std::string lib = Lower(library);
  auto it = functions_.find({lib, std::string(entry_point)});
  if (it != functions_.end()) return it->second;
  // The lookup has failed, so this scan only decides which of the two errors to raise.
  bool library_known = std::any_of(functions_.begin(), functions_.end(),
                                   [&](const auto& f) { return f.first.first == lib; });
  if (!library_known) {
    throw RuntimeError(kErrFileNotFound, "File not found: " + std::string(library));
  }
  throw RuntimeError(kErrCantFindEntry, "Can't find DLL entry point " + std::string(entry_point) +
                                            " in " + std::string(library));
}

uint64_t DeclaredLibraries::generation() const {
  std::lock_guard lock(mutex_);
  return generation_;
}

void SetNativeLastError(uint32_t code) { t_native_last_error = code; }
uint32_t NativeLastError() { return t_native_last_error; }
uint32_t LastDllError() { return t_recorded_last_error; }

DeclaredFunction::DeclaredFunction(std::string library, std::string entry_point)
    : library_(std::move(library)), entry_point_(std::move(entry_point)) {}

int32_t DeclaredFunction::operator()(std::initializer_list<DeclaredArg> args) {
  auto& libraries = DeclaredLibraries::Instance();
  if (!bound_ || bound_generation_ != libraries.generation()) {
    // When Find throws, the old binding and generation stay, so the next call looks again.
    bound_ = libraries.Find(library_, entry_point_);
    bound_generation_ = libraries.generation();
  }
  // The ANSI copies live in this frame and go with it, also when the call throws.
  std::vector<std::string> copies;
  // Reserved in full so the strings never move: a short string keeps its characters inside the
  // object, and a reallocation would leave earlier text pointers dangling.
  copies.reserve(args.size());
  std::vector<NativeArg> native;
  native.reserve(args.size());
  for (const auto& a : args) {
    NativeArg n;
    switch (a.kind) {
      case DeclaredArg::Kind::Int32:
        n.value = a.value;
        break;
      case DeclaredArg::Kind::Text:
        n.kind = NativeArg::Kind::Text;
        copies.push_back(ToAnsi(a.text));
        n.text = copies.back().c_str();
        break;
      case DeclaredArg::Kind::NullPointer:
        // The text pointer stays null, which differs from passing an empty string.
        n.kind = NativeArg::Kind::Text;
        break;
      case DeclaredArg::Kind::ByRef:
        n.kind = NativeArg::Kind::Buffer;
        n.buffer = a.buffer;
        break;
    }
    native.push_back(n);
  }
  // Cleared first, so a function that sets no error records 0 and not an earlier call's code.
  SetNativeLastError(0);
  int32_t result = bound_(native);
  t_recorded_last_error = NativeLastError();
  return result;
}

}  // namespace olmervane::platform
