#pragma once

#include <windows.h>
#include <oaidl.h>

#include <utility>

#include <wrl/client.h>

#include <cstddef>
#include <string>
#include <string_view>

// A regular expression run over one subject by the system's "VBScript.RegExp" automation
// object. The query operations refer to the last Execute. Positions handed out are 0-based
// byte offsets into the subject (program text); numbers handed in are 1-based.
// Move-only: it owns COM objects and the COM initialisation of its thread.
class RegexMatcher {
 public:
  RegexMatcher();
  ~RegexMatcher();
  RegexMatcher(RegexMatcher&& other) noexcept;
  RegexMatcher& operator=(RegexMatcher&& other) noexcept;
  RegexMatcher(const RegexMatcher&) = delete;
  RegexMatcher& operator=(const RegexMatcher&) = delete;

  // True when the pattern ran and produced a match collection, also when nothing matched;
  // false for an invalid pattern or without the automation object. quoteMarker turns
  // every "#引号" in the pattern into a double quote.
  bool Execute(std::string_view pattern, std::string_view subject, bool caseSensitive = false, bool multiLine = true,
               bool global = true, bool quoteMarker = false);

  // The pattern of the last run; empty before the first.
  std::string GetPattern() const { return pattern_; }
  // The subject of the last run with its matches (all, or the first without global)
  // replaced.
  std::string Replace(std::string_view replacement);
  int GetMatchCount();
  // Text of match n; out of range gives empty text and position 0.
  std::string GetMatch(int n, int* position = nullptr);
  // Text of sub-match j of match n (empty when the group took no part). VBScript does not
  // report group positions: the position is that of the first occurrence of the text
  // within its match.
  std::string GetSubMatch(int n, int j, int* position = nullptr);
  // Capturing groups of the first match; 0 without a match.
  int GetSubMatchCount();

 private:
  using DispatchRef = Microsoft::WRL::ComPtr<IDispatch>;

  DispatchRef MatchItem(int n);
  int BytePosition(std::size_t firstIndex) const;

  DispatchRef regex_;
  DispatchRef matches_;
  std::wstring subject_;
  std::string pattern_;
  bool comOwed_ = false;
};
