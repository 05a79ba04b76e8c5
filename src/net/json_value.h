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

// The place of the first member of each name of an object, for objects too large to search
// one by one: open addressing over the member vector, so that indexing a name allocates
// nothing of its own. Small objects are searched in order.
class JsonMemberIndex {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Indexes the members there are; the vector may grow afterwards through Add.
  explicit JsonMemberIndex(const std::vector<JsonMember>& members);

  // The place of the first indexed member of the name; kNone when there is none.
  std::size_t Find(std::wstring_view name) const;
  // Indexes the member at the place (past every place indexed so far), whose name Find did
  // not find.
  void Add(std::size_t place);

 private:
  struct Slot {
    uint32_t place = 0;  // the member's place + 1; 0 is empty
    uint32_t hash = 0;
  };
  static uint32_t Hash(std::wstring_view name);
  std::size_t FindHashed(std::wstring_view name, uint32_t hash) const;
  void Insert(std::size_t place, uint32_t hash);
  // Leaves searching in order: every covered place goes into the slots.
  void IndexCovered();

  const std::vector<JsonMember>& members_;
  std::size_t covered_ = 0;  // the places below this are indexed
  std::size_t count_ = 0;    // names in the slots
  std::vector<Slot> slots_;  // empty while the object is small enough to search in order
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
