#pragma once

// What text may enter a text box and how it is cut up on the way in: the code page of program
// text, the input modes' whitelists, the maximum length, line breaks and the password mask.
// Plain text routines, shared by every road into the box (typed, pasted, input-method and
// program-set text).

#include <string>
#include <string_view>
#include <vector>

// Program text into the box's UTF-16 and back, through code page 936 both ways.
std::wstring ProgramTextToWide(std::string_view text);
std::string WideToProgramText(std::wstring_view text);

// Byte filters on program text, double-byte characters taken whole (no trail byte survives
// alone; a lead byte at the very end counts as one). With keep false they remove their class and keep the rest in order; with keep true
// they keep only their class.
std::string FilterDoubleByteCharacters(std::string_view text, bool keep = false);
std::string FilterLowercaseLetters(std::string_view text, bool keep = false);  // "a" to "z"
std::string FilterDigits(std::string_view text, bool keep = false);            // "0" to "9"

// Whether an input mode (TextInputMode) takes a character. Digits: "0" to "9", "." and "-";
// letters: "A" to "Z" and "a" to "z"; every other mode takes everything. Line breaks are
// characters too: a digits or letters box never gets one.
bool InputModeAccepts(int mode, wchar_t unit);
// The text with only what the mode takes, in order. Filtered in place: a text handed over
// whole is not copied.
std::wstring ApplyInputWhitelist(int mode, std::wstring text);

// At most count characters of the text, counted as UTF-16 units with no width mapping
// (full-width letters stay full-width); a cut never separates the CR and LF of a pair.
std::wstring CutToCharacters(std::wstring_view text, int count);

// Pieces of the text between its CR LF pairs: k pairs give k + 1 pieces, empty ones included;
// an empty text gives none. A CR or LF outside a pair is an ordinary character.
std::vector<std::wstring> SplitAtLineBreaks(std::wstring_view text);
// The text without its CR LF pairs, taken out in place.
std::wstring RemoveLineBreaks(std::wstring text);

// The password mask: exactly one character, the first of the text given ("*" for none).
std::wstring PasswordMaskOf(std::string_view mask);
