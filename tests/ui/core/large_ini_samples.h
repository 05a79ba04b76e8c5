#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace test {

// Settings files of about a megabyte in the shapes that stress a loader: many lines, many
// keys, many sections, junk, broken double-byte characters, odd line ends. Deterministic.
struct LargeIniSample {
  const char* name;
  std::string text;
};

inline constexpr std::size_t kLargeIniBytes = std::size_t{1} << 20;

std::string EmptyLinesIni();
// "[键]" and then k0=0, k1=1, ... k1000=0, ... (about 87 thousand keys).
std::string ManyKeysIni();
// [节0] k=0, [节1] k=1, ... (about 48 thousand sections).
std::string ManySectionsIni();
// [s(i mod 1000)] k(i mod 3)=i for i = 0, 1, ...: the same sections and keys again and again.
std::string RepeatedNamesIni();
// Bytes of every value, with a line break every 40 to 80 bytes, and brackets and equals
// signs among them.
std::string BinaryJunkIni();
// "[节\x81]", then keys "\xFE<i>\x81" with the value "\x81", then a megabyte of 0x81.
std::string LoneLeadBytesIni();
// [s] and one megabyte-long value with no line break at the end.
std::string NoFinalLineBreakIni();
// "[s]\r" and then "k=v\rx=y\n" again and again: no CR LF anywhere.
std::string LoneLineEndsIni();

// A section whose name is half a megabyte long, with keys filling the other half.
std::string LongSectionNameIni();

// Every sample above, by name.
std::vector<LargeIniSample> LargeIniSamples();

}  // namespace test
