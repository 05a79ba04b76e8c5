#include "net/json_value.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

JsonValue JsonValue::MakeObject() {
  JsonValue value;
  value.kind = Kind::Object;
  return value;
}

JsonValue JsonValue::MakeArray() {
  JsonValue value;
  value.kind = Kind::Array;
  return value;
}

JsonValue JsonValue::MakeText(std::wstring text) {
  JsonValue value;
  value.kind = Kind::Text;
  value.text = std::move(text);
  return value;
}

JsonValue JsonValue::MakeNumber(double number) {
  JsonValue value;
  value.kind = Kind::Number;
  value.number = number;
  return value;
}

const JsonValue* JsonValue::FindMember(std::wstring_view name) const {
  for (const JsonMember& member : members)
    if (member.name == name) return &member.value;
  return nullptr;
}

JsonValue* JsonValue::FindMember(std::wstring_view name) {
  return const_cast<JsonValue*>(static_cast<const JsonValue*>(this)->FindMember(name));
}

void JsonValue::SetMember(std::wstring_view name, JsonValue value) {
  if (JsonValue* existing = FindMember(name)) {
    *existing = std::move(value);
  } else {
    members.push_back({std::wstring(name), std::move(value)});
  }
}

bool JsonValue::EraseMember(std::wstring_view name) {
  for (auto it = members.begin(); it != members.end(); ++it) {
    if (it->name == name) {
      members.erase(it);
      return true;
    }
  }
  return false;
}

namespace {

// An object of up to this many members is searched in order: cheaper than hashing.
constexpr std::size_t kSearchedInOrder = 8;

}  // namespace

JsonMemberIndex::JsonMemberIndex(const std::vector<JsonMember>& members) : members_(members), covered_(members.size()) {
  if (covered_ > kSearchedInOrder) IndexCovered();
}

std::size_t JsonMemberIndex::Find(std::wstring_view name) const {
  if (slots_.empty()) {
    for (std::size_t i = 0; i < covered_; ++i)
      if (members_[i].name == name) return i;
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
  Insert(place, Hash(members_[place].name));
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
    if (slot.hash == hash && members_[slot.place - 1].name == name) return slot.place - 1;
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
    const uint32_t hash = Hash(members_[i].name);
    if (FindHashed(members_[i].name, hash) == kNone) Insert(i, hash);
  }
}

namespace {

class Parser {
 public:
  explicit Parser(std::wstring_view text) : text_(text) {}

  std::optional<JsonValue> ParseDocument() {
    JsonValue value;
    SkipWhiteSpace();
    if (!ParseValue(value, 0)) return std::nullopt;
    SkipWhiteSpace();
    if (at_ != text_.size()) return std::nullopt;
    return value;
  }

 private:
  bool AtEnd() const { return at_ >= text_.size(); }
  wchar_t Peek() const { return AtEnd() ? L'\0' : text_[at_]; }

  void SkipWhiteSpace() {
    while (!AtEnd() && (text_[at_] == L' ' || text_[at_] == L'\t' || text_[at_] == L'\n' || text_[at_] == L'\r')) ++at_;
  }

  bool Literal(std::wstring_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  bool ParseValue(JsonValue& value, int depth) {
    switch (Peek()) {
      case L'{': return depth < kJsonMaxDepth && ParseObject(value, depth + 1);
      case L'[': return depth < kJsonMaxDepth && ParseArray(value, depth + 1);
      case L'"':
        value.kind = JsonValue::Kind::Text;
        return ParseString(value.text);
      case L't':
        value.kind = JsonValue::Kind::Boolean;
        value.boolean = true;
        return Literal(L"true");
      case L'f':
        value.kind = JsonValue::Kind::Boolean;
        value.boolean = false;
        return Literal(L"false");
      case L'n':
        value.kind = JsonValue::Kind::Null;
        return Literal(L"null");
      default:
        value.kind = JsonValue::Kind::Number;
        return ParseNumber(value.number);
    }
  }

  bool ParseObject(JsonValue& value, int depth) {
    value = JsonValue::MakeObject();
    ++at_;
    SkipWhiteSpace();
    if (Peek() == L'}') {
      ++at_;
      return true;
    }
    // A repeated name keeps its first place and takes the later value, as a script object
    // does.
    JsonMemberIndex index(value.members);
    std::wstring name;
    for (;;) {
      SkipWhiteSpace();
      name.clear();
      if (Peek() != L'"' || !ParseString(name)) return false;
      SkipWhiteSpace();
      if (Peek() != L':') return false;
      ++at_;
      SkipWhiteSpace();
      const std::size_t found = index.Find(name);
      if (found != JsonMemberIndex::kNone) {
        JsonValue member;
        if (!ParseValue(member, depth)) return false;
        value.members[found].value = std::move(member);
      } else {
        // Parsed in place: nothing below this object touches its member vector.
        value.members.push_back({std::move(name), JsonValue()});
        index.Add(value.members.size() - 1);
        if (!ParseValue(value.members.back().value, depth)) return false;
      }
      SkipWhiteSpace();
      if (Peek() == L',') {
        ++at_;
        continue;
      }
      if (Peek() != L'}') return false;
      ++at_;
      return true;
    }
  }

  bool ParseArray(JsonValue& value, int depth) {
    value = JsonValue::MakeArray();
    ++at_;
    SkipWhiteSpace();
    if (Peek() == L']') {
      ++at_;
      return true;
    }
    for (;;) {
      SkipWhiteSpace();
      JsonValue item;
      if (!ParseValue(item, depth)) return false;
      value.items.push_back(std::move(item));
      SkipWhiteSpace();
      if (Peek() == L',') {
        ++at_;
        continue;
      }
      if (Peek() != L']') return false;
      ++at_;
      return true;
    }
  }

  static int HexDigit(wchar_t c) {
    if (c >= L'0' && c <= L'9') return c - L'0';
    if (c >= L'a' && c <= L'f') return c - L'a' + 10;
    if (c >= L'A' && c <= L'F') return c - L'A' + 10;
    return -1;
  }

  bool ParseString(std::wstring& text) {
    ++at_;
    for (;;) {
      if (AtEnd()) return false;
      const wchar_t character = text_[at_++];
      if (character == L'"') return true;
      if (character < 0x20) return false;
      if (character != L'\\') {
        // A run of plain characters goes in at once.
        std::size_t end = at_;
        while (end < text_.size() && text_[end] != L'"' && text_[end] != L'\\' && text_[end] >= 0x20) ++end;
        text.append(text_.data() + at_ - 1, end - at_ + 1);
        at_ = end;
        continue;
      }
      if (AtEnd()) return false;
      switch (text_[at_++]) {
        case L'"': text += L'"'; break;
        case L'\\': text += L'\\'; break;
        case L'/': text += L'/'; break;
        case L'b': text += L'\b'; break;
        case L'f': text += L'\f'; break;
        case L'n': text += L'\n'; break;
        case L'r': text += L'\r'; break;
        case L't': text += L'\t'; break;
        case L'u': {
          if (text_.size() - at_ < 4) return false;
          unsigned unit = 0;
          for (int k = 0; k < 4; ++k) {
            const int digit = HexDigit(text_[at_++]);
            if (digit < 0) return false;
            unit = unit << 4 | static_cast<unsigned>(digit);
          }
          text += static_cast<wchar_t>(unit);
          break;
        }
        default: return false;
      }
    }
  }

  static bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

  bool ParseNumber(double& number) {
    const std::size_t start = at_;
    if (Peek() == L'-') ++at_;
    if (Peek() == L'0') {
      ++at_;
    } else if (IsDigit(Peek())) {
      while (IsDigit(Peek())) ++at_;
    } else {
      return false;
    }
    if (Peek() == L'.') {
      ++at_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    if (Peek() == L'e' || Peek() == L'E') {
      ++at_;
      if (Peek() == L'+' || Peek() == L'-') ++at_;
      if (!IsDigit(Peek())) return false;
      while (IsDigit(Peek())) ++at_;
    }
    // A whole number of up to 15 digits is exact in a double: no conversion needed.
    const bool negative = text_[start] == L'-';
    const std::size_t digits = at_ - start - (negative ? 1 : 0);
    if (digits <= 15) {
      double whole = 0;
      std::size_t i = start + (negative ? 1 : 0);
      while (i < at_ && IsDigit(text_[i])) whole = whole * 10 + (text_[i++] - L'0');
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

  std::wstring_view text_;
  std::size_t at_ = 0;
};

void AppendEscapedUnit(std::wstring& out, wchar_t unit) {
  static constexpr wchar_t kDigits[] = L"0123456789abcdef";
  out += L"\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kDigits[(unit >> shift) & 0xF];
}

void StringifyText(std::wstring& out, const std::wstring& text) {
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

void Stringify(std::wstring& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: out += L"null"; return;
    case JsonValue::Kind::Boolean: out += value.boolean ? L"true" : L"false"; return;
    case JsonValue::Kind::Number: {
      if (!std::isfinite(value.number)) {
        out += L"null";
        return;
      }
      const std::string number = JsNumberText(value.number);
      out.append(number.begin(), number.end());
      return;
    }
    case JsonValue::Kind::Text: StringifyText(out, value.text); return;
    case JsonValue::Kind::Array:
      out += L'[';
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += L',';
        Stringify(out, value.items[i]);
      }
      out += L']';
      return;
    case JsonValue::Kind::Object:
      out += L'{';
      for (std::size_t i = 0; i < value.members.size(); ++i) {
        if (i > 0) out += L',';
        StringifyText(out, value.members[i].name);
        out += L':';
        Stringify(out, value.members[i].value);
      }
      out += L'}';
      return;
  }
}

void AppendText(std::wstring& out, const JsonValue& value) {
  switch (value.kind) {
    case JsonValue::Kind::Null: return;
    case JsonValue::Kind::Boolean: out += value.boolean ? L"true" : L"false"; return;
    case JsonValue::Kind::Number: {
      const std::string number = JsNumberText(value.number);
      out.append(number.begin(), number.end());
      return;
    }
    case JsonValue::Kind::Text: out += value.text; return;
    case JsonValue::Kind::Array:
      for (std::size_t i = 0; i < value.items.size(); ++i) {
        if (i > 0) out += L',';
        AppendText(out, value.items[i]);
      }
      return;
    case JsonValue::Kind::Object: out += L"[object Object]"; return;
  }
}

}  // namespace

std::optional<JsonValue> ParseJson(std::wstring_view text) { return Parser(text).ParseDocument(); }

std::wstring StringifyJson(const JsonValue& value) {
  std::wstring out;
  Stringify(out, value);
  return out;
}

std::wstring JsonValueText(const JsonValue& value) {
  std::wstring out;
  AppendText(out, value);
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
  // standard library's shortest formatting would cost the program about 200 KB.)
  char buffer[64];
  for (int precision = 0; precision <= 16; ++precision) {
    std::snprintf(buffer, sizeof buffer, "%.*e", precision, std::fabs(number));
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
