#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// An INI-style document held in memory: ordered sections of ordered key/value pairs, all
// texts in code page 936. It can remember a file, which it is saved to when it ends.
// Line breaks inside values are kept as the escape "{\r\n}".
//
// Bytes are std::vector<uint8_t>: file contents and the document's text form.

struct IniPair {
  std::string key;
  std::string value;  // as stored: escaped
};

struct IniSection {
  std::string name;
  std::vector<IniPair> pairs;
};

class IniDocument {
 public:
  using Bytes = std::vector<uint8_t>;

  IniDocument() = default;
  // Saves to the remembered file, if any (see Close).
  ~IniDocument();
  // A copy is deep and remembers the same file. Assigning ends the old document first,
  // as its destructor would (it is saved to its remembered file).
  IniDocument(const IniDocument& other) = default;
  IniDocument(IniDocument&& other) noexcept;
  IniDocument& operator=(const IniDocument& other);
  IniDocument& operator=(IniDocument&& other);

  // Writing.
  bool SetValue(const std::string& section, const std::string& key, const std::string& value);
  // Writes the bytes to the file, then stores the file's path as the key's value. False,
  // with nothing stored, when the section or key is empty or the file cannot be written.
  bool SetFileValue(const std::string& section, const std::string& key, const Bytes& bytes,
                    const std::string& filePath);
  // Without a key the whole section goes. False only for an empty section name.
  bool Delete(const std::string& section, const std::optional<std::string>& key = std::nullopt);
  void Clear();

  // Reading. The typed getters first set the last key number from the key's own text.
  std::string GetValue(const std::string& section, const std::string& key,
                       const std::string& defaultValue = {}) const;
  int32_t GetNumber(const std::string& section, const std::string& key, int32_t defaultValue = 0);
  bool GetBool(const std::string& section, const std::string& key, bool defaultValue = false);
  // The value names a file: its bytes, or the default when it does not exist.
  Bytes GetFileValue(const std::string& section, const std::string& key, const Bytes& defaultValue = {});

  // The number of sections.
  int32_t GetSectionEntries() const;
  // 1 when the section exists, else 0.
  int32_t GetSectionEntries(const std::string& name) const;
  // Copies of the section's pairs (values escaped, as stored) and their count.
  int32_t GetSectionEntries(const std::string& name, std::vector<IniPair>& pairs) const;
  int32_t GetKeyNames(const std::string& section, std::vector<std::string>& names) const;
  int32_t GetKeyNumbers(const std::string& section, std::vector<int32_t>& numbers) const;
  int32_t GetSectionNames() const;
  int32_t GetSectionNames(std::vector<std::string>& names) const;
  bool HasSection(const std::string& name) const;
  // The key of the first pair whose stored (escaped) value equals the text; empty if none.
  std::string FindKeyByValue(const std::string& section, const std::string& value) const;
  bool HasSections() const;
  int32_t GetLastKeyNumber() const;

  // Text form and files.
  // Remembers the path only when asked to, and forgets any earlier one otherwise.
  bool LoadFile(const std::string& path, bool remember = false);
  // Replaces the document; false, with the document unchanged, for empty bytes.
  bool ParseText(const Bytes& bytes);
  bool LoadBytes(const Bytes& bytes);
  Bytes ToBytes() const;
  // Without a path, to the remembered file.
  bool SaveFile(const std::optional<std::string>& path = std::nullopt) const;
  static std::string EscapeValue(const std::string& text);
  static std::string UnescapeValue(const std::string& text);

  // Saves to the remembered file and releases everything, the path included, so that a
  // later end of the object cannot overwrite the file with an empty document.
  void Close();

 private:
  using NameIndex = std::unordered_map<std::string, size_t>;

  const IniSection* FindSection(const std::string& name) const;
  const IniPair* FindPair(const std::string& section, const std::string& key) const;
  // The section's place in the list, where it is appended when new.
  size_t SectionPosition(const std::string& name);
  void StoreInSection(size_t position, const std::string& key, std::string escapedValue);
  void ForgetSections();

  // The lists keep the order the file is saved in; the indexes find a section, or a key
  // within a section, by its exact name without walking them, so that loading a large file
  // takes linear time. keyIndexes_[i] belongs to sections_[i].
  std::vector<IniSection> sections_;
  NameIndex sectionIndex_;
  std::vector<NameIndex> keyIndexes_;
  std::string filePath_;
  int32_t lastKeyNumber_ = 0;
};

// True for exactly "真" or "1".
bool IsTrueText(const std::string& text);
