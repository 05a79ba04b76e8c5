#include "net/executable_image.h"

#include <wintrust.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/shell/text.h"

namespace {

// The signature tables and version resources of our executables are a few kilobytes.
constexpr uint32_t kLargestTable = 1u << 20;
constexpr uint32_t kLargestResource = 1u << 20;

uint64_t FileSize(HANDLE file) {
  LARGE_INTEGER size{};
  return GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
}

bool ReadAt(HANDLE file, uint64_t offset, void* buffer, uint32_t size) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD read = 0;
  const bool whole = ReadFile(file, buffer, size, &read, &at) && read == size;
  // The system's check that follows reads the same handle from its start.
  LARGE_INTEGER start{};
  SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  return whole;
}

std::vector<uint8_t> ReadBytesAt(HANDLE file, uint64_t offset, uint32_t size) {
  std::vector<uint8_t> bytes(size);
  if (size != 0 && !ReadAt(file, offset, bytes.data(), size)) return {};
  return bytes;
}

uint16_t Word(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Dword(const uint8_t* p) { return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16) | static_cast<uint32_t>(p[3]) << 24; }

struct Section {
  uint32_t virtualAddress, virtualSize, rawOffset, rawSize;
};

// The headers the checks need: the data directories and the section table.
struct Image {
  uint64_t size = 0;
  std::vector<std::pair<uint32_t, uint32_t>> directories;  // address (or file offset), size
  std::vector<Section> sections;

  // The file offset of a relative virtual address range; none when no section holds it.
  std::optional<uint64_t> OffsetOf(uint32_t rva, uint32_t length) const {
    for (const Section& s : sections) {
      const uint32_t extent = std::min(std::max(s.virtualSize, s.rawSize), s.rawSize);
      if (rva >= s.virtualAddress && uint64_t{rva} - s.virtualAddress + length <= extent)
        return uint64_t{s.rawOffset} + (rva - s.virtualAddress);
    }
    return std::nullopt;
  }
};

std::optional<Image> ReadImage(HANDLE file) {
  Image image;
  image.size = FileSize(file);
  uint8_t dos[64];
  if (image.size < sizeof dos || !ReadAt(file, 0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') return std::nullopt;
  const uint32_t header = Dword(dos + 0x3C);
  uint8_t head[24 + 240];
  if (uint64_t{header} + sizeof head > image.size || !ReadAt(file, header, head, sizeof head)) return std::nullopt;
  if (std::memcmp(head, "PE\0\0", 4) != 0) return std::nullopt;
  const uint16_t sectionCount = Word(head + 6), optionalSize = Word(head + 20);
  const uint8_t* optional = head + 24;
  const uint16_t magic = Word(optional);
  uint32_t countAt = 0;
  if (magic == 0x10B) countAt = 92;
  else if (magic == 0x20B) countAt = 108;
  else return std::nullopt;
  const uint32_t count = std::min<uint32_t>(Dword(optional + countAt), 16);
  if (countAt + 4 + count * 8 > std::min<uint32_t>(optionalSize, 240)) return std::nullopt;
  for (uint32_t i = 0; i < count; ++i)
    image.directories.emplace_back(Dword(optional + countAt + 4 + i * 8), Dword(optional + countAt + 8 + i * 8));
  const uint64_t sectionsAt = uint64_t{header} + 24 + optionalSize;
  if (sectionCount > 96 || sectionsAt + sectionCount * 40ull > image.size) return std::nullopt;
  const std::vector<uint8_t> table = ReadBytesAt(file, sectionsAt, sectionCount * 40u);
  if (table.size() != sectionCount * 40u) return std::nullopt;
  for (uint16_t i = 0; i < sectionCount; ++i) {
    const uint8_t* s = table.data() + i * 40;
    image.sections.push_back({Dword(s + 12), Dword(s + 8), Dword(s + 20), Dword(s + 16)});
  }
  return image;
}

constexpr std::size_t kSecurityDirectory = 4, kResourceDirectory = 2;

// The length of the DER element at the start, header included; 0 when malformed.
uint64_t DerLength(const uint8_t* der, uint64_t available) {
  if (available < 2) return 0;
  uint64_t header = 2, length = der[1];
  if (length & 0x80) {
    const uint64_t count = length & 0x7F;
    if (count == 0 || count > 4 || available < 2 + count) return 0;
    length = 0;
    for (uint64_t i = 0; i < count; ++i) length = length << 8 | der[2 + i];
    header += count;
  }
  return header + length <= available ? header + length : 0;
}

// ---- the version resource ----

// The single subdirectory entry of a resource directory for the id (or the first entry
// when id is 0): its offset within the resource section, with the subdirectory flag.
std::optional<uint32_t> ResourceEntry(const std::vector<uint8_t>& resources, uint32_t directory, uint32_t id) {
  if (uint64_t{directory} + 16 > resources.size()) return std::nullopt;
  const uint8_t* d = resources.data() + directory;
  const uint32_t named = Word(d + 12), ids = Word(d + 14);
  const uint64_t entries = uint64_t{named} + ids;
  if (directory + 16 + entries * 8 > resources.size()) return std::nullopt;
  for (uint64_t i = 0; i < entries; ++i) {
    const uint8_t* e = d + 16 + i * 8;
    const uint32_t name = Dword(e);
    if (id == 0 || (!(name & 0x80000000u) && name == id)) return Dword(e + 4);
  }
  return std::nullopt;
}

// A child block of a version resource: its length, value length, key and where its value
// and children start.
struct VersionBlock {
  uint32_t at = 0, length = 0, valueLength = 0, valueAt = 0, childrenAt = 0;
  bool text = false;
  std::wstring key;
};

uint32_t Align4(uint32_t offset) { return (offset + 3) & ~3u; }

std::optional<VersionBlock> ReadBlock(const std::vector<uint8_t>& data, uint32_t at, uint32_t end) {
  VersionBlock block;
  block.at = at;
  if (uint64_t{at} + 6 > end) return std::nullopt;
  block.length = Word(data.data() + at);
  block.valueLength = Word(data.data() + at + 2);
  block.text = Word(data.data() + at + 4) == 1;
  if (block.length < 6 || uint64_t{at} + block.length > end) return std::nullopt;
  uint32_t p = at + 6;
  for (;; p += 2) {
    if (p + 2 > at + block.length) return std::nullopt;
    const wchar_t c = static_cast<wchar_t>(Word(data.data() + p));
    if (c == 0) break;
    block.key += c;
  }
  block.valueAt = Align4(p + 2);
  const uint32_t valueBytes = block.text ? block.valueLength * 2 : block.valueLength;
  if (uint64_t{block.valueAt} + valueBytes > uint64_t{at} + block.length) return std::nullopt;
  block.childrenAt = Align4(block.valueAt + valueBytes);
  return block;
}

std::optional<ExecutableVersion> ParseVersionResource(const std::vector<uint8_t>& data) {
  const std::optional<VersionBlock> root = ReadBlock(data, 0, static_cast<uint32_t>(data.size()));
  if (!root || root->key != L"VS_VERSION_INFO" || root->valueLength < 52) return std::nullopt;
  const uint8_t* fixed = data.data() + root->valueAt;
  if (Dword(fixed) != 0xFEEF04BDu) return std::nullopt;
  ExecutableVersion version;
  const uint32_t ms = Dword(fixed + 16), ls = Dword(fixed + 20);
  version.product = {static_cast<uint16_t>(ms >> 16), static_cast<uint16_t>(ms), static_cast<uint16_t>(ls >> 16),
                     static_cast<uint16_t>(ls)};
  const uint32_t end = root->length;
  for (uint32_t at = root->childrenAt; at < end;) {
    const std::optional<VersionBlock> info = ReadBlock(data, at, end);
    if (!info) break;
    if (info->key == L"StringFileInfo") {
      const std::optional<VersionBlock> table = ReadBlock(data, info->childrenAt, info->at + info->length);
      if (!table) return std::nullopt;
      bool named = false, versioned = false;  // the first of each counts
      for (uint32_t s = table->childrenAt; s < table->at + table->length;) {
        const std::optional<VersionBlock> value = ReadBlock(data, s, table->at + table->length);
        if (!value) break;
        bool& seen = value->key == L"ProductName" ? named : versioned;
        if (!seen && (value->key == L"ProductVersion" || value->key == L"ProductName")) {
          seen = true;
          std::wstring textValue;
          for (uint32_t p = value->valueAt; p + 2 <= value->at + value->length; p += 2) {
            const wchar_t c = static_cast<wchar_t>(Word(data.data() + p));
            if (c == 0) break;
            textValue += c;
          }
          (value->key == L"ProductName" ? version.productName : version.productText) = FromWide(textValue);
        }
        s = Align4(s + value->length);
      }
      return version;
    }
    at = Align4(at + info->length);
  }
  return version;
}

}  // namespace

bool CertificateTableIsSound(HANDLE file) {
  const std::optional<Image> image = ReadImage(file);
  if (!image) return false;
  if (image->directories.size() <= kSecurityDirectory) return true;
  const auto [offset, size] = image->directories[kSecurityDirectory];
  if (offset == 0 && size == 0) return true;
  if (offset == 0 || offset % 8 != 0 || size < 8 || size > kLargestTable || uint64_t{offset} + size != image->size)
    return false;
  const std::vector<uint8_t> table = ReadBytesAt(file, offset, size);
  if (table.size() != size) return false;
  const uint32_t length = Dword(table.data());
  if (Word(table.data() + 4) != WIN_CERT_REVISION_2_0 || Word(table.data() + 6) != WIN_CERT_TYPE_PKCS_SIGNED_DATA)
    return false;
  if (length <= 8 || length > size || size - length >= 8 || table[8] != 0x30) return false;
  const uint64_t end = 8 + DerLength(table.data() + 8, length - 8);
  if (end == 8 || size - end >= 8) return false;
  return std::all_of(table.begin() + static_cast<std::ptrdiff_t>(end), table.end(), [](uint8_t b) { return b == 0; });
}

std::optional<ExecutableVersion> ReadExecutableVersion(HANDLE file) {
  const std::optional<Image> image = ReadImage(file);
  if (!image || image->directories.size() <= kResourceDirectory) return std::nullopt;
  const auto [rva, size] = image->directories[kResourceDirectory];
  if (rva == 0 || size == 0 || size > kLargestResource) return std::nullopt;
  const std::optional<uint64_t> at = image->OffsetOf(rva, size);
  if (!at) return std::nullopt;
  const std::vector<uint8_t> resources = ReadBytesAt(file, *at, size);
  if (resources.size() != size) return std::nullopt;
  // Type RT_VERSION, then its first name, then its first language: a data entry.
  std::optional<uint32_t> entry = ResourceEntry(resources, 0, 16);
  if (!entry || !(*entry & 0x80000000u)) return std::nullopt;
  entry = ResourceEntry(resources, *entry & 0x7FFFFFFFu, 0);
  if (!entry || !(*entry & 0x80000000u)) return std::nullopt;
  entry = ResourceEntry(resources, *entry & 0x7FFFFFFFu, 0);
  if (!entry || (*entry & 0x80000000u) || uint64_t{*entry} + 16 > resources.size()) return std::nullopt;
  const uint32_t dataRva = Dword(resources.data() + *entry), dataSize = Dword(resources.data() + *entry + 4);
  if (dataSize == 0 || dataSize > kLargestResource) return std::nullopt;
  const std::optional<uint64_t> dataAt = image->OffsetOf(dataRva, dataSize);
  if (!dataAt) return std::nullopt;
  const std::vector<uint8_t> data = ReadBytesAt(file, *dataAt, dataSize);
  if (data.size() != dataSize) return std::nullopt;
  return ParseVersionResource(data);
}

std::string_view TrimVersionText(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";
  const std::size_t begin = text.find_first_not_of(kWhiteSpace);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kWhiteSpace) - begin + 1);
}

bool IsNewerVersion(const FixedVersion& candidate, const FixedVersion& running) { return candidate > running; }

std::optional<FixedVersion> ParseVersionText(std::string_view text) {
  text = TrimVersionText(text);
  FixedVersion version{};
  std::size_t part = 0, digits = 0;
  uint32_t value = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '.') {
      if (digits == 0 || part == version.size()) return std::nullopt;
      version[part++] = static_cast<uint16_t>(value);
      value = 0;
      digits = 0;
      continue;
    }
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
    if (++digits > 5 || value > 0xFFFF) return std::nullopt;
  }
  return version;
}
