#include "app/shell/regex_matcher.h"

#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <utility>

#include "app/shell/text.h"

namespace {

class Variant {
 public:
  Variant() { VariantInit(&value_); }
  ~Variant() { VariantClear(&value_); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  VARIANT* get() { return &value_; }
  const VARIANT& operator*() const { return value_; }

 private:
  VARIANT value_;
};

class Bstr {
 public:
  explicit Bstr(const std::wstring& text) : value_(SysAllocStringLen(text.data(), static_cast<UINT>(text.size()))) {}
  ~Bstr() { SysFreeString(value_); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  BSTR get() const { return value_; }

 private:
  BSTR value_;
};

VARIANT BstrArgument(const Bstr& text) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BSTR;
  argument.bstrVal = text.get();  // borrowed: never cleared here
  return argument;
}

VARIANT BoolArgument(bool value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_BOOL;
  argument.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return argument;
}

VARIANT LongArgument(long value) {
  VARIANT argument;
  VariantInit(&argument);
  argument.vt = VT_I4;
  argument.lVal = value;
  return argument;
}

// Calls a member by name; the arguments are given in their natural order.
bool Invoke(IDispatch* object, const wchar_t* name, WORD kind, std::initializer_list<VARIANT> arguments,
            VARIANT* result) {
  if (!object) return false;
  DISPID member = 0;
  LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
  if (FAILED(object->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &member))) return false;
  VARIANT reversed[4];
  const std::size_t count = arguments.size() < 4 ? arguments.size() : 4;
  for (std::size_t i = 0; i < count; ++i) reversed[count - 1 - i] = *(arguments.begin() + i);
  DISPID putName = DISPID_PROPERTYPUT;
  DISPPARAMS parameters{reversed, nullptr, static_cast<UINT>(count), 0};
  if (kind == DISPATCH_PROPERTYPUT) {
    parameters.rgdispidNamedArgs = &putName;
    parameters.cNamedArgs = 1;
  }
  return SUCCEEDED(object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, kind, &parameters, result, nullptr, nullptr));
}

bool PutProperty(IDispatch* object, const wchar_t* name, VARIANT value) {
  return Invoke(object, name, DISPATCH_PROPERTYPUT, {value}, nullptr);
}

bool GetProperty(IDispatch* object, const wchar_t* name, Variant& result) {
  return Invoke(object, name, DISPATCH_PROPERTYGET, {}, result.get());
}

std::wstring VariantText(const Variant& value) {
  if ((*value).vt != VT_BSTR || !(*value).bstrVal) return {};
  return std::wstring((*value).bstrVal, SysStringLen((*value).bstrVal));
}

long VariantLong(Variant& value) {
  if (FAILED(VariantChangeType(value.get(), value.get(), 0, VT_I4))) return 0;
  return (*value).lVal;
}

// A reference of its own to the object a variant holds.
Microsoft::WRL::ComPtr<IDispatch> TakeDispatch(Variant& value) {
  if ((*value).vt != VT_DISPATCH) return nullptr;
  return (*value).pdispVal;
}

int CountOf(IDispatch* collection) {
  Variant count;
  if (!GetProperty(collection, L"Count", count)) return 0;
  return static_cast<int>(VariantLong(count));
}

// Item index - 1 of a collection (both Matches and SubMatches).
bool ItemOf(IDispatch* collection, int n, Variant& item) {
  if (!collection || n < 1 || n > CountOf(collection)) return false;
  return Invoke(collection, L"Item", DISPATCH_METHOD | DISPATCH_PROPERTYGET, {LongArgument(n - 1)}, item.get());
}

}  // namespace

RegexMatcher::RegexMatcher() : comOwed_(SUCCEEDED(CoInitialize(nullptr))) {}

RegexMatcher::~RegexMatcher() {
  matches_.Reset();
  regex_.Reset();
  if (comOwed_) CoUninitialize();
}

RegexMatcher::RegexMatcher(RegexMatcher&& other) noexcept
    : regex_(std::move(other.regex_)),
      matches_(std::move(other.matches_)),
      subject_(std::move(other.subject_)),
      pattern_(std::move(other.pattern_)),
      comOwed_(std::exchange(other.comOwed_, false)) {}

RegexMatcher& RegexMatcher::operator=(RegexMatcher&& other) noexcept {
  if (this != &other) {
    matches_.Reset();
    regex_.Reset();
    // The other matcher's initialisation keeps COM alive on this thread.
    if (comOwed_) CoUninitialize();
    regex_ = std::move(other.regex_);
    matches_ = std::move(other.matches_);
    subject_ = std::move(other.subject_);
    pattern_ = std::move(other.pattern_);
    comOwed_ = std::exchange(other.comOwed_, false);
  }
  return *this;
}

bool RegexMatcher::Execute(std::string_view pattern, std::string_view subject, bool caseSensitive, bool multiLine,
                           bool global, bool quoteMarker) {
  matches_.Reset();
  regex_.Reset();
  pattern_ = quoteMarker ? ReplaceQuoteMarker(pattern) : std::string(pattern);
  subject_ = ToWide(subject);

  CLSID classId;
  if (FAILED(CLSIDFromProgID(L"VBScript.RegExp", &classId))) return false;
  if (FAILED(CoCreateInstance(classId, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(regex_.ReleaseAndGetAddressOf())))) {
    return false;
  }
  if (!PutProperty(regex_.Get(), L"IgnoreCase", BoolArgument(!caseSensitive)) ||
      !PutProperty(regex_.Get(), L"Multiline", BoolArgument(multiLine)) ||
      !PutProperty(regex_.Get(), L"Global", BoolArgument(global))) {
    return false;
  }
  const Bstr patternText(ToWide(pattern_));
  if (!PutProperty(regex_.Get(), L"Pattern", BstrArgument(patternText))) return false;
  const Bstr subjectText(subject_);
  Variant result;
  if (!Invoke(regex_.Get(), L"Execute", DISPATCH_METHOD, {BstrArgument(subjectText)}, result.get())) return false;
  matches_ = TakeDispatch(result);
  return static_cast<bool>(matches_);
}

std::string RegexMatcher::Replace(std::string_view replacement) {
  if (!regex_) return {};
  const Bstr subjectText(subject_);
  const Bstr replacementText(ToWide(replacement));
  Variant result;
  if (!Invoke(regex_.Get(), L"Replace", DISPATCH_METHOD, {BstrArgument(subjectText), BstrArgument(replacementText)},
              result.get())) {
    return {};
  }
  return FromWide(VariantText(result));
}

int RegexMatcher::GetMatchCount() { return CountOf(matches_.Get()); }

RegexMatcher::DispatchRef RegexMatcher::MatchItem(int n) {
  Variant item;
  if (!ItemOf(matches_.Get(), n, item)) return {};
  return TakeDispatch(item);
}

int RegexMatcher::BytePosition(std::size_t firstIndex) const {
  if (firstIndex > subject_.size()) firstIndex = subject_.size();
  return static_cast<int>(FromWide(std::wstring_view(subject_).substr(0, firstIndex)).size());
}

std::string RegexMatcher::GetMatch(int n, int* position) {
  if (position) *position = 0;
  DispatchRef match = MatchItem(n);
  if (!match) return {};
  Variant value;
  GetProperty(match.Get(), L"Value", value);
  if (position) {
    Variant firstIndex;
    if (GetProperty(match.Get(), L"FirstIndex", firstIndex)) {
      const long index = VariantLong(firstIndex);
      *position = BytePosition(index > 0 ? static_cast<std::size_t>(index) : 0);
    }
  }
  return FromWide(VariantText(value));
}

std::string RegexMatcher::GetSubMatch(int n, int j, int* position) {
  if (position) *position = 0;
  DispatchRef match = MatchItem(n);
  if (!match) return {};
  Variant subMatches;
  if (!GetProperty(match.Get(), L"SubMatches", subMatches)) return {};
  const DispatchRef collection = TakeDispatch(subMatches);
  Variant item;
  if (!ItemOf(collection.Get(), j, item)) return {};
  const std::wstring text = VariantText(item);
  if (position) {
    Variant value;
    Variant firstIndex;
    GetProperty(match.Get(), L"Value", value);
    if (GetProperty(match.Get(), L"FirstIndex", firstIndex)) {
      const long index = VariantLong(firstIndex);
      const std::size_t start = index > 0 ? static_cast<std::size_t>(index) : 0;
      std::size_t offset = VariantText(value).find(text);
      // A group inside a look-ahead may lie beyond its match.
      if (offset == std::wstring::npos) {
        const std::size_t found = subject_.find(text, start);
        offset = found == std::wstring::npos ? 0 : found - start;
      }
      *position = BytePosition(start + offset);
    }
  }
  return FromWide(text);
}

int RegexMatcher::GetSubMatchCount() {
  DispatchRef match = MatchItem(1);
  if (!match) return 0;
  Variant subMatches;
  if (!GetProperty(match.Get(), L"SubMatches", subMatches)) return 0;
  const DispatchRef collection = TakeDispatch(subMatches);
  return CountOf(collection.Get());
}
