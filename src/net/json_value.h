#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A JSON value as the document keeps it: texts in UTF-16, as a script engine holds them, so
// that escapes the code page cannot show survive a round trip. Objects keep their members
// in the order they were first set; setting a name again replaces its value in place.

struct JsonMember;

struct JsonValue {
  enum class Kind : uint8_t { Null, Boolean, Number, Text, Array, Object };

  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0;
  std::wstring text;
  std::vector<JsonValue> items;     // Array
  std::vector<JsonMember> members;  // Object

  static JsonValue MakeObject();
  static JsonValue MakeArray();
  static JsonValue MakeText(std::wstring text);
  static JsonValue MakeNumber(double number);

  bool IsNull() const { return kind == Kind::Null; }
  const JsonValue* FindMember(std::wstring_view name) const;
  JsonValue* FindMember(std::wstring_view name);
  // Sets or replaces the member.
  void SetMember(std::wstring_view name, JsonValue value);
  bool EraseMember(std::wstring_view name);
};

struct JsonMember {
  std::wstring name;
  JsonValue value;
};

// Nesting deeper than this is refused by the parser, so that no input can exhaust the stack.
inline constexpr int kJsonMaxDepth = 256;

// Strict JSON (RFC 8259): one value with optional white space around it; nothing when the
// text is anything else.
std::optional<JsonValue> ParseJson(std::wstring_view text);

// JSON.stringify of the value, compact; numbers that are not finite are written as null.
std::wstring StringifyJson(const JsonValue& value);

// The value's text as the script engine would print it: a text as it is, numbers in their
// shortest form (1e21, 0.000001, 1.5e-7), true or false, arrays as their items' texts
// joined by "," (null items empty), objects as [object Object], null as empty.
std::wstring JsonValueText(const JsonValue& value);

// A number as the script engine prints it (Number.prototype.toString).
std::string JsNumberText(double number);

// The double nearest to a decimal number text (the whole text: no spaces, no hexadecimal);
// nothing for any other text and for one beyond the range of a double.
std::optional<double> ReadDecimalNumber(std::string_view text);
