// The program ended in order while its ringtone sounds or its device still opens, by each road a
// person, the system or another program takes: under Wine, a process that ends while a thread
// plays a track through GStreamer dies of a segmentation fault, so the end must close the device
// on the thread that opened it first. Wine tells a Windows parent the code the program ended
// with even then; the host's shell sees the fault, so the program is started from there.
#include <windows.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>

#include "app/shell/ringtone_files.h"
#include "app/shell/text.h"
#include "app/startup/program_driver.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

using namespace program_test;

// The alert link right of the start button: "提醒", and "停止" from its press.
constexpr POINT kAlertLink{527, 481};
constexpr RECT kAlertLinkArea{495, 462, 560, 500};

// Whether 32-bit programs run under user-mode emulation here (scripts/lib/test32.sh says so):
// there the system has no MP3 decoder, and the ringtone opens nothing.
bool EmulatedRoad() { return GetEnvironmentVariableW(L"MARLO_32BIT_EMULATED", nullptr, 0) > 0; }

// A path that CMake wrote with forward slashes, as Windows writes it.
std::wstring WindowsPath(const char* path) {
  std::wstring wide = ToWide(path);
  for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
  return wide;
}

// What the host's shell saw at the program's end (tests/support/host_exit_status.sh), once there.
std::string HostStatus(const std::wstring& file) {
  std::string status;
  test::PumpUntil(
      [&] {
        status = test::ReadFileBytes(file).value_or("");
        return !status.empty();
      },
      10000);
  while (!status.empty() && (status.back() == '\n' || status.back() == '\r')) status.pop_back();
  return status;
}

// Whether the process has loaded the module: Wine's decoder comes in as the device opens a track.
bool HasModule(DWORD process, const wchar_t* name) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE | TH32CS_SNAPMODULE32, process);
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  MODULEENTRY32W module{};
  module.dwSize = sizeof module;
  bool found = false;
  for (BOOL more = Module32FirstW(snapshot, &module); more && !found; more = Module32NextW(snapshot, &module))
    found = _wcsicmp(module.szModule, name) == 0;
  CloseHandle(snapshot);
  return found;
}

// The audio frames of the built-in piano phrase (an MPEG-1 Layer III stream at a constant rate),
// without the frame in front that tells its length: repeated, they play as one long track.
std::string PianoFrames() {
  const std::string piano = test::ExpectedRingtone(3);
  if (piano.size() < 4 || static_cast<uint8_t>(piano[0]) != 0xFF || (static_cast<uint8_t>(piano[1]) & 0xFE) != 0xFA)
    return {};
  static constexpr int kKilobitsPerSecond[16] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0};
  static constexpr int kSampleRates[4] = {44100, 48000, 32000, 0};
  const uint8_t rates = static_cast<uint8_t>(piano[2]);
  const int bitrate = kKilobitsPerSecond[rates >> 4] * 1000, sampleRate = kSampleRates[(rates >> 2) & 3];
  if (bitrate == 0 || sampleRate == 0) return {};
  const size_t first = static_cast<size_t>(144 * bitrate / sampleRate + ((rates >> 1) & 1));
  return first < piano.size() ? piano.substr(first) : std::string();
}

// An ID3v2.4 tag with one frame of that many bytes, which the decoder reads through before the
// track: the device's open takes its time.
std::string Id3Tag(size_t frameBytes) {
  auto syncsafe = [](size_t n) {
    return std::string{static_cast<char>(n >> 21 & 0x7F), static_cast<char>(n >> 14 & 0x7F),
                       static_cast<char>(n >> 7 & 0x7F), static_cast<char>(n & 0x7F)};
  };
  const std::string frame = "PRIV" + syncsafe(frameBytes) + std::string(2, '\0') + std::string(frameBytes, 'x');
  return std::string("ID3\x04\x00\x00", 6) + syncsafe(frame.size()) + frame;
}

// When the end comes: a long track that plays, or a large file that is still opening.
struct Ringing {
  const char* name;
  size_t tagBytes;  // a tag in front of 2 MB of audio (five minutes); 0 for none
  bool opened;      // the end comes once the device has opened, else while it opens
};

// The roads by which a person, the system or another program ends the program in order; the
// pointer is over the main window, so its caption tab shows. Each notes when it sent the end.
struct EndRoad {
  const char* name;
  std::function<void(Program&, double& sentAt)> send;
};

void PrintTo(const std::tuple<Ringing, EndRoad>& c, std::ostream* out) {
  *out << std::get<0>(c).name << std::get<1>(c).name;
}

void ClickCloseCross(Program& program, double& sentAt) {
  ASSERT_TRUE(PointerTo(program.At(kCloseButton)));
  sentAt = NowMs();
  Click();
}

void ClickMenuExit(Program& program, double& sentAt) {
  ASSERT_TRUE(PointerTo(program.At(kMenuButton)));
  Click();
  HWND menu = program.ShownMainMenu();
  ASSERT_TRUE(menu);
  RECT place{};
  GetWindowRect(menu, &place);
  // "退出", the fourth item of 35 pixels.
  ASSERT_TRUE(PointerTo({place.left + 75, place.top + 20 + 3 * 35}));
  sentAt = NowMs();
  Click();
}

void PostClose(Program& program, double& sentAt) {
  sentAt = NowMs();
  PostMessageW(program.window(), WM_CLOSE, 0, 0);
}

void SendSessionEnd(Program& program, double& sentAt) {
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(program.window(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  sentAt = NowMs();
  SendMessageTimeoutW(program.window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 10000, &answer);
}

class ProgramEndedWhileRinging : public ProgramUse, public testing::WithParamInterface<std::tuple<Ringing, EndRoad>> {};

TEST_P(ProgramEndedWhileRinging, EndsWithZeroAndItsSettingsWritten) {
  const auto& [ringing, road] = GetParam();
  const std::string frames = PianoFrames();
  ASSERT_FALSE(frames.empty()) << "the built-in piano phrase as frames";
  std::string track = ringing.tagBytes ? Id3Tag(ringing.tagBytes) : std::string();
  track.reserve(track.size() + (2u << 20) + frames.size());
  while (track.size() < ringing.tagBytes + (2u << 20)) track += frames;
  const std::wstring ringtone = folder_ + L"long ringtone.mp3";
  const std::string ringtonePath = FromWide(ringtone);
  // No opacity: the end writes it.
  PrepareSettings(SettingsText({{"mp3lj", ringtonePath.c_str()}}));
  ASSERT_TRUE(test::WriteFileBytes(ringtone, track));
  // HOST_STATUS_DIR is a folder of the host under Z:, the root.
  const std::wstring statusFile = WindowsPath(HOST_STATUS_DIR) + L"\\host_exit_status.txt";
  DeleteFileW(statusFile.c_str());
  Program program;
  ASSERT_TRUE(program.StartThroughHost(WindowsPath(HOST_EXIT_STATUS_SCRIPT), std::string(HOST_STATUS_DIR).substr(2) +
                                                                                "/host_exit_status.txt"));

  // "提醒" plays the ringtone by hand; its caption turns to "停止" at once.
  ASSERT_TRUE(program.Hover());
  const test::PixelBuffer link = test::ReadScreenPixels(program.Area(kAlertLinkArea));
  ASSERT_TRUE(PointerTo(program.At(kAlertLink)));
  Click();
  ASSERT_TRUE(Program::WaitForChange(program.Area(kAlertLinkArea), link, 20)) << "the press was not taken";
  if (program.process().Width() == 32 && EmulatedRoad()) {
    std::printf("the ringtone's sound is not checked under emulation: the device opens nothing there\n");
  } else if (ringing.opened) {
    EXPECT_TRUE(test::PumpUntil([&] { return HasModule(program.process().ProcessId(), L"winegstreamer.dll"); }, 20000))
        << "the device did not reach the decoder";
    // The open of a small track is over well within the time the window takes to hold still.
    ASSERT_TRUE(program.Hover());
  }
  double closed = 0;
  ASSERT_NO_FATAL_FAILURE(road.send(program, closed));
  ASSERT_TRUE(program.process().Wait(30000)) << "still running 30 s after the close";
  std::printf("%s, %s: the process ended %.0f ms after the close\n", ringing.name, road.name, NowMs() - closed);
  EXPECT_EQ(program.process().ExitCode(), 0u);
  EXPECT_EQ(HostStatus(statusFile), "0") << "139: the process died of a segmentation fault on its way out";
  EXPECT_EQ(Setting(L"cktmd"), "200") << "the end saved the settings";
  DeleteFileW(statusFile.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Roads, ProgramEndedWhileRinging,
    testing::Combine(testing::Values(Ringing{"Sounding", 0, true}, Ringing{"Opening", 28u << 20, false}),
                     testing::Values(EndRoad{"CaptionCross", ClickCloseCross}, EndRoad{"MenuExit", ClickMenuExit},
                                     EndRoad{"WmClose", PostClose}, EndRoad{"WmEndSession", SendSessionEnd})),
    [](const testing::TestParamInfo<std::tuple<Ringing, EndRoad>>& c) {
      return std::string(std::get<0>(c.param).name) + std::get<1>(c.param).name;
    });

}  // namespace
