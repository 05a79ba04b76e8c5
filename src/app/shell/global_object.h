#pragma once

#include <cassert>
#include <optional>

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

template <class T>
class GlobalObject final : public GlobalObjectSlot {
 public:
  GlobalObject() = default;
  GlobalObject(const GlobalObject&) = delete;
  GlobalObject& operator=(const GlobalObject&) = delete;

  void Create() override { object_.emplace(); }
  void Destroy() override { object_.reset(); }
  bool Exists() const { return object_.has_value(); }

  T& operator*() {
    assert(object_);
    return *object_;
  }
  T* operator->() { return &**this; }

 private:
  std::optional<T> object_;
};
