#pragma once

#include <windows.h>
#include <oaidl.h>

#include <initializer_list>
#include <string>

// Late-bound calls on a system automation object, for the HTTP request object.

// COM for the calling thread (single-threaded apartment); true when ComUninitialize is owed.
bool ComInitialize();
void ComUninitialize();

// One VARIANT, cleared with the object.
class VariantValue {
 public:
  VariantValue() { VariantInit(&value_); }
  ~VariantValue() { VariantClear(&value_); }
  VariantValue(const VariantValue&) = delete;
  VariantValue& operator=(const VariantValue&) = delete;
  VARIANT* Variant() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

// An argument of a call: the VARIANT it passes and the string it may own.
class DispatchArgument {
 public:
  DispatchArgument(const std::wstring& text);  // NOLINT: arguments convert implicitly
  DispatchArgument(const wchar_t* text) : DispatchArgument(std::wstring(text)) {}
  DispatchArgument(long number);
  DispatchArgument(bool flag);
  // Bytes as a SAFEARRAY of VT_UI1 (the body of a request).
  static DispatchArgument Bytes(const void* data, std::size_t size);
  ~DispatchArgument();
  DispatchArgument(const DispatchArgument&) = delete;
  DispatchArgument& operator=(const DispatchArgument&) = delete;
  DispatchArgument(DispatchArgument&& other) noexcept;
  const VARIANT& value() const { return value_; }

 private:
  DispatchArgument() { VariantInit(&value_); }
  VARIANT value_;
};

// Owns one reference to an automation object.
class DispatchObject {
 public:
  DispatchObject() = default;
  // Creates the object of the class name ("WinHttp.WinHttpRequest.5.1"); empty on failure.
  static DispatchObject Create(const wchar_t* programId);
  // Takes a new reference to the object.
  explicit DispatchObject(IDispatch* object);
  ~DispatchObject();
  DispatchObject(DispatchObject&& other) noexcept;
  DispatchObject& operator=(DispatchObject&& other) noexcept;
  DispatchObject(const DispatchObject&) = delete;
  DispatchObject& operator=(const DispatchObject&) = delete;
  explicit operator bool() const { return object_ != nullptr; }
  IDispatch* Object() const { return object_; }

  // The member called as a method (or read as a property); false when the object refuses.
  bool Call(const wchar_t* name, std::initializer_list<const DispatchArgument*> arguments = {},
            VARIANT* result = nullptr) const;
  bool Get(const wchar_t* name, VARIANT* result) const;
  bool Put(const wchar_t* name, std::initializer_list<const DispatchArgument*> arguments) const;

 private:
  bool Invoke(const wchar_t* name, WORD kind, std::initializer_list<const DispatchArgument*> arguments,
              VARIANT* result) const;
  IDispatch* object_ = nullptr;
};
