#include "net/json_document.h"

#include <climits>
#include <optional>
#include <utility>

#include "app/shell/text.h"
#include "net/json_value.h"

namespace {

constexpr std::wstring_view kRootName = L"da";

struct PathStep {
  bool isIndex = false;
  bool bare = false;  // written as a plain name, not in brackets
  std::size_t index = 0;
  std::wstring name;
};
using Path = std::vector<PathStep>;

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

// A path in script member syntax; nothing when it is not one.
std::optional<Path> ParsePath(std::wstring_view text) {
  Path path;
  std::size_t i = 0;
  while (i < text.size()) {
    PathStep step;
    if (text[i] == L'[') {
      ++i;
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i >= text.size()) return std::nullopt;
      if (text[i] == L'\'' || text[i] == L'"') {
        const wchar_t quote = text[i++];
        for (;;) {
          if (i >= text.size()) return std::nullopt;
          wchar_t unit = text[i++];
          if (unit == quote) break;
          if (unit == L'\\') {
            if (i >= text.size()) return std::nullopt;
            unit = text[i++];
            unit = unit == L'n' ? L'\n' : unit == L'r' ? L'\r' : unit == L't' ? L'\t' : unit;
          }
          step.name += unit;
        }
      } else if (IsDigit(text[i])) {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        // No leading zeros (a script reads them as octal) and nothing an array could not hold.
        if ((text[start] == L'0' && i - start > 1) || i - start > 9) return std::nullopt;
        step.isIndex = true;
        for (std::size_t k = start; k < i; ++k) step.index = step.index * 10 + (text[k] - L'0');
      } else {
        return std::nullopt;
      }
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i >= text.size() || text[i] != L']') return std::nullopt;
      ++i;
    } else {
      if (!path.empty()) {
        if (text[i] != L'.') return std::nullopt;
        ++i;
      }
      const std::size_t start = i;
      while (i < text.size() && std::wstring_view(L".[]'\" \t\r\n").find(text[i]) == std::wstring_view::npos) ++i;
      if (i == start || IsDigit(text[start])) return std::nullopt;
      step.bare = true;
      step.name = std::wstring(text.substr(start, i - start));
    }
    path.push_back(std::move(step));
  }
  return path;
}

// The array index a step names: an index, or a name written as one.
std::optional<std::size_t> ArrayIndexOf(const PathStep& step) {
  if (step.isIndex) return step.index;
  const std::wstring& name = step.name;
  if (name.empty() || name.size() > 9 || (name[0] == L'0' && name.size() > 1)) return std::nullopt;
  std::size_t index = 0;
  for (wchar_t c : name) {
    if (!IsDigit(c)) return std::nullopt;
    index = index * 10 + (c - L'0');
  }
  return index;
}

std::wstring MemberNameOf(const PathStep& step) {
  if (!step.isIndex) return step.name;
  const std::string digits = std::to_string(step.index);
  return std::wstring(digits.begin(), digits.end());
}

constexpr JsonRef kMissing = JsonStore::kMissing;

JsonRef StepInto(const JsonStore& store, JsonRef value, const PathStep& step) {
  if (store.Kind(value) == JsonKind::Object) {
    const std::size_t place = store.FindMember(value, MemberNameOf(step));
    return place == JsonStore::kNone ? kMissing : store.MemberValue(value, place);
  }
  if (store.Kind(value) == JsonKind::Array) {
    const std::optional<std::size_t> index = ArrayIndexOf(step);
    return index && *index < store.Size(value) ? store.Item(value, *index) : kMissing;
  }
  return kMissing;
}

JsonRef Resolve(const JsonStore& store, const Path& path, std::size_t from = 0, std::size_t to = std::size_t(-1)) {
  JsonRef value = store.root;
  for (std::size_t i = from; i < path.size() && i < to && value != kMissing; ++i) value = StepInto(store, value, path[i]);
  return value;
}

bool Exists(const JsonStore& store, JsonRef value) { return value != kMissing && store.Kind(value) != JsonKind::Null; }

// The path from the root: one that begins with the root's name and names an existing value
// drops that name; any other is taken from the root as it is.
std::optional<Path> Normalised(const JsonStore& store, std::string_view text) {
  std::optional<Path> path = ParsePath(ToWide(text));
  if (!path) return std::nullopt;
  if (!path->empty() && (*path)[0].bare && (*path)[0].name == kRootName && Exists(store, Resolve(store, *path, 1)))
    path->erase(path->begin());
  return path;
}

JsonRef Find(const JsonStore& store, std::string_view text) {
  const std::optional<Path> path = Normalised(store, text);
  return path ? Resolve(store, *path) : kMissing;
}

// Puts the value at the path; the parent must be an object or an array.
bool Assign(JsonStore& store, const Path& path, JsonRef value) {
  if (path.empty()) {
    store.root = value;
    return true;
  }
  const JsonRef parent = Resolve(store, path, 0, path.size() - 1);
  if (parent == kMissing) return false;
  const PathStep& last = path.back();
  if (store.Kind(parent) == JsonKind::Object) {
    store.SetMember(parent, MemberNameOf(last), value);
    return true;
  }
  if (store.Kind(parent) != JsonKind::Array) return false;
  const std::optional<std::size_t> index = ArrayIndexOf(last);
  if (!index || *index >= store.Size(parent) + JsonDocument::kMaxArrayGap) return false;
  store.GrowArray(parent, *index + 1);
  store.SetItem(parent, *index, value);
  return true;
}

bool AssignAt(JsonStore& store, std::string_view text, JsonRef value) {
  const std::optional<Path> path = Normalised(store, text);
  return path && Assign(store, *path, value);
}

// Program text as JSON into the store: read as it is when it is ASCII, which the code page
// leaves unchanged, so that no wide copy of a large reply is made. Text that is not of the
// code page is no JSON: its conversion would take the quote or comma after a lead byte into
// the character and read another document than the bytes hold. (No text is longer than the
// platform converts, so that every place fits the store's.)
std::optional<JsonRef> ParseProgramJson(JsonStore& store, std::string_view json) {
  if (json.size() > INT_MAX) return std::nullopt;
  bool ascii = true;
  for (char c : json) ascii &= static_cast<unsigned char>(c) < 0x80;
  if (ascii) return store.Parse(json);
  if (!IsWellFormedText(json)) return std::nullopt;
  return store.Parse(std::wstring_view(ToWide(json)));
}

// After a change, what it left behind is collected.
class Changing {
 public:
  explicit Changing(JsonStore& store) : store_(store) {}
  ~Changing() { store_.CollectGarbage(); }
  Changing(const Changing&) = delete;
  Changing& operator=(const Changing&) = delete;

 private:
  JsonStore& store_;
};

// JSON in program text: a character the code page cannot hold (a lone surrogate included)
// is written as its \u escape, so that the text still reads back as the same value.
std::string JsonToProgramText(const std::wstring& json) {
  if (std::optional<std::string> exact = FromWideExact(json)) return *exact;
  std::wstring escaped;
  for (wchar_t c : json) {
    if (c >= 0x80 && !FromWideExact(std::wstring_view(&c, 1))) {
      static constexpr wchar_t kDigits[] = L"0123456789abcdef";
      escaped += L"\\u";
      for (int shift = 12; shift >= 0; shift -= 4) escaped += kDigits[(c >> shift) & 0xF];
    } else {
      escaped += c;
    }
  }
  return FromWide(escaped);
}

JsonRef TextValue(JsonStore& store, std::string_view text) { return store.AddText(ToWide(text)); }

}  // namespace

JsonDocument::JsonDocument() : store_(std::make_shared<JsonStore>()) { store_->root = store_->AddObject(); }

JsonDocument::JsonDocument(std::shared_ptr<JsonStore> store) : store_(std::move(store)) {}

bool JsonDocument::Parse(std::string_view json) {
  auto store = std::make_shared<JsonStore>();
  if (const std::optional<JsonRef> value = ParseProgramJson(*store, json)) store->root = *value;
  store_ = std::move(store);
  return store_->Kind(store_->root) != JsonKind::Null;
}

void JsonDocument::Clear() {
  Changing changing(*store_);
  store_->root = store_->AddObject();
}

std::string JsonDocument::ToText() const { return JsonToProgramText(StringifyJson(*store_, store_->root)); }

bool JsonDocument::SetMember(std::string_view path, std::string_view value, bool raw) {
  JsonStore& store = *store_;
  Changing changing(store);
  if (!raw) return AssignAt(store, path, TextValue(store, value));
  // Parsed aside, so that only what the merge takes comes into the document.
  JsonScratchStore aside;
  const std::optional<JsonRef> parsed = ParseProgramJson(*aside, value.empty() ? std::string_view("{}") : value);
  if (!parsed) return false;
  if (const JsonRef existing = Find(store, path); Exists(store, existing)) {
    store.Extend(existing, *aside, *parsed);
    return true;
  }
  return AssignAt(store, path, store.CopyFrom(*aside, *parsed));
}

bool JsonDocument::SetRaw(std::string_view path, std::string_view json) {
  JsonStore& store = *store_;
  Changing changing(store);
  const std::optional<JsonRef> parsed = ParseProgramJson(store, json);
  return parsed && AssignAt(store, path, *parsed);
}

bool JsonDocument::NormalisePath(std::string& path) const {
  const JsonStore& store = *store_;
  const std::optional<Path> steps = ParsePath(ToWide(path));
  const bool fromRoot = steps && !steps->empty() && (*steps)[0].bare && (*steps)[0].name == kRootName;
  if (fromRoot && Exists(store, Resolve(store, *steps, 1))) return true;
  const bool existing = steps && Exists(store, Resolve(store, *steps));
  if (path.empty()) path = "da";
  else if (path[0] == '[') path = "da" + path;
  else path = "da." + path;
  return existing;
}

JsonValueType JsonDocument::GetType(std::string_view path) const {
  const JsonRef value = Find(*store_, path);
  if (!Exists(*store_, value)) return JsonValueType::Missing;
  switch (store_->Kind(value)) {
    case JsonKind::Boolean: return JsonValueType::Boolean;
    case JsonKind::Number: return JsonValueType::Number;
    case JsonKind::Text: return JsonValueType::Text;
    case JsonKind::Array: return JsonValueType::Array;
    case JsonKind::Object: return JsonValueType::Object;
    case JsonKind::Null: break;
  }
  return JsonValueType::Missing;
}

std::string JsonDocument::GetText(std::string_view path, bool asJson) const {
  if (asJson) return GetJson(path);
  const JsonRef value = Find(*store_, path);
  return value != kMissing ? FromWide(JsonValueText(*store_, value)) : std::string();
}

int JsonDocument::GetMemberNames(std::vector<std::string>& names, std::string_view path) const {
  names.clear();
  const JsonRef value = Find(*store_, path);
  if (value == kMissing || store_->Kind(value) != JsonKind::Object) return 0;
  const std::size_t size = store_->Size(value);
  for (std::size_t i = 0; i < size; ++i) names.push_back(FromWide(store_->MemberName(value, i)));
  return static_cast<int>(names.size());
}

int JsonDocument::GetArrayCount(std::string_view path) const {
  const JsonRef value = Find(*store_, path);
  return value != kMissing && store_->Kind(value) == JsonKind::Array ? static_cast<int>(store_->Size(value)) : 0;
}

JsonDocument JsonDocument::CopyOf(uint32_t value) const {
  auto store = std::make_shared<JsonStore>();
  if (value != kMissing) store->root = store->CopyFrom(*store_, value);
  return JsonDocument(std::move(store));
}

JsonDocument JsonDocument::GetObjectDocument(std::string_view path) const { return CopyOf(Find(*store_, path)); }

bool JsonDocument::PushItem(std::string_view value, std::string_view path, bool raw) {
  JsonStore& store = *store_;
  Changing changing(store);
  const std::optional<JsonRef> item = raw ? ParseProgramJson(store, value) : std::optional<JsonRef>(TextValue(store, value));
  JsonRef target = Find(store, path);
  if (target == kMissing || store.Kind(target) != JsonKind::Array) {
    if (!AssignAt(store, path, store.AddArray())) return false;
    target = Find(store, path);
    if (target == kMissing) return false;
  }
  if (!item) return false;
  store.AppendItem(target, *item);
  return true;
}

JsonDocument JsonDocument::GetArrayItemObject(int index, std::string_view path) const {
  const JsonRef value = Find(*store_, path);
  const bool inside = value != kMissing && store_->Kind(value) == JsonKind::Array && index >= 0 &&
                      static_cast<std::size_t>(index) < store_->Size(value);
  return CopyOf(inside ? store_->Item(value, static_cast<std::size_t>(index)) : kMissing);
}

std::string JsonDocument::GetArrayItemText(int index, std::string_view path, bool asJson) const {
  const JsonRef value = Find(*store_, path);
  if (value == kMissing || store_->Kind(value) != JsonKind::Array || index < 0 ||
      static_cast<std::size_t>(index) >= store_->Size(value))
    return {};
  const JsonRef item = store_->Item(value, static_cast<std::size_t>(index));
  if (asJson) return JsonToProgramText(StringifyJson(*store_, item));
  return store_->Kind(item) == JsonKind::Text ? FromWide(store_->Text(item)) : std::string();
}

bool JsonDocument::SetArrayItem(int index, std::string_view path, std::string_view value, bool raw) {
  JsonStore& store = *store_;
  Changing changing(store);
  const JsonRef target = Find(store, path);
  if (target == kMissing || store.Kind(target) != JsonKind::Array || index < 0) return false;
  const auto position = static_cast<std::size_t>(index);
  if (position >= store.Size(target) + kMaxArrayGap) return false;
  const std::optional<JsonRef> item = raw ? ParseProgramJson(store, value) : std::optional<JsonRef>(TextValue(store, value));
  if (!item) return false;
  store.GrowArray(target, position + 1);
  store.SetItem(target, position, *item);
  return true;
}

bool JsonDocument::RemoveArrayItem(int index, std::string_view path) {
  JsonStore& store = *store_;
  Changing changing(store);
  const JsonRef target = Find(store, path);
  if (target == kMissing || store.Kind(target) != JsonKind::Array) return false;
  const auto size = static_cast<long long>(store.Size(target));
  long long position = index;
  if (position < 0) position = position + size < 0 ? 0 : position + size;
  if (position >= size) return false;
  store.EraseItem(target, static_cast<std::size_t>(position));
  return true;
}

bool JsonDocument::DeleteMember(std::string_view path) {
  JsonStore& store = *store_;
  Changing changing(store);
  const std::optional<Path> steps = Normalised(store, path);
  if (!steps || steps->empty()) return false;
  const JsonRef parent = Resolve(store, *steps, 0, steps->size() - 1);
  if (parent == kMissing) return false;
  if (store.Kind(parent) == JsonKind::Object) return store.EraseMember(parent, MemberNameOf(steps->back()));
  if (store.Kind(parent) != JsonKind::Array) return false;
  const std::optional<std::size_t> index = ArrayIndexOf(steps->back());
  if (!index || *index >= store.Size(parent)) return false;
  store.SetItem(parent, *index, store.AddNull());
  return true;
}

bool JsonDocument::SetNumber(std::string_view path, double number) {
  JsonStore& store = *store_;
  Changing changing(store);
  return AssignAt(store, path, store.AddNumber(number));
}

double JsonDocument::GetNumber(std::string_view path) const {
  const JsonRef value = Find(*store_, path);
  if (value == kMissing) return 0;
  switch (store_->Kind(value)) {
    case JsonKind::Number: return store_->Node(value).number;
    case JsonKind::Boolean: return store_->Node(value).boolean ? 1 : 0;
    case JsonKind::Text: {
      std::string text = FromWide(store_->Text(value));
      const std::size_t begin = text.find_first_not_of(" \t\r\n");
      if (begin == std::string::npos) return 0;
      text = text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
      const char* first = text.data() + (text[0] == '+' ? 1 : 0);
      return ReadDecimalNumber(std::string_view(first, static_cast<std::size_t>(text.data() + text.size() - first)))
          .value_or(0);
    }
    default: return 0;
  }
}

std::string JsonDocument::GetJson(std::string_view path) const {
  const JsonRef value = Find(*store_, path);
  return value != kMissing ? JsonToProgramText(StringifyJson(*store_, value)) : std::string();
}
