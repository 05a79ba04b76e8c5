#include "net/com_dispatch.h"

#include <objbase.h>
#include <oleauto.h>

#include <cstring>
#include <vector>

bool ComInitialize() {
  const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return result == S_OK || result == S_FALSE;
}

void ComUninitialize() { CoUninitialize(); }

DispatchArgument::DispatchArgument(const std::wstring& text) {
  VariantInit(&value_);
  value_.vt = VT_BSTR;
  value_.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

DispatchArgument::DispatchArgument(long number) {
  VariantInit(&value_);
  value_.vt = VT_I4;
  value_.lVal = number;
}

DispatchArgument::DispatchArgument(bool flag) {
  VariantInit(&value_);
  value_.vt = VT_BOOL;
  value_.boolVal = flag ? VARIANT_TRUE : VARIANT_FALSE;
}

DispatchArgument DispatchArgument::Bytes(const void* data, std::size_t size) {
  DispatchArgument argument;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  if (!array) return argument;
  void* target = nullptr;
  if (SUCCEEDED(SafeArrayAccessData(array, &target))) {
    if (size) std::memcpy(target, data, size);
    SafeArrayUnaccessData(array);
  }
  argument.value_.vt = VT_ARRAY | VT_UI1;
  argument.value_.parray = array;
  return argument;
}

DispatchArgument::~DispatchArgument() { VariantClear(&value_); }

DispatchArgument::DispatchArgument(DispatchArgument&& other) noexcept : value_(other.value_) {
  VariantInit(&other.value_);
}

DispatchObject DispatchObject::Create(const wchar_t* programId) {
  CLSID classId;
  if (FAILED(CLSIDFromProgID(programId, &classId))) return {};
  IDispatch* object = nullptr;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&object))))
    return {};
  DispatchObject owner;
  owner.object_ = object;
  return owner;
}

DispatchObject::DispatchObject(IDispatch* object) : object_(object) {
  if (object_) object_->AddRef();
}

DispatchObject::~DispatchObject() {
  if (object_) object_->Release();
}

DispatchObject::DispatchObject(DispatchObject&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }

DispatchObject& DispatchObject::operator=(DispatchObject&& other) noexcept {
  if (this != &other) {
    if (object_) object_->Release();
    object_ = other.object_;
    other.object_ = nullptr;
  }
  return *this;
}

bool DispatchObject::Invoke(const wchar_t* name, WORD kind, std::initializer_list<const DispatchArgument*> arguments,
                            VARIANT* result) const {
  if (!object_) return false;
  DISPID member = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(object_->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member))) return false;
  // Automation takes its arguments last first.
  std::vector<VARIANT> reversed;
  for (auto it = arguments.end(); it != arguments.begin();) reversed.push_back((*--it)->value());
  DISPID putName = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
  if (kind == DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &putName;
    parameters.cNamedArgs = 1;
  }
  return SUCCEEDED(object_->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr));
}

bool DispatchObject::Call(const wchar_t* name, std::initializer_list<const DispatchArgument*> arguments,
                          VARIANT* result) const {
  return Invoke(name, DISPATCH_METHOD, arguments, result);
}

bool DispatchObject::Get(const wchar_t* name, VARIANT* result) const {
  return Invoke(name, DISPATCH_PROPERTYGET, {}, result);
}

bool DispatchObject::Put(const wchar_t* name, std::initializer_list<const DispatchArgument*> arguments) const {
  return Invoke(name, DISPATCH_PROPERTYPUT, arguments, nullptr);
}
