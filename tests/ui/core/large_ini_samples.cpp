#include "ui/core/large_ini_samples.h"

#include <cstdint>

namespace test {

std::string EmptyLinesIni() {
  std::string text;
  while (text.size() < kLargeIniBytes) text += "\r\n";
  return text;
}

std::string ManyKeysIni() {
  std::string text = "[键]\r\n";
  for (int key = 0; text.size() < kLargeIniBytes; ++key)
    text += "k" + std::to_string(key) + "=" + std::to_string(key % 1000) + "\r\n";
  return text;
}

std::string ManySectionsIni() {
  std::string text;
  for (int section = 0; text.size() < kLargeIniBytes; ++section)
    text += "[节" + std::to_string(section) + "]\r\nk=" + std::to_string(section) + "\r\n";
  return text;
}

std::string RepeatedNamesIni() {
  std::string text;
  for (int mention = 0; text.size() < kLargeIniBytes; ++mention)
    text += "[s" + std::to_string(mention % 1000) + "]\r\nk" + std::to_string(mention % 3) + "=" +
            std::to_string(mention) + "\r\n";
  return text;
}

std::string BinaryJunkIni() {
  std::string text(kLargeIniBytes, '\0');
  uint32_t state = 12345;
  for (char& byte : text) {
    state = state * 1103515245 + 12345;
    byte = static_cast<char>(state >> 24);
  }
  for (size_t at = 0; at + 11 < text.size(); at += 40 + static_cast<unsigned char>(text[at]) % 40) {
    text.replace(at, 2, "\r\n");
    if (text[at + 2] & 1) text[at + 2] = '[';
    text[at + 10] = '=';
  }
  return text;
}

std::string LoneLeadBytesIni() {
  std::string text = "[节\x81]\r\n";
  for (int key = 0; text.size() < kLargeIniBytes; ++key) text += "\xFE" + std::to_string(key) + "\x81=\x81\r\n";
  return text + std::string(kLargeIniBytes, '\x81');
}

std::string NoFinalLineBreakIni() { return "[s]\r\nk=" + std::string(kLargeIniBytes, 'x'); }

std::string LoneLineEndsIni() {
  std::string text = "[s]\r";
  while (text.size() < kLargeIniBytes) text += "k=v\rx=y\n";
  return text;
}

std::string LongSectionNameIni() {
  std::string text = "[" + std::string(kLargeIniBytes / 2, 'n') + "]\r\n";
  for (int key = 0; text.size() < kLargeIniBytes; ++key) text += "k" + std::to_string(key) + "=1\r\n";
  return text;
}

std::vector<LargeIniSample> LargeIniSamples() {
  return {{"empty lines", EmptyLinesIni()},
          {"87k keys in one section", ManyKeysIni()},
          {"48k sections", ManySectionsIni()},
          {"repeated sections and keys", RepeatedNamesIni()},
          {"binary junk", BinaryJunkIni()},
          {"lone GBK lead bytes", LoneLeadBytesIni()},
          {"no final line break", NoFinalLineBreakIni()},
          {"CR and LF alone", LoneLineEndsIni()},
          {"half-megabyte section name", LongSectionNameIni()}};
}

}  // namespace test
