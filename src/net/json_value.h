#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// JSON values as a document keeps them: texts in UTF-16, as a script engine holds them, so
// that escapes the code page cannot show survive a round trip. Objects keep their members in
// the order they were first set; setting a name again replaces its value in place.
//
// Every value of a document is a small node in one store, and the store holds all texts and
// names in one buffer and the items of each array and the members of each object as one
// contiguous run; so a parse makes a handful of allocations, whatever the size of its text,
// and touches little memory. A value is named by its place in the store.

using JsonRef = uint32_t;

enum class JsonKind : uint8_t { Null, Boolean, Number, Text, Array, Object };

struct JsonRun {
  uint32_t size;      // units of a text; items or members
  uint32_t capacity;  // room of the run
};

struct JsonNode {
  JsonKind kind = JsonKind::Null;
  bool boolean = false;
  uint32_t first = 0;  // where a text's units or an array's or object's run begins
  union {
    double number = 0;
    JsonRun run;
  };
};

struct JsonMemberSlot {
  uint32_t nameFirst = 0;
  uint32_t nameSize = 0;
  JsonRef value = 0;
};

class JsonStore {
 public:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // A store holding only a null root.
  JsonStore();

  // What a path that leads nowhere resolves to.
  static constexpr JsonRef kMissing = static_cast<JsonRef>(-1);

  JsonRef root = 0;

  const JsonNode& Node(JsonRef ref) const { return nodes_[ref]; }
  JsonKind Kind(JsonRef ref) const { return nodes_[ref].kind; }
  std::wstring_view Text(JsonRef ref) const;
  std::size_t Size(JsonRef ref) const;  // items of an array, members of an object
  JsonRef Item(JsonRef array, std::size_t index) const { return items_[nodes_[array].first + index]; }
  std::wstring_view MemberName(JsonRef object, std::size_t place) const;
  JsonRef MemberValue(JsonRef object, std::size_t place) const {
    return members_[nodes_[object].first + place].value;
  }
  // The place of the first member of the name; kNone when there is none.
  std::size_t FindMember(JsonRef object, std::wstring_view name) const;

  JsonRef AddNull() { return AddNode(JsonNode{}); }
  JsonRef AddBoolean(bool value);
  JsonRef AddNumber(double number);
  JsonRef AddText(std::wstring_view text);
  JsonRef AddObject();
  JsonRef AddArray();

  // Sets or replaces the member.
  void SetMember(JsonRef object, std::wstring_view name, JsonRef value);
  bool EraseMember(JsonRef object, std::wstring_view name);
  void SetItem(JsonRef array, std::size_t index, JsonRef value) { items_[nodes_[array].first + index] = value; }
  void AppendItem(JsonRef array, JsonRef value);
  // Grows the array to the size with nulls.
  void GrowArray(JsonRef array, std::size_t size);
  void EraseItem(JsonRef array, std::size_t index);
  // Merges the source (a value of another store) into the target as the script library's
  // extend does: object members replaced or merged, array items appended.
  void Extend(JsonRef target, const JsonStore& from, JsonRef source);

  // A copy of a value of another store.
  JsonRef CopyFrom(const JsonStore& other, JsonRef ref);

  // Only the null root is left; the room stays.
  void Empty();
  // The memory the store has taken, used or not.
  std::size_t RoomBytes() const;

  // Strict JSON (RFC 8259): one value with optional white space around it, added to the
  // store; nothing (and the store as it was) when the text is anything else. A narrow text
  // must be ASCII: each byte is taken as a unit.
  std::optional<JsonRef> Parse(std::wstring_view text);
  std::optional<JsonRef> Parse(std::string_view asciiText);

  // Values replaced or removed leave their content behind; once the store has doubled since
  // it was last copied, the root's tree is copied anew (so copying costs a constant share of
  // what was added). Places taken before this are no longer valid.
  void CollectGarbage();

 private:
  template <typename Char>
  friend class JsonParser;
  friend class JsonMemberIndex;

  JsonRef AddNode(const JsonNode& node);
  uint32_t AddUnits(std::wstring_view units);
  // Makes room in the run of the array or object for more places, moving it to the end when
  // it has none.
  template <typename Slot>
  void Reserve(std::vector<Slot>& runs, JsonRef ref, std::size_t more);
  std::size_t HeldBytes() const;

  std::vector<JsonNode> nodes_;
  std::vector<wchar_t> units_;
  std::vector<JsonMemberSlot> members_;
  std::vector<JsonRef> items_;
  std::size_t collectedBytes_ = 0;  // held after the last copy
};

// The place of the first member of each name of an object, for objects too large to search
// one by one: open addressing over the member slots, so that indexing a name allocates
// nothing of its own. Small objects are searched in order.
class JsonMemberIndex {
 public:
  static constexpr std::size_t kNone = JsonStore::kNone;

  // Indexes the store's member slots from first to first + size; slots may be added after
  // them through Add.
  JsonMemberIndex(const JsonStore& store, std::size_t first, std::size_t size);

  // The place (from first) of the first indexed member of the name; kNone when there is none.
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
  std::wstring_view Name(std::size_t place) const;
  std::size_t FindHashed(std::wstring_view name, uint32_t hash) const;
  void Insert(std::size_t place, uint32_t hash);
  // Leaves searching in order: every covered place goes into the slots.
  void IndexCovered();

  const JsonStore& store_;
  std::size_t first_ = 0;
  std::size_t covered_ = 0;  // the places below this are indexed
  std::size_t count_ = 0;    // names in the slots
  std::vector<Slot> slots_;  // empty while the object is small enough to search in order
};

// A store for a value on its way into another: parsed into, then merged or copied from. One
// is kept for the next time (a fresh one while that is in use), as fresh memory costs more
// to touch than a parse costs; it is emptied when given back.
class JsonScratchStore {
 public:
  JsonScratchStore();
  ~JsonScratchStore();
  JsonScratchStore(const JsonScratchStore&) = delete;
  JsonScratchStore& operator=(const JsonScratchStore&) = delete;

  JsonStore& operator*() { return *store_; }
  JsonStore* operator->() { return store_; }

 private:
  JsonStore own_;
  JsonStore* store_;
};

// Nesting deeper than this is refused by the parser, so that no input can exhaust the stack.
inline constexpr int kJsonMaxDepth = 256;

// JSON.stringify of the value, compact; numbers that are not finite are written as null.
std::wstring StringifyJson(const JsonStore& store, JsonRef value);

// The value's text as the script engine would print it: a text as it is, numbers in their
// shortest form (1e21, 0.000001, 1.5e-7), true or false, arrays as their items' texts
// joined by "," (null items empty), objects as [object Object], null as empty.
std::wstring JsonValueText(const JsonStore& store, JsonRef value);

// A number as the script engine prints it (Number.prototype.toString).
std::string JsNumberText(double number);

// The double nearest to a decimal number text (the whole text: no spaces, no hexadecimal);
// nothing for any other text and for one beyond the range of a double.
std::optional<double> ReadDecimalNumber(std::string_view text);
