#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class JsonStore;

// The kind of value at a path.
enum class JsonValueType : int { Missing = 0, Boolean = 1, Number = 2, Object = 4, Array = 5, Text = 6 };

// One JSON value, read and changed through paths in script member syntax: names joined by
// "." (a.b), bracketed quoted names (msg['app_bb']), bracketed 0-based indexes (list[2]), or
// a mix. A path may begin with the root's name "da" once it names an existing value; "" is
// the root itself. The text results are what a script engine would print for the value.
//
// Nothing is evaluated: the text is parsed by a strict JSON parser of our own, so a reply
// from the network can only ever become data. Texts in and out are program text (code page
// 936); a character the code page cannot show is written as a \u escape in JSON output and
// as the code page's default character in plain text. JSON whose lead byte is followed by no
// trail byte of the code page (a quote, a comma) is not text of it, and is refused.
//
// A new document holds an empty object. A copy shares its value with the document it was
// made from until either parses a new text.
class JsonDocument {
 public:
  JsonDocument();

  // Replaces the whole value by the parsed text; false (and the root null) when the text is
  // not JSON or is null. Every read of a null root gives empty results.
  bool Parse(std::string_view json);
  // The root becomes an empty object.
  void Clear();
  // The whole document as compact JSON.
  std::string ToText() const;

  // Stores the text at the path. With raw, the value is JSON (empty: {}) merged into the
  // value at the path when there is one (object members replaced or merged, array items
  // appended), else set there. False when the parent is missing or the JSON is not valid.
  bool SetMember(std::string_view path, std::string_view value, bool raw = false);
  // The member at the path becomes the value the JSON denotes.
  bool SetRaw(std::string_view path, std::string_view json);
  // Writes the path in its full form from the root ("x" becomes "da.x", "[0]" "da[0]", ""
  // "da"); true when it names an existing, non-null value.
  bool NormalisePath(std::string& path) const;

  JsonValueType GetType(std::string_view path) const;
  // The value's text, or its JSON with asJson; empty when missing or null.
  std::string GetText(std::string_view path, bool asJson = false) const;
  // The member names of an object in their order; 0 for anything else.
  int GetMemberNames(std::vector<std::string>& names, std::string_view path = {}) const;
  // The length of an array; 0 for anything else.
  int GetArrayCount(std::string_view path = {}) const;
  // A new document with a copy of the value (a null root when missing). (GetObject is a
  // macro of the system's headers.)
  JsonDocument GetObjectDocument(std::string_view path) const;

  // Appends to the array at the path (a value that is no array is replaced by an empty one
  // first): raw, the value the JSON denotes; else the text.
  bool PushItem(std::string_view value, std::string_view path = {}, bool raw = false);
  JsonDocument GetArrayItemObject(int index, std::string_view path = {}) const;
  // The item's JSON with asJson; else the item when it is a text, empty for other kinds.
  std::string GetArrayItemText(int index, std::string_view path = {}, bool asJson = false) const;
  // Sets item index of the array at the path, filling a gap with nulls; an index more than
  // kMaxArrayGap past the end fails rather than growing the array without bound.
  bool SetArrayItem(int index, std::string_view path, std::string_view value, bool raw = false);
  static constexpr int kMaxArrayGap = 4096;
  // Removes one item; a negative index counts from the end, as a script's splice does.
  bool RemoveArrayItem(int index, std::string_view path = {});
  // Removes the member; an array item becomes null (a hole).
  bool DeleteMember(std::string_view path);
  bool SetNumber(std::string_view path, double number);
  // A number as it is, a boolean as 1 or 0, a text holding a decimal number as that number;
  // 0 for anything else.
  double GetNumber(std::string_view path) const;
  // JSON of the value; empty when missing.
  std::string GetJson(std::string_view path = {}) const;

 private:
  explicit JsonDocument(std::shared_ptr<JsonStore> store);
  // A new document with a copy of the value (of this document's store; a null root when it
  // is the store's missing value).
  JsonDocument CopyOf(uint32_t value) const;

  std::shared_ptr<JsonStore> store_;
};
