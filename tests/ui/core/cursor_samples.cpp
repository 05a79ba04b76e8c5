#include "ui/core/cursor_samples.h"

#include "../drawing/image_samples.h"
#include "app/shell/files.h"
#include "app/shell/text.h"

namespace test {

namespace {

void Put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value) { std::memcpy(&bytes[at], &value, 2); }
void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) { std::memcpy(&bytes[at], &value, 4); }

void AppendChunk(std::vector<uint8_t>& out, const RiffChunk& chunk) {
  const size_t at = out.size();
  out.resize(at + 8);
  std::memcpy(&out[at], chunk.id.data(), 4);
  Put32(out, at + 4, chunk.size.value_or(static_cast<uint32_t>(chunk.data.size())));
  out.insert(out.end(), chunk.data.begin(), chunk.data.end());
  if (chunk.data.size() % 2 != 0) out.push_back(0);
}

std::vector<uint8_t> Words(const std::vector<uint32_t>& values) {
  std::vector<uint8_t> bytes(4 * values.size());
  for (size_t i = 0; i < values.size(); ++i) Put32(bytes, 4 * i, values[i]);
  return bytes;
}

}  // namespace

std::vector<uint8_t> CursorFile(int images, uint16_t type, uint16_t bits) {
  const uint32_t colours = bits <= 8 ? 1u << bits : 0;
  const uint32_t imageSize = sizeof(BITMAPINFOHEADER) + 4 * colours + (32 * bits / 8) * 32 + 4 * 32;
  std::vector<uint8_t> file(6 + 16 * static_cast<size_t>(images));
  Put16(file, 2, type);
  Put16(file, 4, static_cast<uint16_t>(images));
  for (int i = 0; i < images; ++i) {
    const size_t entry = 6 + 16 * static_cast<size_t>(i);
    file[entry] = 32;
    file[entry + 1] = 32;
    Put16(file, entry + 4, 3);  // hot spot
    Put16(file, entry + 6, 4);
    Put32(file, entry + 8, imageSize);
    Put32(file, entry + 12, static_cast<uint32_t>(file.size() + i * imageSize));
  }
  for (int i = 0; i < images; ++i) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = 32;
    header.biHeight = 64;  // colour and mask
    header.biPlanes = 1;
    header.biBitCount = bits;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&header);
    file.insert(file.end(), bytes, bytes + sizeof header);
    file.resize(file.size() + imageSize - sizeof header, i == 0 ? 0xFF : 0x00);
  }
  return file;
}

std::vector<uint8_t> PngCursorFile() {
  const std::vector<uint8_t> png = MakePng(32, 32, [](int x, int y) { return x < y ? 0xFF000000u : 0u; });
  std::vector<uint8_t> file = CursorFile(1);
  file.resize(22);
  Put32(file, 14, static_cast<uint32_t>(png.size()));
  file.insert(file.end(), png.begin(), png.end());
  return file;
}

std::vector<uint8_t> SolidCursorFile(uint32_t rgb, uint16_t hotX, uint16_t hotY) {
  std::vector<uint8_t> file = CursorFile(1);
  Put16(file, 10, hotX);
  Put16(file, 12, hotY);
  const size_t pixels = 22 + sizeof(BITMAPINFOHEADER);
  for (size_t i = 0; i < 32 * 32; ++i) Put32(file, pixels + 4 * i, 0xFF000000u | rgb);
  std::fill(file.begin() + static_cast<ptrdiff_t>(pixels + 4 * 32 * 32), file.end(), uint8_t{0});  // AND mask: opaque
  return file;
}

std::vector<uint8_t> ZeroWidthCursorFile() {
  std::vector<uint8_t> file = CursorFile(1);
  file.resize(22 + sizeof(BITMAPINFOHEADER));
  Put32(file, 14, sizeof(BITMAPINFOHEADER));
  Put32(file, 22 + 4, 0);  // biWidth
  return file;
}

size_t FindTag(const std::vector<uint8_t>& bytes, const char* tag, int nth) {
  for (size_t at = 0; at + 4 <= bytes.size(); ++at)
    if (std::memcmp(&bytes[at], tag, 4) == 0 && nth-- == 0) return at;
  return std::string::npos;
}

RiffChunk RiffList(const std::string& type, const std::vector<RiffChunk>& chunks) {
  RiffChunk list{"LIST", std::vector<uint8_t>(type.begin(), type.end()), std::nullopt};
  for (const RiffChunk& chunk : chunks) AppendChunk(list.data, chunk);
  return list;
}

std::vector<uint8_t> RiffFile(const std::string& form, const std::vector<RiffChunk>& chunks) {
  std::vector<uint8_t> file(12);
  std::memcpy(&file[0], "RIFF", 4);
  std::memcpy(&file[8], form.data(), 4);
  for (const RiffChunk& chunk : chunks) AppendChunk(file, chunk);
  Put32(file, 4, static_cast<uint32_t>(file.size() - 8));
  return file;
}

AnimatedCursorParts AnimatedCursor(const std::vector<uint32_t>& frameColours) {
  AnimatedCursorParts parts;
  for (uint32_t colour : frameColours) parts.frames.push_back(SolidCursorFile(colour));
  parts.frameCount = parts.steps = static_cast<uint32_t>(frameColours.size());
  return parts;
}

std::vector<uint8_t> AnimatedCursorFile(const AnimatedCursorParts& parts) {
  std::vector<RiffChunk> chunks = parts.before;
  std::vector<uint8_t> header = Words({parts.headerSize, parts.frameCount, parts.steps, 0, 0, 0, 0, parts.displayRate,
                                       parts.flags});
  header.resize(parts.headerSize);
  chunks.push_back({"anih", header, std::nullopt});
  if (!parts.rates.empty()) chunks.push_back({"rate", Words(parts.rates), std::nullopt});
  if (!parts.sequence.empty()) chunks.push_back({"seq ", Words(parts.sequence), std::nullopt});
  std::vector<RiffChunk> icons;
  for (const std::vector<uint8_t>& frame : parts.frames) icons.push_back({"icon", frame, std::nullopt});
  chunks.push_back(RiffList("fram", icons));
  return RiffFile("ACON", chunks);
}

std::vector<NamedFile> WellFormedCursorFiles() {
  AnimatedCursorParts sequenced = AnimatedCursor({0xFF0000, 0x00FF00});
  sequenced.steps = 3;
  sequenced.sequence = {1, 0, 1};
  sequenced.flags |= 2;
  return {{"a cursor file", "well.cur", SolidCursorFile(0x0000FF)},
          {"an animated cursor file", "well.ani", AnimatedCursorFile(sequenced)}};
}

std::vector<NamedFile> HostileCursorFiles() {
  const std::vector<uint8_t> twoFrames = AnimatedCursorFile(AnimatedCursor({0xFF0000, 0x00FF00}));
  // The first frame's directory entry: its image's offset, from the frame's own start.
  const size_t firstFrame = FindTag(twoFrames, "icon") + 8;
  AnimatedCursorParts overCounted = AnimatedCursor({0xFF0000, 0x00FF00});
  overCounted.frameCount = overCounted.steps = 3;
  AnimatedCursorParts emptyFrame = AnimatedCursor({0xFF0000, 0x00FF00});
  emptyFrame.frames[1].clear();
  std::vector<uint8_t> cut = twoFrames;
  cut.resize(cut.size() - 100);
  return {{"a bitmap 0 wide", "zero.cur", ZeroWidthCursorFile()},
          {"an entry past its chunk", "past.ani", With(twoFrames, firstFrame + 18, uint32_t{0x00F00000})},
          {"a chunk cut short", "cut.ani", cut},
          {"more frames counted than listed", "count.ani", AnimatedCursorFile(overCounted)},
          {"a frame of no bytes", "empty.ani", AnimatedCursorFile(emptyFrame)}};
}

ScratchFile::ScratchFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  static int made = 0;
  folder_ = FromWide(temp) + "光标" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made);
  CreateDirectoryW(ToWide(folder_).c_str(), nullptr);
  path_ = folder_ + "\\" + name;
  WriteWholeFile(path_, bytes);
}

ScratchFile::~ScratchFile() {
  DeleteFileW(ToWide(path_).c_str());
  RemoveDirectoryW(ToWide(folder_).c_str());
}

}  // namespace test
