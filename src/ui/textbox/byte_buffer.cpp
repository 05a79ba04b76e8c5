#include "ui/textbox/byte_buffer.h"

#include <algorithm>
#include <utility>

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : open_(std::exchange(other.open_, false)), bytes_(std::exchange(other.bytes_, {})) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
  if (this != &other) {
    open_ = std::exchange(other.open_, false);
    bytes_ = std::exchange(other.bytes_, {});
  }
  return *this;
}

void ByteBuffer::Open() {
  bytes_.clear();
  open_ = true;
}

std::size_t ByteBuffer::Place(int offset) const {
  return std::min(bytes_.size(), static_cast<std::size_t>(std::max(0, offset)));
}

ByteSet ByteBuffer::Read(std::optional<int> offset, std::optional<int> length) const {
  const std::size_t from = Place(offset.value_or(0));
  const int wanted = length ? *length : offset ? 0 : GetLength();
  const std::size_t count = std::min(bytes_.size() - from, static_cast<std::size_t>(std::max(0, wanted)));
  const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(from);
  return ByteSet(start, start + static_cast<std::ptrdiff_t>(count));
}

void ByteBuffer::ReplaceContent(std::span<const uint8_t> bytes) {
  if (!open_) return;
  bytes_.assign(bytes.begin(), bytes.end());
}

void ByteBuffer::Append(std::span<const uint8_t> bytes) {
  if (open_) bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}

void ByteBuffer::Insert(int offset, std::span<const uint8_t> bytes) {
  if (open_) bytes_.insert(bytes_.begin() + static_cast<std::ptrdiff_t>(Place(offset)), bytes.begin(), bytes.end());
}

void ByteBuffer::DeleteRange(int offset, int count) {
  const std::size_t from = Place(offset);
  const std::size_t removed = std::min(bytes_.size() - from, static_cast<std::size_t>(std::max(0, count)));
  const auto start = bytes_.begin() + static_cast<std::ptrdiff_t>(from);
  bytes_.erase(start, start + static_cast<std::ptrdiff_t>(removed));
}
