#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/shell/text.h"

// The coding of the server's payloads: RC4 under the build's secret, carried as hexadecimal
// text. RC4 is what the server speaks; it hides the payload from casual eyes, while https
// is what protects it.

// The RC4 state after the key schedule of the key's bytes (no bytes of the key stream are
// dropped). An empty key gives the identity state.
std::array<uint8_t, 256> Rc4KeySchedule(std::string_view key);
// RC4 of the bytes; the same call encrypts and decrypts.
ByteSet Rc4Crypt(std::string_view bytes, std::string_view key);

// Two upper-case hexadecimal digits per byte.
std::string BytesToHex(std::string_view bytes);
// The bytes of a hexadecimal text, spaces ignored; nothing when another character occurs or
// the digits do not pair up, so that a damaged text gives no bytes rather than wrong ones.
std::optional<ByteSet> HexToBytes(std::string_view text);
// The value of a text of 1 to 16 hexadecimal digits (either case) that fits in 63 bits.
std::optional<int64_t> HexToNumber(std::string_view text);

// Upper-case hexadecimal RC4 of the text; the text itself for an empty key.
std::string EncryptPayload(std::string_view text, std::string_view key);
// The inverse: the text itself for an empty key; empty when the text is not hexadecimal.
std::string DecryptPayload(std::string_view hex, std::string_view key);
