#pragma once

// Finding a text in a text box's text: a search on UTF-16 units, so a match never starts or
// ends inside a double-byte character of the program's code page, and places in the text as
// it reads (paragraphs joined by CR LF) mapped onto the paragraphs.

#include <cstddef>
#include <optional>
#include <string_view>

#include "ui/textbox/text_model.h"

// The index of the first occurrence of `find` in `text`; with ignoreCase the Latin letters
// A to Z match their lower case, nothing else is folded. Nothing for an empty `find`.
std::optional<std::size_t> FindTextUnits(std::wstring_view text, std::wstring_view find, bool ignoreCase);

// The point of an index into the text as it reads; nothing between the CR and LF of a break
// or beyond the end.
std::optional<TextPoint> PointAtTextIndex(const TextDocument& document, std::size_t index);
