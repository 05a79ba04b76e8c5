#include "net/json_document.h"

#include <iterator>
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

std::wstring MemberNameOf(const PathStep& step) { return step.isIndex ? std::to_wstring(step.index) : step.name; }

const JsonValue* StepInto(const JsonValue& value, const PathStep& step) {
  if (value.kind == JsonValue::Kind::Object) return value.FindMember(MemberNameOf(step));
  if (value.kind == JsonValue::Kind::Array) {
    const std::optional<std::size_t> index = ArrayIndexOf(step);
    return index && *index < value.items.size() ? &value.items[*index] : nullptr;
  }
  return nullptr;
}

const JsonValue* Resolve(const JsonValue& root, const Path& path, std::size_t from = 0) {
  const JsonValue* value = &root;
  for (std::size_t i = from; i < path.size() && value; ++i) value = StepInto(*value, path[i]);
  return value;
}

bool Exists(const JsonValue* value) { return value && !value->IsNull(); }

// The path from the root: one that begins with the root's name and names an existing value
// drops that name; any other is taken from the root as it is.
std::optional<Path> Normalised(const JsonValue& root, std::string_view text) {
  std::optional<Path> path = ParsePath(ToWide(text));
  if (!path) return std::nullopt;
  if (!path->empty() && (*path)[0].bare && (*path)[0].name == kRootName && Exists(Resolve(root, *path, 1)))
    path->erase(path->begin());
  return path;
}

const JsonValue* Find(const JsonValue& root, std::string_view text) {
  const std::optional<Path> path = Normalised(root, text);
  return path ? Resolve(root, *path) : nullptr;
}

JsonValue* FindMutable(JsonValue& root, std::string_view text) { return const_cast<JsonValue*>(Find(root, text)); }

// Puts the value at the path; the parent must be an object or an array.
bool Assign(JsonValue& root, const Path& path, JsonValue value) {
  if (path.empty()) {
    root = std::move(value);
    return true;
  }
  JsonValue* parent = const_cast<JsonValue*>(Resolve(root, Path(path.begin(), path.end() - 1)));
  if (!parent) return false;
  const PathStep& last = path.back();
  if (parent->kind == JsonValue::Kind::Object) {
    parent->SetMember(MemberNameOf(last), std::move(value));
    return true;
  }
  if (parent->kind != JsonValue::Kind::Array) return false;
  const std::optional<std::size_t> index = ArrayIndexOf(last);
  if (!index || *index >= parent->items.size() + JsonDocument::kMaxArrayGap) return false;
  if (*index >= parent->items.size()) parent->items.resize(*index + 1);
  parent->items[*index] = std::move(value);
  return true;
}

bool AssignAt(JsonValue& root, std::string_view text, JsonValue value) {
  const std::optional<Path> path = Normalised(root, text);
  return path && Assign(root, *path, std::move(value));
}

std::optional<JsonValue> ParseProgramJson(std::string_view json) { return ParseJson(ToWide(json)); }

// Merges the source into the target as the script library's extend does; the source's
// values are moved, not copied.
void Extend(JsonValue& target, JsonValue& source) {
  if (target.kind == JsonValue::Kind::Array) {
    if (source.kind == JsonValue::Kind::Array)
      target.items.insert(target.items.end(), std::make_move_iterator(source.items.begin()),
                          std::make_move_iterator(source.items.end()));
    return;
  }
  if (target.kind != JsonValue::Kind::Object) return;
  // The first member of each name, as FindMember finds it; looked up by name, a large merge
  // stays linear.
  JsonMemberIndex places(target.members);
  auto merge = [&target, &places](std::wstring&& name, JsonValue& value) {
    const std::size_t found = places.Find(name);
    if (found == JsonMemberIndex::kNone) {
      target.members.push_back({std::move(name), std::move(value)});
      places.Add(target.members.size() - 1);
      return;
    }
    JsonValue& existing = target.members[found].value;
    if (existing.kind == JsonValue::Kind::Object || existing.kind == JsonValue::Kind::Array) {
      Extend(existing, value);
    } else {
      existing = std::move(value);
    }
  };
  if (source.kind == JsonValue::Kind::Object) {
    for (JsonMember& member : source.members) merge(std::move(member.name), member.value);
  } else if (source.kind == JsonValue::Kind::Array) {
    for (std::size_t i = 0; i < source.items.size(); ++i) merge(std::to_wstring(i), source.items[i]);
  }
}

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

JsonValue TextValue(std::string_view text) { return JsonValue::MakeText(ToWide(text)); }

}  // namespace

JsonDocument::JsonDocument() : root_(std::make_shared<JsonValue>(JsonValue::MakeObject())) {}

JsonDocument::JsonDocument(std::shared_ptr<JsonValue> root) : root_(std::move(root)) {}

bool JsonDocument::Parse(std::string_view json) {
  std::optional<JsonValue> value = ParseProgramJson(json);
  root_ = std::make_shared<JsonValue>(value ? std::move(*value) : JsonValue());
  return !root_->IsNull();
}

void JsonDocument::Clear() { *root_ = JsonValue::MakeObject(); }

std::string JsonDocument::ToText() const { return JsonToProgramText(StringifyJson(*root_)); }

bool JsonDocument::SetMember(std::string_view path, std::string_view value, bool raw) {
  if (!raw) return AssignAt(*root_, path, TextValue(value));
  std::optional<JsonValue> parsed = ParseProgramJson(value.empty() ? std::string_view("{}") : value);
  if (!parsed) return false;
  if (JsonValue* existing = FindMutable(*root_, path); Exists(existing)) {
    Extend(*existing, *parsed);
    return true;
  }
  return AssignAt(*root_, path, std::move(*parsed));
}

bool JsonDocument::SetRaw(std::string_view path, std::string_view json) {
  std::optional<JsonValue> parsed = ParseProgramJson(json);
  return parsed && AssignAt(*root_, path, std::move(*parsed));
}

bool JsonDocument::NormalisePath(std::string& path) const {
  const std::optional<Path> steps = ParsePath(ToWide(path));
  const bool fromRoot = steps && !steps->empty() && (*steps)[0].bare && (*steps)[0].name == kRootName;
  if (fromRoot && Exists(Resolve(*root_, *steps, 1))) return true;
  const bool existing = steps && Exists(Resolve(*root_, *steps));
  if (path.empty()) path = "da";
  else if (path[0] == '[') path = "da" + path;
  else path = "da." + path;
  return existing;
}

JsonValueType JsonDocument::GetType(std::string_view path) const {
  const JsonValue* value = Find(*root_, path);
  if (!Exists(value)) return JsonValueType::Missing;
  switch (value->kind) {
    case JsonValue::Kind::Boolean: return JsonValueType::Boolean;
    case JsonValue::Kind::Number: return JsonValueType::Number;
    case JsonValue::Kind::Text: return JsonValueType::Text;
    case JsonValue::Kind::Array: return JsonValueType::Array;
    case JsonValue::Kind::Object: return JsonValueType::Object;
    case JsonValue::Kind::Null: break;
  }
  return JsonValueType::Missing;
}

std::string JsonDocument::GetText(std::string_view path, bool asJson) const {
  if (asJson) return GetJson(path);
  const JsonValue* value = Find(*root_, path);
  return value ? FromWide(JsonValueText(*value)) : std::string();
}

int JsonDocument::GetMemberNames(std::vector<std::string>& names, std::string_view path) const {
  names.clear();
  const JsonValue* value = Find(*root_, path);
  if (!value || value->kind != JsonValue::Kind::Object) return 0;
  for (const JsonMember& member : value->members) names.push_back(FromWide(member.name));
  return static_cast<int>(names.size());
}

int JsonDocument::GetArrayCount(std::string_view path) const {
  const JsonValue* value = Find(*root_, path);
  return value && value->kind == JsonValue::Kind::Array ? static_cast<int>(value->items.size()) : 0;
}

JsonDocument JsonDocument::GetObjectDocument(std::string_view path) const {
  const JsonValue* value = Find(*root_, path);
  return JsonDocument(std::make_shared<JsonValue>(value ? *value : JsonValue()));
}

bool JsonDocument::PushItem(std::string_view value, std::string_view path, bool raw) {
  std::optional<JsonValue> item = raw ? ParseProgramJson(value) : std::optional<JsonValue>(TextValue(value));
  JsonValue* target = FindMutable(*root_, path);
  if (!target || target->kind != JsonValue::Kind::Array) {
    if (!AssignAt(*root_, path, JsonValue::MakeArray())) return false;
    target = FindMutable(*root_, path);
    if (!target) return false;
  }
  if (!item) return false;
  target->items.push_back(std::move(*item));
  return true;
}

JsonDocument JsonDocument::GetArrayItemObject(int index, std::string_view path) const {
  const JsonValue* value = Find(*root_, path);
  const bool inside = value && value->kind == JsonValue::Kind::Array && index >= 0 &&
                      static_cast<std::size_t>(index) < value->items.size();
  return JsonDocument(std::make_shared<JsonValue>(inside ? value->items[static_cast<std::size_t>(index)] : JsonValue()));
}

std::string JsonDocument::GetArrayItemText(int index, std::string_view path, bool asJson) const {
  const JsonValue* value = Find(*root_, path);
  if (!value || value->kind != JsonValue::Kind::Array || index < 0 || static_cast<std::size_t>(index) >= value->items.size())
    return {};
  const JsonValue& item = value->items[static_cast<std::size_t>(index)];
  if (asJson) return JsonToProgramText(StringifyJson(item));
  return item.kind == JsonValue::Kind::Text ? FromWide(item.text) : std::string();
}

bool JsonDocument::SetArrayItem(int index, std::string_view path, std::string_view value, bool raw) {
  JsonValue* target = FindMutable(*root_, path);
  if (!target || target->kind != JsonValue::Kind::Array || index < 0) return false;
  const auto position = static_cast<std::size_t>(index);
  if (position >= target->items.size() + kMaxArrayGap) return false;
  std::optional<JsonValue> item = raw ? ParseProgramJson(value) : std::optional<JsonValue>(TextValue(value));
  if (!item) return false;
  if (position >= target->items.size()) target->items.resize(position + 1);
  target->items[position] = std::move(*item);
  return true;
}

bool JsonDocument::RemoveArrayItem(int index, std::string_view path) {
  JsonValue* target = FindMutable(*root_, path);
  if (!target || target->kind != JsonValue::Kind::Array) return false;
  const auto size = static_cast<long long>(target->items.size());
  long long position = index;
  if (position < 0) position = position + size < 0 ? 0 : position + size;
  if (position >= size) return false;
  target->items.erase(target->items.begin() + position);
  return true;
}

bool JsonDocument::DeleteMember(std::string_view path) {
  const std::optional<Path> steps = Normalised(*root_, path);
  if (!steps || steps->empty()) return false;
  JsonValue* parent = const_cast<JsonValue*>(Resolve(*root_, Path(steps->begin(), steps->end() - 1)));
  if (!parent) return false;
  if (parent->kind == JsonValue::Kind::Object) return parent->EraseMember(MemberNameOf(steps->back()));
  if (parent->kind != JsonValue::Kind::Array) return false;
  const std::optional<std::size_t> index = ArrayIndexOf(steps->back());
  if (!index || *index >= parent->items.size()) return false;
  parent->items[*index] = JsonValue();
  return true;
}

bool JsonDocument::SetNumber(std::string_view path, double number) {
  return AssignAt(*root_, path, JsonValue::MakeNumber(number));
}

double JsonDocument::GetNumber(std::string_view path) const {
  const JsonValue* value = Find(*root_, path);
  if (!value) return 0;
  switch (value->kind) {
    case JsonValue::Kind::Number: return value->number;
    case JsonValue::Kind::Boolean: return value->boolean ? 1 : 0;
    case JsonValue::Kind::Text: {
      std::string text = FromWide(value->text);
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
  const JsonValue* value = Find(*root_, path);
  return value ? JsonToProgramText(StringifyJson(*value)) : std::string();
}
