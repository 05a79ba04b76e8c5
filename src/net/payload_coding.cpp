#include "net/payload_coding.h"

#include <utility>

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::array<uint8_t, 256> Rc4KeySchedule(std::string_view key) {
  std::array<uint8_t, 256> state;
  for (int i = 0; i < 256; ++i) state[i] = static_cast<uint8_t>(i);
  if (key.empty()) return state;
  uint8_t j = 0;
  for (int i = 0; i < 256; ++i) {
    j = static_cast<uint8_t>(j + state[i] + static_cast<uint8_t>(key[i % key.size()]));
    std::swap(state[i], state[j]);
  }
  return state;
}

ByteSet Rc4Crypt(std::string_view bytes, std::string_view key) {
  std::array<uint8_t, 256> state = Rc4KeySchedule(key);
  ByteSet output(bytes.size());
  uint8_t i = 0, j = 0;
  for (std::size_t k = 0; k < bytes.size(); ++k) {
    i = static_cast<uint8_t>(i + 1);
    j = static_cast<uint8_t>(j + state[i]);
    std::swap(state[i], state[j]);
    output[k] = static_cast<uint8_t>(static_cast<uint8_t>(bytes[k]) ^ state[static_cast<uint8_t>(state[i] + state[j])]);
  }
  return output;
}

std::string BytesToHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 0x0F];
  }
  return hex;
}

std::optional<ByteSet> HexToBytes(std::string_view text) {
  ByteSet bytes;
  bytes.reserve(text.size() / 2);
  int high = -1;
  for (char c : text) {
    if (c == ' ') continue;
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

std::optional<int64_t> HexToNumber(std::string_view text) {
  if (text.empty() || text.size() > 16) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value << 4 | static_cast<uint64_t>(digit);
  }
  if (value > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
  return static_cast<int64_t>(value);
}

std::string EncryptPayload(std::string_view text, std::string_view key) {
  if (key.empty()) return std::string(text);
  const ByteSet coded = Rc4Crypt(text, key);
  return BytesToHex(std::string_view(reinterpret_cast<const char*>(coded.data()), coded.size()));
}

std::string DecryptPayload(std::string_view hex, std::string_view key) {
  if (key.empty()) return std::string(hex);
  const std::optional<ByteSet> bytes = HexToBytes(hex);
  if (!bytes) return {};
  const ByteSet plain = Rc4Crypt(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), key);
  return std::string(plain.begin(), plain.end());
}
