#include "net/json_value.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

static_assert(sizeof(JsonNode) == 16 && sizeof(JsonMemberSlot) == 12, "the nodes stay compact");

JsonStore::JsonStore() { nodes_.emplace_back(); }

namespace {

// Room for more, growing geometrically, so that many small parses into a large store do
// not copy it each time.
template <typename Slot>
void ReserveMore(std::vector<Slot>& slots, std::size_t more) {
  const std::size_t need = slots.size() + more;
  if (need > slots.capacity()) slots.reserve(std::max(need, 2 * slots.capacity()));
}

}  // namespace

std::wstring_view JsonStore::Text(JsonRef ref) const {
  const JsonNode& node = nodes_[ref];
  if (node.kind != JsonKind::Text || node.run.size == 0) return {};
  return std::wstring_view(units_.data() + node.first, node.run.size);
}

std::size_t JsonStore::Size(JsonRef ref) const {
  const JsonNode& node = nodes_[ref];
  return node.kind == JsonKind::Array || node.kind == JsonKind::Object ? node.run.size : 0;
}

std::wstring_view JsonStore::MemberName(JsonRef object, std::size_t place) const {
  const JsonMemberSlot& member = members_[nodes_[object].first + place];
  return member.nameSize == 0 ? std::wstring_view() : std::wstring_view(units_.data() + member.nameFirst, member.nameSize);
}

std::size_t JsonStore::FindMember(JsonRef object, std::wstring_view name) const {
  const std::size_t size = Size(object);
  for (std::size_t place = 0; place < size; ++place)
    if (MemberName(object, place) == name) return place;
  return kNone;
}

JsonRef JsonStore::AddNode(const JsonNode& node) {
  nodes_.push_back(node);
  return static_cast<JsonRef>(nodes_.size() - 1);
}

uint32_t JsonStore::AddUnits(std::wstring_view units) {
  const std::size_t first = units_.size();
  units_.insert(units_.end(), units.begin(), units.end());
  return static_cast<uint32_t>(first);
}

JsonRef JsonStore::AddBoolean(bool value) {
  JsonNode node;
  node.kind = JsonKind::Boolean;
  node.boolean = value;
  return AddNode(node);
}

JsonRef JsonStore::AddNumber(double number) {
  JsonNode node;
  node.kind = JsonKind::Number;
  node.number = number;
  return AddNode(node);
}

JsonRef JsonStore::AddText(std::wstring_view text) {
  JsonNode node;
  node.kind = JsonKind::Text;
  node.first = AddUnits(text);
  node.run = {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(text.size())};
  return AddNode(node);
}

JsonRef JsonStore::AddObject() {
  JsonNode node;
  node.kind = JsonKind::Object;
  node.run = {0, 0};
  return AddNode(node);
}

JsonRef JsonStore::AddArray() {
  JsonNode node;
  node.kind = JsonKind::Array;
  node.run = {0, 0};
  return AddNode(node);
}

template <typename Slot>
void JsonStore::Reserve(std::vector<Slot>& runs, JsonRef ref, std::size_t more) {
  JsonNode& node = nodes_[ref];
  const std::size_t need = node.run.size + more;
  if (need <= node.run.capacity) return;
  if (node.first + node.run.capacity == runs.size()) {
    // The last run grows where it is.
    runs.resize(node.first + need);
    node.run.capacity = static_cast<uint32_t>(need);
    return;
  }
  const std::size_t capacity = std::max<std::size_t>({need, 2 * std::size_t{node.run.size}, 4});
  const std::size_t first = runs.size();
  runs.resize(first + capacity);
  std::copy(runs.begin() + node.first, runs.begin() + node.first + node.run.size, runs.begin() + first);
  node.first = static_cast<uint32_t>(first);
  node.run.capacity = static_cast<uint32_t>(capacity);
}

void JsonStore::SetMember(JsonRef object, std::wstring_view name, JsonRef value) {
  if (const std::size_t place = FindMember(object, name); place != kNone) {
    members_[nodes_[object].first + place].value = value;
    return;
  }
  Reserve(members_, object, 1);
  const uint32_t nameFirst = AddUnits(name);
  JsonNode& node = nodes_[object];
  members_[node.first + node.run.size++] = {nameFirst, static_cast<uint32_t>(name.size()), value};
}

bool JsonStore::EraseMember(JsonRef object, std::wstring_view name) {
  const std::size_t place = FindMember(object, name);
  if (place == kNone) return false;
  JsonNode& node = nodes_[object];
  const auto run = members_.begin() + node.first;
  std::copy(run + static_cast<std::ptrdiff_t>(place) + 1, run + node.run.size, run + static_cast<std::ptrdiff_t>(place));
  --node.run.size;
  return true;
}

void JsonStore::AppendItem(JsonRef array, JsonRef value) {
  Reserve(items_, array, 1);
  JsonNode& node = nodes_[array];
  items_[node.first + node.run.size++] = value;
}

void JsonStore::GrowArray(JsonRef array, std::size_t size) {
  if (size <= nodes_[array].run.size) return;
  Reserve(items_, array, size - nodes_[array].run.size);
  while (nodes_[array].run.size < size) {
    const JsonRef item = AddNull();
    JsonNode& node = nodes_[array];
    items_[node.first + node.run.size++] = item;
  }
}

void JsonStore::EraseItem(JsonRef array, std::size_t index) {
  JsonNode& node = nodes_[array];
  const auto run = items_.begin() + node.first;
  std::copy(run + static_cast<std::ptrdiff_t>(index) + 1, run + node.run.size, run + static_cast<std::ptrdiff_t>(index));
  --node.run.size;
}

void JsonStore::Extend(JsonRef target, const JsonStore& from, JsonRef source) {
  const JsonKind into = Kind(target), kind = from.Kind(source);
  const std::size_t count = from.Size(source);
  if (into == JsonKind::Array) {
    if (kind != JsonKind::Array) return;
    Reserve(items_, target, count);
    for (std::size_t i = 0; i < count; ++i) {
      const JsonRef item = CopyFrom(from, from.Item(source, i));
      JsonNode& node = nodes_[target];
      items_[node.first + node.run.size++] = item;
    }
    return;
  }
  if (into != JsonKind::Object || (kind != JsonKind::Object && kind != JsonKind::Array)) return;
  // With room for every member made first, the target's run stays where it is while the
  // merge below moves others; looked up by name, a large merge stays linear.
  Reserve(members_, target, count);
  const std::size_t first = nodes_[target].first;
  // Names are unique within an object, so a member found at the place the source has it is
  // the one; only a merge of another order needs the index.
  std::optional<JsonMemberIndex> places;
  auto find = [&](std::size_t hint, std::wstring_view name) {
    const std::size_t size = nodes_[target].run.size;
    if (hint < size && MemberName(target, hint) == name) return hint;
    if (!places) places.emplace(*this, first, size);
    return places->Find(name);
  };
  std::wstring indexName;
  for (std::size_t i = 0; i < count; ++i) {
    std::wstring_view name;
    JsonRef value = 0;
    if (kind == JsonKind::Object) {
      name = from.MemberName(source, i);
      value = from.MemberValue(source, i);
    } else {
      const std::string digits = std::to_string(i);
      indexName.assign(digits.begin(), digits.end());
      name = indexName;
      value = from.Item(source, i);
    }
    const std::size_t found = find(i, name);
    if (found == JsonMemberIndex::kNone) {
      const uint32_t nameFirst = AddUnits(name);
      const JsonRef copy = CopyFrom(from, value);
      const std::size_t place = nodes_[target].run.size++;
      members_[first + place] = {nameFirst, static_cast<uint32_t>(name.size()), copy};
      if (places) places->Add(place);
      continue;
    }
    const JsonRef existing = members_[first + found].value;
    const JsonKind was = Kind(existing), becomes = from.Kind(value);
    if (was == JsonKind::Object || was == JsonKind::Array) {
      Extend(existing, from, value);
    } else if (becomes == JsonKind::Null || becomes == JsonKind::Boolean || becomes == JsonKind::Number) {
      // A node belongs to one place only, so a value that needs no room is replaced where it is.
      nodes_[existing] = from.nodes_[value];
    } else {
      const JsonRef copy = CopyFrom(from, value);
      members_[first + found].value = copy;
    }
  }
}

JsonRef JsonStore::CopyFrom(const JsonStore& other, JsonRef ref) {
  const JsonNode node = other.nodes_[ref];
  switch (node.kind) {
    case JsonKind::Null:
    case JsonKind::Boolean:
    case JsonKind::Number: return AddNode(node);
    case JsonKind::Text: return AddText(other.Text(ref));
    case JsonKind::Array: {
      const JsonRef array = AddArray();
      Reserve(items_, array, node.run.size);
      for (std::size_t i = 0; i < node.run.size; ++i) {
        const JsonRef item = CopyFrom(other, other.Item(ref, i));
        items_[nodes_[array].first + nodes_[array].run.size++] = item;
      }
      return array;
    }
    case JsonKind::Object: {
      const JsonRef object = AddObject();
      Reserve(members_, object, node.run.size);
      for (std::size_t i = 0; i < node.run.size; ++i) {
        const std::wstring_view name = other.MemberName(ref, i);
        const uint32_t nameFirst = AddUnits(name);
        const JsonRef value = CopyFrom(other, other.MemberValue(ref, i));
        members_[nodes_[object].first + nodes_[object].run.size++] = {nameFirst, static_cast<uint32_t>(name.size()), value};
      }
      return object;
    }
  }
  return AddNull();
}

void JsonStore::Empty() {
  nodes_.assign(1, JsonNode{});
  units_.clear();
  members_.clear();
  items_.clear();
  root = 0;
  collectedBytes_ = 0;
}

std::size_t JsonStore::RoomBytes() const {
  return nodes_.capacity() * sizeof(JsonNode) + units_.capacity() * sizeof(wchar_t) +
         members_.capacity() * sizeof(JsonMemberSlot) + items_.capacity() * sizeof(JsonRef);
}

std::size_t JsonStore::HeldBytes() const {
  return nodes_.size() * sizeof(JsonNode) + units_.size() * sizeof(wchar_t) +
         members_.size() * sizeof(JsonMemberSlot) + items_.size() * sizeof(JsonRef);
}

void JsonStore::CollectGarbage() {
  if (HeldBytes() <= 2 * collectedBytes_ + (64 << 10)) return;
  JsonStore fresh;
  fresh.nodes_.clear();
  fresh.root = fresh.CopyFrom(*this, root);
  fresh.collectedBytes_ = fresh.HeldBytes();
  *this = std::move(fresh);
}

namespace {

// An object of up to this many members is searched in order: cheaper than hashing.
constexpr std::size_t kSearchedInOrder = 8;

}  // namespace

JsonMemberIndex::JsonMemberIndex(const JsonStore& store, std::size_t first, std::size_t size)
    : store_(store), first_(first), covered_(size) {
  if (covered_ > kSearchedInOrder) IndexCovered();
}

std::wstring_view JsonMemberIndex::Name(std::size_t place) const {
  const JsonMemberSlot& member = store_.members_[first_ + place];
  return member.nameSize == 0 ? std::wstring_view()
                              : std::wstring_view(store_.units_.data() + member.nameFirst, member.nameSize);
}

std::size_t JsonMemberIndex::Find(std::wstring_view name) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < covered_; ++i)
      if (Name(i) == name) return i;
    return kNone;
  }
  return FindHashed(name, Hash(name));
}

void JsonMemberIndex::Add(std::size_t place) {
  covered_ = place + 1;
  if (slots_.empty()) {
    if (covered_ > kSearchedInOrder) IndexCovered();
    return;
  }
  if ((count_ + 1) * 2 > slots_.size()) {
    std::vector<Slot> old(slots_.size() * 2);
    old.swap(slots_);
    count_ = 0;
    for (const Slot& slot : old)
      if (slot.place != 0) Insert(slot.place - 1, slot.hash);
  }
  Insert(place, Hash(Name(place)));
}

uint32_t JsonMemberIndex::Hash(std::wstring_view name) {
  uint32_t hash = 2166136261u;  // FNV-1a over the code units
  for (wchar_t unit : name) hash = (hash ^ static_cast<uint16_t>(unit)) * 16777619u;
  return hash;
}

std::size_t JsonMemberIndex::FindHashed(std::wstring_view name, uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.place == 0) return kNone;
    if (slot.hash == hash && Name(slot.place - 1) == name) return slot.place - 1;
  }
}

void JsonMemberIndex::Insert(std::size_t place, uint32_t hash) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].place != 0) i = (i + 1) & mask;
  slots_[i] = {static_cast<uint32_t>(place + 1), hash};
  ++count_;
}

void JsonMemberIndex::IndexCovered() {
  std::size_t size = 4 * kSearchedInOrder;
  while (size < 2 * covered_ + 2) size *= 2;
  slots_.assign(size, Slot{});
  count_ = 0;
  for (std::size_t i = 0; i < covered_; ++i) {
    const std::wstring_view name = Name(i);
    const uint32_t hash = Hash(name);
    if (FindHashed(name, hash) == kNone) Insert(i, hash);
  }
}

namespace {

// What is kept for the next time is given up past this size.
constexpr std::size_t kKeptBytes = 16 << 20;

// One thing kept for the next user: taken by one at a time, a fresh one for any other.
template <typename Kept>
class Keeper {
 public:
  Kept* Take() { return busy_.test_and_set(std::memory_order_acquire) ? nullptr : &kept_; }
  void Give(Kept* kept) {
    if (kept != &kept_) return;
    if (kept_.RoomBytes() > kKeptBytes) kept_ = Kept();
    busy_.clear(std::memory_order_release);
  }

 private:
  Kept kept_;
  std::atomic_flag busy_ = ATOMIC_FLAG_INIT;
};

// A name of a large object being parsed: its place on the stack of open members and the
// object's number, so that one table serves every object of a parse.
struct OpenName {
  uint32_t place = 0;  // + 1; 0 is empty
  uint32_t object = 0;
};

// What a parse works with besides its store.
struct ParseScratch {
  std::vector<JsonMemberSlot> openMembers;
  std::vector<JsonRef> openItems;
  std::vector<OpenName> names;

  std::size_t RoomBytes() const {
    return openMembers.capacity() * sizeof(JsonMemberSlot) + openItems.capacity() * sizeof(JsonRef) +
           names.capacity() * sizeof(OpenName);
  }
};

Keeper<ParseScratch>& KeptParseScratch() {
  static Keeper<ParseScratch> keeper;
  return keeper;
}

Keeper<JsonStore>& KeptStore() {
  static Keeper<JsonStore> keeper;
  return keeper;
}

}  // namespace

JsonScratchStore::JsonScratchStore() : store_(KeptStore().Take()) {
  if (!store_) store_ = &own_;
}

JsonScratchStore::~JsonScratchStore() {
  store_->Empty();
  KeptStore().Give(store_);
}

// Parses into the store: the members and items of the objects and arrays still open wait on
// stacks of their own and go into the store as one run when their object or array closes.
template <typename Char>
class JsonParser {
 public:
  JsonParser(JsonStore& store, std::basic_string_view<Char> text)
      : store_(store), text_(text), scratch_(KeptParseScratch().Take()) {
    if (!scratch_) scratch_ = &own_;
    scratch_->openMembers.clear();
    scratch_->openItems.clear();
  }
  ~JsonParser() { KeptParseScratch().Give(scratch_); }
  JsonParser(const JsonParser&) = delete;
  JsonParser& operator=(const JsonParser&) = delete;

  std::optional<JsonRef> ParseDocument() {
    const std::size_t nodes = store_.nodes_.size(), units = store_.units_.size(), members = store_.members_.size(),
                      items = store_.items_.size();
    ReserveForText();
    JsonRef value = 0;
    SkipWhiteSpace();
    if (ParseValue(value, 0)) {
      SkipWhiteSpace();
      if (at_ == text_.size()) return value;
    }
    store_.nodes_.resize(nodes);
    store_.units_.resize(units);
    store_.members_.resize(members);
    store_.items_.resize(items);
    return std::nullopt;
  }

 private:
  // Room for the most the text can hold, counted from its marks (each value but the first
  // follows a comma or opens a container's run), so that nothing grows while parsing;
  // what is reserved but never used is never touched.
  void ReserveForText() {
    std::size_t commas = 0, colons = 0, openings = 0;
    for (Char c : text_) {
      commas += c == ',';
      colons += c == ':';
      openings += c == '[' || c == '{';
    }
    ReserveMore(store_.nodes_, commas + openings + 1);
    ReserveMore(store_.units_, text_.size());
    ReserveMore(store_.members_, colons);
    ReserveMore(store_.items_, commas + openings);
    scratch_->openMembers.reserve(colons);
    scratch_->openItems.reserve(commas + openings);
    std::size_t names = 0;
    if (colons > kSearchedInOrder) {
      names = 4 * kSearchedInOrder;
      while (names < 2 * colons + 2) names *= 2;
    }
    scratch_->names.assign(names, ::OpenName{});
  }

  static uint32_t NameHash(std::wstring_view name, uint32_t object) {
    uint32_t hash = 2166136261u ^ (object * 2654435769u);  // FNV-1a over the code units
    for (wchar_t unit : name) hash = (hash ^ static_cast<uint16_t>(unit)) * 16777619u;
    return hash;
  }

  std::wstring_view NameAt(std::size_t place) const {
    const JsonMemberSlot& member = scratch_->openMembers[place];
    return member.nameSize == 0 ? std::wstring_view() : std::wstring_view(store_.units_.data() + member.nameFirst, member.nameSize);
  }

  void IndexName(std::size_t place, uint32_t object) {
    std::vector<::OpenName>& names = scratch_->names;
    const std::size_t mask = names.size() - 1;
    std::size_t i = NameHash(NameAt(place), object) & mask;
    while (names[i].place != 0) i = (i + 1) & mask;
    names[i] = {static_cast<uint32_t>(place + 1), object};
  }

  // The place (from base) of the member of the name among those open from base; kNone when
  // there is none.
  std::size_t FindName(std::wstring_view name, std::size_t base, uint32_t object, bool indexed) const {
    const std::size_t top = scratch_->openMembers.size();
    if (!indexed) {
      for (std::size_t place = base; place < top; ++place)
        if (NameAt(place) == name) return place - base;
      return JsonStore::kNone;
    }
    const std::vector<::OpenName>& names = scratch_->names;
    const std::size_t mask = names.size() - 1;
    for (std::size_t i = NameHash(name, object) & mask; names[i].place != 0; i = (i + 1) & mask)
      if (names[i].object == object && NameAt(names[i].place - 1) == name) return names[i].place - 1 - base;
    return JsonStore::kNone;
  }

  bool AtEnd() const { return at_ >= text_.size(); }
  Char Peek() const { return AtEnd() ? Char{} : text_[at_]; }

  void SkipWhiteSpace() {
    while (!AtEnd() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
  }

  bool Literal(std::string_view word) {
    if (text_.size() - at_ < word.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i)
      if (text_[at_ + i] != static_cast<Char>(word[i])) return false;
    at_ += word.size();
    return true;
  }

  bool ParseValue(JsonRef& value, int depth) {
    switch (Peek()) {
      case '{': return depth < kJsonMaxDepth && ParseObject(value, depth + 1);
      case '[': return depth < kJsonMaxDepth && ParseArray(value, depth + 1);
      case '"': {
        JsonNode node;
        node.kind = JsonKind::Text;
        node.first = static_cast<uint32_t>(store_.units_.size());
        if (!ParseString()) return false;
        const auto size = static_cast<uint32_t>(store_.units_.size() - node.first);
        node.run = {size, size};
        value = store_.AddNode(node);
        return true;
      }
      case 't':
        value = store_.AddBoolean(true);
        return Literal("true");
      case 'f':
        value = store_.AddBoolean(false);
        return Literal("false");
      case 'n':
        value = store_.AddNull();
        return Literal("null");
      default: {
        double number = 0;
        if (!ParseNumber(number)) return false;
        value = store_.AddNumber(number);
        return true;
      }
    }
  }

  bool ParseObject(JsonRef& value, int depth) {
    value = store_.AddObject();
    ++at_;
    SkipWhiteSpace();
    if (Peek() == '}') {
      ++at_;
      return true;
    }
    // A repeated name keeps its first place and takes the later value, as a script object
    // does.
    std::vector<JsonMemberSlot>& open = scratch_->openMembers;
    const std::size_t base = open.size();
    const uint32_t object = ++objects_;
    bool indexed = false;
    for (;;) {
      SkipWhiteSpace();
      const auto nameFirst = static_cast<uint32_t>(store_.units_.size());
      if (Peek() != '"' || !ParseString()) return false;
      const auto nameSize = static_cast<uint32_t>(store_.units_.size() - nameFirst);
      SkipWhiteSpace();
      if (Peek() != ':') return false;
      ++at_;
      SkipWhiteSpace();
      const std::wstring_view name =
          nameSize == 0 ? std::wstring_view() : std::wstring_view(store_.units_.data() + nameFirst, nameSize);
      std::size_t place = FindName(name, base, object, indexed);
      if (place != JsonStore::kNone) {
        store_.units_.resize(nameFirst);
      } else {
        place = open.size() - base;
        open.push_back({nameFirst, nameSize, 0});
        if (indexed) {
          IndexName(base + place, object);
        } else if (place + 1 > kSearchedInOrder) {
          // Past the few searched in order, the names go into the table.
          indexed = true;
          for (std::size_t p = base; p < open.size(); ++p) IndexName(p, object);
        }
      }
      JsonRef member = 0;
      if (!ParseValue(member, depth)) return false;
      scratch_->openMembers[base + place].value = member;
      SkipWhiteSpace();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (Peek() != '}') return false;
      ++at_;
      Close(store_.members_, scratch_->openMembers, base, value);
      return true;
    }
  }

  bool ParseArray(JsonRef& value, int depth) {
    value = store_.AddArray();
    ++at_;
    SkipWhiteSpace();
    if (Peek() == ']') {
      ++at_;
      return true;
    }
    const std::size_t base = scratch_->openItems.size();
    for (;;) {
      SkipWhiteSpace();
      JsonRef item = 0;
      if (!ParseValue(item, depth)) return false;
      scratch_->openItems.push_back(item);
      SkipWhiteSpace();
      if (Peek() == ',') {
        ++at_;
        continue;
      }
      if (Peek() != ']') return false;
      ++at_;
      Close(store_.items_, scratch_->openItems, base, value);
      return true;
    }
  }

  // The open places from base become the run of the array or object.
  template <typename Slot>
  void Close(std::vector<Slot>& runs, std::vector<Slot>& open, std::size_t base, JsonRef container) {
    JsonNode& node = store_.nodes_[container];
    const auto count = static_cast<uint32_t>(open.size() - base);
    node.first = static_cast<uint32_t>(runs.size());
    node.run = {count, count};
    runs.insert(runs.end(), open.begin() + static_cast<std::ptrdiff_t>(base), open.end());
    open.resize(base);
  }

  static int HexDigit(Char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Appends the string's units to the store's.
  bool ParseString() {
    std::vector<wchar_t>& text = store_.units_;
    ++at_;
    for (;;) {
      if (AtEnd()) return false;
      const Char character = text_[at_++];
      if (character == '"') return true;
      if (static_cast<uint32_t>(character) < 0x20) return false;
      if (character != '\\') {
        // A run of plain characters goes in at once.
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != '"' && text_[end] != '\\' && static_cast<uint32_t>(text_[end]) >= 0x20)
          ++end;
        text.insert(text.end(), text_.data() + at_ - 1, text_.data() + end);
        at_ = end;
        continue;
      }
      if (AtEnd()) return false;
      switch (text_[at_++]) {
        case '"': text.push_back(L'"'); break;
        case '\\': text.push_back(L'\\'); break;
        case '/': text.push_back(L'/'); break;
        case 'b': text.push_back(L'\b'); break;
        case 'f': text.push_back(L'\f'); break;
        case 'n': text.push_back(L'\n'); break;
        case 'r': text.push_back(L'\r'); break;
        case 't': text.push_back(L'\t'); break;
        case 'u': {
          if (text_.size() - at_ < 4) return false;
          unsigned unit = 0;
          for (int k = 0; k < 4; ++k) {
            const int digit = HexDigit(text_[at_++]);
            if (digit < 0) return false;
            unit = unit << 4 | static_cast<unsigned>(digit);
          }
          text.push_back(static_cast<wchar_t>(unit));
          break;
        }
        default: return false;
      }
    }
  }

  static bool IsDigit(Char c) { return c >= '0' && c <= '9'; }

  bool ParseNumber(double& number) {
    const std::size_t start = at_;
    if (Peek() == '-') ++at_;
    if (Peek() == '0') {
      ++at_;
    } else if (IsDigit(Peek())) {
      while (IsDigit(Peek())) ++at_;
    } else {
      return false;
    }
    if (Peek() == '.') {
      ++at_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    if (Peek() == 'e' || Peek() == 'E') {
      ++at_;
      if (Peek() == '+' || Peek() == '-') ++at_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    // A whole number of up to 15 digits is exact in a double: no conversion needed.
    const bool negative = text_[start] == '-';
    const std::size_t digits = at_ - start - (negative ? 1 : 0);
    if (digits <= 15) {
      double whole = 0;
      std::size_t i = start + (negative ? 1 : 0);
      while (i < at_ && IsDigit(text_[i])) whole = whole * 10 + (text_[i++] - '0');
      if (i == at_) {
        number = negative ? -whole : whole;
        return true;
      }
    }
    std::string narrow;
    narrow.reserve(at_ - start);
    for (std::size_t i = start; i < at_; ++i) narrow += static_cast<char>(text_[i]);
    number = NumberValue(narrow);
    return true;
  }

  // The double nearest to a number text of valid JSON form; past the range, infinity or
  // zero with the text's sign, as a script engine reads it.
  static double NumberValue(const std::string& text) {
    if (const std::optional<double> value = ReadDecimalNumber(text)) return *value;
    const bool negative = text[0] == '-';
    const std::size_t exponentAt = text.find_first_of("eE");
    const std::string mantissa = text.substr(negative ? 1 : 0, exponentAt == std::string::npos ? std::string::npos : exponentAt - (negative ? 1 : 0));
    long long exponent = 0;
    if (exponentAt != std::string::npos) {
      const char* digits = text.c_str() + exponentAt + 1;
      const bool down = *digits == '-';
      if (*digits == '+' || *digits == '-') ++digits;
      for (; *digits && exponent < 100000; ++digits) exponent = exponent * 10 + (*digits - '0');
      if (down) exponent = -exponent;
    }
    // The decimal magnitude of the first significant digit.
    long long magnitude = 0;
    const std::size_t point = mantissa.find('.');
    const std::size_t integerDigits = point == std::string::npos ? mantissa.size() : point;
    const std::size_t first = mantissa.find_first_of("123456789");
    if (first == std::string::npos) return negative ? -0.0 : 0.0;
    magnitude = first < integerDigits ? static_cast<long long>(integerDigits - first) - 1
                                      : -static_cast<long long>(first - integerDigits);
    const double limit = magnitude + exponent > 0 ? HUGE_VAL : 0.0;
    return negative ? -limit : limit;
  }

  JsonStore& store_;
  std::basic_string_view<Char> text_;
  std::size_t at_ = 0;
  ParseScratch own_;
  ParseScratch* scratch_;
  uint32_t objects_ = 0;  // the objects begun
};

std::optional<JsonRef> JsonStore::Parse(std::wstring_view text) { return JsonParser<wchar_t>(*this, text).ParseDocument(); }

std::optional<JsonRef> JsonStore::Parse(std::string_view asciiText) {
  return JsonParser<char>(*this, asciiText).ParseDocument();
}

namespace {

void AppendEscapedUnit(std::wstring& out, wchar_t unit) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

void StringifyText(std::wstring& out, std::wstring_view text) {
  out += L'"';
  for (wchar_t c : text) {
    switch (c) {
      case L'"': out += L"\\\""; break;
      case L'\\': out += L"\\\\"; break;
      case L'\b': out += L"\\b"; break;
      case L'\f': out += L"\\f"; break;
      case L'\n': out += L"\\n"; break;
      case L'\r': out += L"\\r"; break;
      case L'\t': out += L"\\t"; break;
      default:
        if (c < 0x20) AppendEscapedUnit(out, c);
        else out += c;
    }
  }
  out += L'"';
}

void Stringify(std::wstring& out, const JsonStore& store, JsonRef value) {
  const JsonNode& node = store.Node(value);
  switch (node.kind) {
    case JsonKind::Null: out += L"null"; return;
    case JsonKind::Boolean: out += node.boolean ? L"true" : L"false"; return;
    case JsonKind::Number: {
      if (!std::isfinite(node.number)) {
        out += L"null";
        return;
      }
      const std::string number = JsNumberText(node.number);
      out.append(number.begin(), number.end());
      return;
    }
    case JsonKind::Text: StringifyText(out, store.Text(value)); return;
    case JsonKind::Array: {
      out += L'[';
      const std::size_t size = store.Size(value);
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out += L',';
        Stringify(out, store, store.Item(value, i));
      }
      out += L']';
      return;
    }
    case JsonKind::Object: {
      out += L'{';
      const std::size_t size = store.Size(value);
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out += L',';
        StringifyText(out, store.MemberName(value, i));
        out += L':';
        Stringify(out, store, store.MemberValue(value, i));
      }
      out += L'}';
      return;
    }
  }
}

void AppendText(std::wstring& out, const JsonStore& store, JsonRef value) {
  const JsonNode& node = store.Node(value);
  switch (node.kind) {
    case JsonKind::Null: return;
    case JsonKind::Boolean: out += node.boolean ? L"true" : L"false"; return;
    case JsonKind::Number: {
      const std::string number = JsNumberText(node.number);
      out.append(number.begin(), number.end());
      return;
    }
    case JsonKind::Text: out += store.Text(value); return;
    case JsonKind::Array: {
      const std::size_t size = store.Size(value);
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0) out += L',';
        AppendText(out, store, store.Item(value, i));
      }
      return;
    }
    case JsonKind::Object: out += L"[object Object]"; return;
  }
}

}  // namespace

std::wstring StringifyJson(const JsonStore& store, JsonRef value) {
  std::wstring out;
  Stringify(out, store, value);
  return out;
}

std::wstring JsonValueText(const JsonStore& store, JsonRef value) {
  std::wstring out;
  AppendText(out, store, value);
  return out;
}

std::optional<double> ReadDecimalNumber(std::string_view text) {
  if (text.empty() || text.find_first_of(" \t\r\n\f\vxX") != std::string_view::npos) return std::nullopt;
  const std::string copy(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Out of range: too large, or too small to be more than zero; a subnormal result counts.
  if (errno == ERANGE && (std::isinf(value) || value == 0)) return std::nullopt;
  return value;
}

std::string JsNumberText(double number) {
  if (std::isnan(number)) return "NaN";
  if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
  if (number == 0) return "0";
  // The shortest digits that read back as the number, and their decimal exponent. (The
  // standard library's shortest formatting would cost the program about 200 KB, and the C99
  // printf about 22 KB: the system's own formats the tries, and each is read back.)
  char buffer[64] = {};
  for (int precision = 0; precision <= 16; ++precision) {
    _snprintf(buffer, sizeof buffer - 1, "%.*e", precision, std::fabs(number));
    if (std::strtod(buffer, nullptr) == std::fabs(number)) break;
  }
  const std::string scientific(buffer);
  const std::size_t exponentAt = scientific.find('e');
  std::string digits;
  for (char c : scientific.substr(0, exponentAt))
    if (c != '.') digits += c;
  const int pointPosition = std::atoi(scientific.c_str() + exponentAt + 1) + 1;
  const int k = static_cast<int>(digits.size());
  std::string text;
  if (number < 0) text.push_back('-');
  if (k <= pointPosition && pointPosition <= 21) {
    text.append(digits).append(static_cast<std::size_t>(pointPosition - k), '0');
  } else if (0 < pointPosition && pointPosition <= 21) {
    text.append(digits, 0, static_cast<std::size_t>(pointPosition)).append(1, '.').append(digits, static_cast<std::size_t>(pointPosition));
  } else if (-6 < pointPosition && pointPosition <= 0) {
    text.append("0.").append(static_cast<std::size_t>(-pointPosition), '0').append(digits);
  } else {
    text.append(digits, 0, 1);
    if (k > 1) text.append(1, '.').append(digits, 1);
    text.append(pointPosition - 1 >= 0 ? "e+" : "e-").append(std::to_string(std::abs(pointPosition - 1)));
  }
  return text;
}
