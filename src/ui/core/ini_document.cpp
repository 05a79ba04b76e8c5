#include "ui/core/ini_document.h"

#include <windows.h>

#include <algorithm>
#include <limits>
#include <utility>

#include "app/shell/files.h"
#include "app/shell/text.h"
#include "app/shell/threads.h"

namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr char kEscapedLineBreak[] = "{\\r\\n}";

std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
  std::string result;
  size_t start = 0;
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, start)) {
    result.append(text, start, at - start);
    result += to;
    start = at + from.size();
  }
  result.append(text, start, std::string::npos);
  return result;
}

bool IsBlankChar(const std::string& text, size_t at, size_t length) {
  if (length == 1) return text[at] == ' ';
  return static_cast<unsigned char>(text[at]) == 0xA1 && static_cast<unsigned char>(text[at + 1]) == 0xA1;
}

// Trims spaces and full-width spaces at both ends, walking whole characters so that the
// trail byte of a double-byte character is never taken for half a full-width space.
std::string TrimBlanks(const std::string& text) {
  size_t first = std::string::npos;
  size_t end = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t length = CharLength(text, at);
    if (!IsBlankChar(text, at, length)) {
      if (first == std::string::npos) first = at;
      end = at + length;
    }
    at += length;
  }
  return first == std::string::npos ? std::string() : text.substr(first, end - first);
}

// The text without its first and its last character.
std::string WithoutFirstAndLastChar(const std::string& text) {
  size_t lastStart = 0;
  for (size_t at = 0; at < text.size(); at += CharLength(text, at)) lastStart = at;
  const size_t firstLength = text.empty() ? 0 : CharLength(text, 0);
  return lastStart > firstLength ? text.substr(firstLength, lastStart - firstLength) : std::string();
}

int32_t TextToInteger(const std::string& text) {
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // Only the whole part matters when cutting toward zero; it is held within 32 bits.
  constexpr int64_t kLimit = int64_t{std::numeric_limits<int32_t>::max()} + 1;
  int64_t whole = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    whole = std::min(kLimit, whole * 10 + (text[at] - '0'));
  if (negative) return static_cast<int32_t>(-whole);
  return static_cast<int32_t>(std::min<int64_t>(whole, std::numeric_limits<int32_t>::max()));
}

// Pumping messages costs a round trip to the window system; once in this long is enough
// to keep windows responsive while a large file loads.
constexpr ULONGLONG kDispatchIntervalMs = 50;

}  // namespace

bool IsTrueText(const std::string& text) { return text == "真" || text == "1"; }

IniDocument::~IniDocument() {
  try {
    Close();
  } catch (...) {
    // Nothing may leave a destructor; the document ends either way.
  }
}

IniDocument::IniDocument(IniDocument&& other) noexcept
    : sections_(std::exchange(other.sections_, {})),
      sectionIndex_(std::exchange(other.sectionIndex_, {})),
      keyIndexes_(std::exchange(other.keyIndexes_, {})),
      filePath_(std::exchange(other.filePath_, {})),
      lastKeyNumber_(std::exchange(other.lastKeyNumber_, 0)) {}

IniDocument& IniDocument::operator=(const IniDocument& other) {
  if (this != &other) {
    IniDocument copy(other);
    *this = std::move(copy);
  }
  return *this;
}

IniDocument& IniDocument::operator=(IniDocument&& other) {
  if (this != &other) {
    Close();
    sections_ = std::exchange(other.sections_, {});
    sectionIndex_ = std::exchange(other.sectionIndex_, {});
    keyIndexes_ = std::exchange(other.keyIndexes_, {});
    filePath_ = std::exchange(other.filePath_, {});
    lastKeyNumber_ = std::exchange(other.lastKeyNumber_, 0);
  }
  return *this;
}

const IniSection* IniDocument::FindSection(const std::string& name) const {
  const auto found = sectionIndex_.find(name);
  return found == sectionIndex_.end() ? nullptr : &sections_[found->second];
}

const IniPair* IniDocument::FindPair(const std::string& section, const std::string& key) const {
  if (section.empty() || key.empty()) return nullptr;
  const auto found = sectionIndex_.find(section);
  if (found == sectionIndex_.end()) return nullptr;
  const NameIndex& keys = keyIndexes_[found->second];
  const auto pair = keys.find(key);
  return pair == keys.end() ? nullptr : &sections_[found->second].pairs[pair->second];
}

void IniDocument::ForgetSections() {
  sections_.clear();
  sectionIndex_.clear();
  keyIndexes_.clear();
}

size_t IniDocument::SectionPosition(const std::string& name) {
  const auto [found, added] = sectionIndex_.try_emplace(name, sections_.size());
  if (added) {
    sections_.push_back(IniSection{name, {}});
    keyIndexes_.emplace_back();
  }
  return found->second;
}

void IniDocument::StoreInSection(size_t position, const std::string& key, std::string escapedValue) {
  IniSection& target = sections_[position];
  const auto [found, added] = keyIndexes_[position].try_emplace(key, target.pairs.size());
  if (added)
    target.pairs.push_back(IniPair{key, std::move(escapedValue)});
  else
    target.pairs[found->second].value = std::move(escapedValue);
}

bool IniDocument::SetValue(const std::string& section, const std::string& key, const std::string& value) {
  if (section.empty() || key.empty()) return false;
  StoreInSection(SectionPosition(section), key, EscapeValue(value));
  return true;
}

bool IniDocument::SetFileValue(const std::string& section, const std::string& key, const Bytes& bytes,
                               const std::string& filePath) {
  if (section.empty() || key.empty()) return false;
  if (!WriteWholeFile(filePath, bytes)) return false;
  return SetValue(section, key, filePath);
}

bool IniDocument::Delete(const std::string& section, const std::optional<std::string>& key) {
  if (section.empty()) return false;
  const auto found = sectionIndex_.find(section);
  if (found == sectionIndex_.end()) return true;
  const size_t at = found->second;
  // Names are unique, so at most one entry goes; those after it move up by one.
  if (!key) {
    sectionIndex_.erase(found);
    sections_.erase(sections_.begin() + static_cast<ptrdiff_t>(at));
    keyIndexes_.erase(keyIndexes_.begin() + static_cast<ptrdiff_t>(at));
    for (size_t later = at; later < sections_.size(); ++later) sectionIndex_[sections_[later].name] = later;
    return true;
  }
  NameIndex& keys = keyIndexes_[at];
  const auto pair = keys.find(*key);
  if (pair == keys.end()) return true;
  std::vector<IniPair>& pairs = sections_[at].pairs;
  const size_t pairAt = pair->second;
  keys.erase(pair);
  pairs.erase(pairs.begin() + static_cast<ptrdiff_t>(pairAt));
  for (size_t later = pairAt; later < pairs.size(); ++later) keys[pairs[later].key] = later;
  return true;
}

void IniDocument::Clear() { ForgetSections(); }

std::string IniDocument::GetValue(const std::string& section, const std::string& key,
                                  const std::string& defaultValue) const {
  const IniPair* pair = FindPair(section, key);
  return pair ? UnescapeValue(pair->value) : defaultValue;
}

int32_t IniDocument::GetNumber(const std::string& section, const std::string& key, int32_t defaultValue) {
  lastKeyNumber_ = TextToInteger(key);
  const IniPair* pair = FindPair(section, key);
  return pair ? TextToInteger(UnescapeValue(pair->value)) : defaultValue;
}

bool IniDocument::GetBool(const std::string& section, const std::string& key, bool defaultValue) {
  lastKeyNumber_ = TextToInteger(key);
  const IniPair* pair = FindPair(section, key);
  return pair ? IsTrueText(UnescapeValue(pair->value)) : defaultValue;
}

IniDocument::Bytes IniDocument::GetFileValue(const std::string& section, const std::string& key,
                                             const Bytes& defaultValue) {
  lastKeyNumber_ = TextToInteger(key);
  const IniPair* pair = FindPair(section, key);
  if (!pair) return defaultValue;
  std::optional<Bytes> bytes = ReadWholeFile(UnescapeValue(pair->value));
  return bytes ? std::move(*bytes) : defaultValue;
}

int32_t IniDocument::GetSectionEntries() const { return static_cast<int32_t>(sections_.size()); }

int32_t IniDocument::GetSectionEntries(const std::string& name) const { return FindSection(name) ? 1 : 0; }

int32_t IniDocument::GetSectionEntries(const std::string& name, std::vector<IniPair>& pairs) const {
  const IniSection* section = FindSection(name);
  pairs = section ? section->pairs : std::vector<IniPair>();
  return static_cast<int32_t>(pairs.size());
}

int32_t IniDocument::GetKeyNames(const std::string& section, std::vector<std::string>& names) const {
  if (section.empty()) return 0;
  names.clear();
  if (const IniSection* found = FindSection(section))
    for (const IniPair& pair : found->pairs) names.push_back(pair.key);
  return static_cast<int32_t>(names.size());
}

int32_t IniDocument::GetKeyNumbers(const std::string& section, std::vector<int32_t>& numbers) const {
  if (section.empty()) return 0;
  numbers.clear();
  if (const IniSection* found = FindSection(section))
    for (const IniPair& pair : found->pairs) numbers.push_back(TextToInteger(pair.key));
  return static_cast<int32_t>(numbers.size());
}

int32_t IniDocument::GetSectionNames() const { return static_cast<int32_t>(sections_.size()); }

int32_t IniDocument::GetSectionNames(std::vector<std::string>& names) const {
  names.clear();
  for (const IniSection& section : sections_) names.push_back(section.name);
  return static_cast<int32_t>(names.size());
}

bool IniDocument::HasSection(const std::string& name) const { return FindSection(name) != nullptr; }

std::string IniDocument::FindKeyByValue(const std::string& section, const std::string& value) const {
  const IniSection* found = FindSection(section);
  if (!found) return {};
  for (const IniPair& pair : found->pairs)
    if (pair.value == value) return pair.key;
  return {};
}

bool IniDocument::HasSections() const { return !sections_.empty(); }

int32_t IniDocument::GetLastKeyNumber() const { return lastKeyNumber_; }

bool IniDocument::LoadFile(const std::string& path, bool remember) {
  filePath_ = remember ? path : std::string();
  std::optional<Bytes> bytes = ReadWholeFile(path);
  return bytes && ParseText(*bytes);
}

bool IniDocument::ParseText(const Bytes& bytes) {
  if (bytes.empty()) return false;
  DispatchPendingMessages();
  ULONGLONG lastDispatch = GetTickCount64();
  ForgetSections();
  std::string sectionName;
  // Where the pairs under the current section line go, looked up at the first of them: a
  // name is not hashed again for every pair, however long it is.
  constexpr size_t kNotYet = std::numeric_limits<size_t>::max();
  size_t section = kNotYet;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(kLineBreak, start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 2;
    // A line is text, which ends at its first zero byte.
    line.resize(std::min(line.size(), line.find('\0')));
    line = TrimBlanks(line);
    if (!line.empty()) {
      if (line[0] == '[') {
        sectionName = WithoutFirstAndLastChar(line);
        section = kNotYet;
      } else if (const size_t equals = line.find('='); equals != std::string::npos) {
        // Pairs before any section and pairs without a key are dropped, as SetValue refuses them.
        const std::string key = TrimBlanks(line.substr(0, equals));
        if (!sectionName.empty() && !key.empty()) {
          if (section == kNotYet) section = SectionPosition(sectionName);
          StoreInSection(section, key, EscapeValue(line.substr(equals + 1)));
        }
      }
    }
    if (GetTickCount64() - lastDispatch >= kDispatchIntervalMs) {
      DispatchPendingMessages();
      lastDispatch = GetTickCount64();
    }
  }
  return true;
}

bool IniDocument::LoadBytes(const Bytes& bytes) { return ParseText(bytes); }

IniDocument::Bytes IniDocument::ToBytes() const {
  std::string text;
  for (const IniSection& section : sections_) {
    text += '[';
    text += section.name;
    text += ']';
    text += kLineBreak;
    for (const IniPair& pair : section.pairs) {
      text += pair.key;
      text += '=';
      text += EscapeValue(pair.value);
      text += kLineBreak;
    }
  }
  return Bytes(text.begin(), text.end());
}

bool IniDocument::SaveFile(const std::optional<std::string>& path) const {
  const std::string& target = path ? *path : filePath_;
  if (target.empty()) return false;
  return WriteWholeFile(target, ToBytes());
}

std::string IniDocument::EscapeValue(const std::string& text) { return ReplaceAll(text, kLineBreak, kEscapedLineBreak); }

std::string IniDocument::UnescapeValue(const std::string& text) {
  return ReplaceAll(text, kEscapedLineBreak, kLineBreak);
}

void IniDocument::Close() {
  SaveFile();
  ForgetSections();
  filePath_.clear();
}
