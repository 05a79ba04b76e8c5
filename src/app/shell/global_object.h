#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

// Exit code of a process stopped for using a long-lived object outside its lifetime.
inline constexpr unsigned kExitGlobalObjectMisuse = 70;

// Reports "<name> used before its creation" (or "after its destruction") to the debugger
// output and to standard error, then ends the process at once with kExitGlobalObjectMisuse:
// nothing else runs, as the program's state can no longer be trusted.
[[noreturn]] void StopOnGlobalObjectMisuse(std::string_view name, bool destroyed);

// The name of a type as the compiler spells it, without generating any code at run time.
template <class T>
constexpr std::string_view TypeNameOf() {
  constexpr std::string_view whole = __PRETTY_FUNCTION__;
  constexpr std::string_view marker = "T = ";
  constexpr std::size_t start = whole.find(marker) + marker.size();
  constexpr std::size_t end = whole.find_first_of(";]", start);
  return whole.substr(start, end - start);
}

// A long-lived object of the program. Every one is created in one pass before anything
// else runs and destroyed in one pass on the orderly exit, in the order of the one list
// that names them all (app/startup/global_objects.cpp).
class GlobalObjectSlot {
 public:
  virtual void Create() = 0;
  virtual void Destroy() = 0;

 protected:
  ~GlobalObjectSlot() = default;
};

// Reaching the object while it does not exist stops the process in every build, naming
// the object (its given name, or its type). The object lives on the heap: held in place, the
// windows' zeros would sit in the image's initialised data, since the slot has a vtable.
template <class T>
class GlobalObject final : public GlobalObjectSlot {
 public:
  constexpr GlobalObject() = default;
  constexpr explicit GlobalObject(std::string_view name) : name_(name) {}
  GlobalObject(const GlobalObject&) = delete;
  GlobalObject& operator=(const GlobalObject&) = delete;

  void Create() override { object_ = std::make_unique<T>(); }
  void Destroy() override {
    if (object_) destroyed_ = true;
    object_.reset();
  }
  bool Exists() const { return object_ != nullptr; }

  T& operator*() {
    if (!object_) StopOnGlobalObjectMisuse(name_.empty() ? TypeNameOf<T>() : name_, destroyed_);
    return *object_;
  }
  T* operator->() { return &**this; }

 private:
  std::unique_ptr<T> object_;
  std::string_view name_;
  bool destroyed_ = false;  // once destroyed, a later use is "after its destruction"
};
