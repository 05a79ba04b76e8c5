#pragma once

// A growable byte buffer used as a memory file: byte strings are assembled in it piece by piece
// and read back whole. One object owns one buffer (move-only); an unopened or moved-from one
// holds nothing and ignores writes.

#include <cstdint>
#include <optional>
#include <span>

#include "app/shell/text.h"

class ByteBuffer {
 public:
  ByteBuffer() = default;
  ByteBuffer(ByteBuffer&& other) noexcept;
  ByteBuffer& operator=(ByteBuffer&& other) noexcept;
  ByteBuffer(const ByteBuffer&) = delete;
  ByteBuffer& operator=(const ByteBuffer&) = delete;
  ~ByteBuffer() = default;

  // A new, empty buffer; what was held before goes.
  void Open();
  bool IsOpen() const { return open_; }
  int GetLength() const { return static_cast<int>(bytes_.size()); }

  // Offsets count bytes from the start, from 0; one below 0 is the start, one past the end the end.
  // From the offset, at most length bytes. With neither given, everything; an offset given without
  // a length reads nothing.
  ByteSet Read(std::optional<int> offset = std::nullopt, std::optional<int> length = std::nullopt) const;
  // The bytes become the whole content.
  void ReplaceContent(std::span<const uint8_t> bytes);
  void Clear() { bytes_.clear(); }
  void Append(std::span<const uint8_t> bytes);
  // The bytes go in at the offset; what stood there moves up.
  void Insert(int offset, std::span<const uint8_t> bytes);
  // Count bytes from the offset go (as many as there are); what follows moves down.
  void DeleteRange(int offset, int count);

 private:
  std::size_t Place(int offset) const;

  bool open_ = false;
  ByteSet bytes_;
};
