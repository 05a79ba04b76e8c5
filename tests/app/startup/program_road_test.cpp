// The roads through the program that load the system libraries it loads only when first needed:
// the tips (comctl32), the colour and file dialogs (comdlg32, shell32), the ringtone at the end
// of a countdown (winmm), a file dropped on the window (shell32), and an update that downloads
// and checks a signed file (wininet, crypt32, wintrust). After each step the program still
// runs and answers. The 32-bit run starts the shipped 32-bit program and a 32-bit update probe
// (MARLO_PROGRAM_UNDER_TEST, MARLO_UPDATE_PROBE_UNDER_TEST); then the road is walked first with
// this build's own program and each picture of the program under test is compared with it.
#include <windows.h>
#include <wincrypt.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/files.h"
#include "app/shell/ringtone_files.h"
#include "app/shell/text.h"
#include "app/startup/program_driver.h"
#include "net/local_http_server.h"
#include "support/child_process.h"
#include "support/pixels.h"
#include "support/test_windows.h"

namespace {

using namespace program_test;

constexpr POINT kMaximiseButton{829, 25};
// The alert link right of the start button: "提醒", and "停止" while the ringtone plays.
constexpr RECT kAlertLinkArea{495, 462, 560, 500};
// In the settings window: its close button, the background colour picker, the ringtone name.
constexpr POINT kSettingsClose{462, 30};
constexpr POINT kBackgroundPicker{140, 140};
constexpr POINT kRingtoneName{150, 440};

// What a step showed, kept for the comparison with the other program's walk.
struct Shown {
  test::PixelBuffer picture;
  bool samePixels = true;  // false: only the size must match (a dialog that draws random colours)
};
using Album = std::map<std::string, Shown>;

void RightClick() {
  for (DWORD flags : {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP}) {
    INPUT button{};
    button.type = INPUT_MOUSE;
    button.mi.dwFlags = flags;
    SendInput(1, &button, sizeof(INPUT));
  }
}

RECT PlaceOf(HWND window) {
  RECT place{};
  GetWindowRect(window, &place);
  return place;
}

// "32bit" or "64bit": the width of the running program, for the names of its screenshots.
std::string WidthOf(test::ChildProcess& process) { return std::to_string(process.Width()) + "bit"; }

// A path that CMake wrote with forward slashes, as Windows writes it.
std::wstring WindowsPath(const char* path) {
  std::wstring wide = ToWide(path);
  for (wchar_t& c : wide) c = c == L'/' ? L'\\' : c;
  return wide;
}

// Whether 32-bit programs run under user-mode emulation here (scripts/lib/test32.sh says so).
bool EmulatedRoad() { return GetEnvironmentVariableW(L"MARLO_32BIT_EMULATED", nullptr, 0) > 0; }

std::string Unix(const std::wstring& windowsPath) {
  std::string path = FromWide(windowsPath);
  if (path.rfind("Z:", 0) == 0) path.erase(0, 2);
  for (char& c : path) c = c == '\\' ? '/' : c;
  return path;
}

class ProgramRoad : public ProgramUse {
 protected:
  // Walks the road with the program at that path; compares each picture with the reference's.
  void Walk(const std::wstring& exe, Album& album, const Album* reference) {
    test::RemoveFolder(folder_);
    // A countdown of three seconds with the ringtone on, as by default.
    PrepareSettings(SettingsText({{"yszsjxs", "00"}, {"yszsjfz", "00"}, {"yszsjm", "03"}}));
    Program program(exe);
    ASSERT_TRUE(program.Start());
    width_ = WidthOf(program.process());
    album_ = &album;
    reference_ = reference;

    ASSERT_TRUE(program.Hover());
    Record(program, "main window", program.WindowArea());
    test::SaveScreenshot(album.at("main window").picture, "program_road_main_window_" + width_);

    // Every control of the main window with a tip, each reached from the ground.
    const struct {
      const char* name;
      POINT at;
    } tipped[] = {{"menu", kMenuButton},
                  {"minimise", kMinimiseButton},
                  {"maximise", kMaximiseButton},
                  {"close", kCloseButton},
                  {"start", kStartButton}};
    for (const auto& control : tipped) {
      ASSERT_TRUE(program.Hover()) << control.name;
      RecordTip(program, program.At(control.at), std::string("tip ") + control.name);
      if (HasFatalFailure()) return;
    }

    // The main menu, and its first item: the settings window.
    ASSERT_TRUE(program.ClickCaptionButton(kMenuButton));
    HWND menu = program.ShownMainMenu();
    ASSERT_TRUE(menu);
    Record(program, "main menu", PlaceOf(menu));
    const RECT menuPlace = PlaceOf(menu);
    ASSERT_TRUE(PointerTo({menuPlace.left + 75, menuPlace.top + 20}));
    Click();
    HWND settings = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] { return (settings = program.VisibleWindowTitled(L"设置")) != nullptr; }, 10000));
    ASSERT_TRUE(WaitForSteadyPicture(PlaceOf(settings)));
    const RECT settingsPlace = PlaceOf(settings);
    const POINT origin{settingsPlace.left, settingsPlace.top};
    ASSERT_TRUE(PointerTo(Offset(POINT{240, 60}, origin)));
    ASSERT_TRUE(WaitForSteadyPicture(settingsPlace));
    Record(program, "settings window", settingsPlace);
    test::SaveScreenshot(album.at("settings window").picture, "program_road_settings_window_" + width_);
    RecordTip(program, Offset(kSettingsClose, origin), "tip settings close", Offset(POINT{240, 60}, origin));
    if (HasFatalFailure()) return;

    // The colour picker's dialog, opened and cancelled: its custom colours are random.
    ASSERT_TRUE(PointerTo(Offset(kBackgroundPicker, origin)));
    Click();
    RecordDialog(program, "colour dialog", "program_road_colour_dialog", false);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PointerTo(Offset(POINT{240, 60}, origin)));
    ASSERT_TRUE(WaitForSteadyPicture(settingsPlace));
    Record(program, "settings after the colour dialog", settingsPlace);

    // Under user-mode emulation Wine's own file dialog hangs now and then while drawing its folder box
    // (a program that only opens it does too), so that road leaves the step out.
    if (width_ == "32bit" && EmulatedRoad()) {
      std::printf("the ringtone file dialog is not opened under emulation: Wine's file dialog hangs there by chance\n");
    } else {
      RingtoneFileDialog(program, menu, settings, settingsPlace, origin);
      if (HasFatalFailure()) return;
    }

    ASSERT_TRUE(PointerTo(Offset(kSettingsClose, origin)));
    Click();
    ASSERT_TRUE(test::PumpUntil([&] { return program.VisibleWindowTitled(L"设置") == nullptr; }, 5000));

    // The countdown to zero, where the ringtone starts: the time panel all red.
    ASSERT_TRUE(program.Hover());
    ASSERT_TRUE(PointerTo(program.At(kStartButton)));
    ASSERT_TRUE(WaitForSteadyPicture(program.Area(kAlertLinkArea)));
    const test::PixelBuffer alertLink = test::ReadScreenPixels(program.Area(kAlertLinkArea));
    Click();
    const RECT panel = program.Area(kTimePanelArea);
    auto allRed = [](const test::PixelBuffer& shown) {
      for (const RECT& field : kFieldAreas)
        if (CountIn(shown, field, IsRed) < 200 || CountIn(shown, field, IsWhite) > 0) return false;
      for (const POINT& dot : kDotCentres)
        if (!IsRed(shown.RgbAt(dot.x, dot.y))) return false;
      return true;
    };
    ASSERT_TRUE(test::PumpUntil([&] { return allRed(test::ReadScreenPixels(panel)); }, 15000)) << "no red zero";
    ExpectAlive(program, "zero");
    // The ringtone plays: MCI opened the MP3 through the system's decoders, and the link says "停止".
    // The 32-bit road under user-mode emulation has no decoders (its Wine crashes playing an MP3,
    // whatever program asks), so there the call reaches winmm and the program goes on without it.
    if (width_ == "32bit" && EmulatedRoad())
      std::printf("the ringtone's sound is not checked under emulation\n");
    else
      EXPECT_TRUE(Program::WaitForChange(program.Area(kAlertLinkArea), alertLink, 20, 15000)) << "no ringtone at zero";
    test::SaveScreenshot(test::ReadScreenPixels(program.WindowArea()), "program_road_zero_" + width_);

    // A file dropped on the window as a file manager drops it.
    DropFile(program.At(kQuietSpot));
    if (HasFatalFailure()) return;
    // Input is taken after posted messages: the pointer leaving the window, seen there, proves the
    // drop handled before.
    const test::PixelBuffer tab = test::ReadScreenPixels(program.Area(kCaptionTabArea));
    ASSERT_TRUE(PointerTo({2, 2}));
    EXPECT_TRUE(Program::WaitForChange(program.Area(kCaptionTabArea), tab)) << "the caption tab stayed after the drop";
    ExpectAlive(program, "drop");

    EXPECT_TRUE(program.CloseByCaptionCross());
  }

  // The ringtone list, and its last item: the file dialog of an import, cancelled.
  void RingtoneFileDialog(Program& program, HWND menu, HWND settings, const RECT& settingsPlace, POINT origin) {
    ASSERT_TRUE(PointerTo(Offset(kRingtoneName, origin)));
    RightClick();
    HWND list = nullptr;
    ASSERT_TRUE(test::PumpUntil(
        [&] {
          list = program.VisibleWindowOfClass(L"MeCDck_");
          return list && list != menu;
        },
        5000));
    ASSERT_TRUE(WaitForSteadyPicture(PlaceOf(list)));
    const RECT listPlace = PlaceOf(list);
    ASSERT_TRUE(PointerTo({listPlace.left + 75, listPlace.bottom - 20}));
    ASSERT_TRUE(WaitForSteadyPicture(listPlace));
    Record(program, "ringtone list", listPlace);
    Click();
    RecordDialog(program, "ringtone file dialog", "program_road_file_dialog", true);
    if (HasFatalFailure()) return;
    // The settings window, which owns the dialog, is in front again.
    EXPECT_TRUE(test::PumpUntil([&] { return GetForegroundWindow() == settings; }, 5000))
        << "the settings window did not come back in front after the file dialog";
    ASSERT_TRUE(PointerTo(Offset(POINT{240, 60}, origin)));
    ASSERT_TRUE(WaitForSteadyPicture(settingsPlace));
    Record(program, "settings after the file dialog", settingsPlace);
  }

  void ExpectAlive(Program& program, const std::string& step) {
    ASSERT_TRUE(program.process().Running()) << "the program ended at the step: " << step;
    DWORD_PTR answer = 0;
    ASSERT_NE(SendMessageTimeoutW(program.window(), WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer), 0)
        << "the program does not answer after the step: " << step;
  }

  // Keeps what the area shows now; with a reference, compares it with the reference's picture.
  void Record(Program& program, const std::string& step, const RECT& area, bool samePixels = true) {
    ExpectAlive(program, step);
    Shown& shown = (*album_)[step] = {test::ReadScreenPixels(area), samePixels};
    if (!reference_) return;
    const auto other = reference_->find(step);
    ASSERT_NE(other, reference_->end()) << "the reference has no step " << step;
    const test::PixelBuffer& expected = other->second.picture;
    ASSERT_EQ(shown.picture.width, expected.width) << step;
    ASSERT_EQ(shown.picture.height, expected.height) << step;
    if (!samePixels) return;
    // Antialiased edges and text may round apart between the builds; a missing or moved part
    // of a picture differs in far more pixels.
    const int differing = DifferingPixels(shown.picture, expected);
    const int allowed = 20 + expected.width * expected.height / 200;
    std::printf("%s: %d of %d pixels differ from this build's picture\n", step.c_str(), differing,
                expected.width * expected.height);
    if (differing > allowed) {
      test::SaveScreenshot(expected, "program_road_mismatch_reference");
      test::SaveScreenshot(shown.picture, "program_road_mismatch_" + width_);
    }
    EXPECT_LE(differing, allowed) << step << ": pixels that differ from the reference's picture";
  }

  // The pointer on a control: its tip shows, and goes when the pointer leaves.
  void RecordTip(Program& program, POINT control, const std::string& step, POINT away = {}) {
    // A tip follows the pointer's moves within its control, not the move that brought it there
    // (a control points its tip at itself as it becomes hot), and moves that come faster than the
    // program takes them merge into one: the pointer rests, then stirs by a pixel, as a hand's.
    HWND tip = nullptr;
    bool shown = false;
    for (int stir = 0; stir < 10 && !shown; ++stir) {
      ASSERT_TRUE(PointerTo({control.x - stir % 2, control.y})) << step;
      shown = test::PumpUntil([&] { return (tip = program.VisibleWindowOfClass(L"tooltips_class32")) != nullptr; },
                              2000);
    }
    if (!shown) ExpectAlive(program, step);
    ASSERT_TRUE(shown) << "no tip at the step: " << step;
    ASSERT_TRUE(WaitForSteadyPicture(PlaceOf(tip))) << step;
    Record(program, step, PlaceOf(tip));
    ASSERT_TRUE(PointerTo(away.x || away.y ? away : program.At(kQuietSpot))) << step;
    ASSERT_TRUE(test::PumpUntil([&] { return program.VisibleWindowOfClass(L"tooltips_class32") == nullptr; }, 10000))
        << "the tip stayed after the step: " << step;
  }

  // A common dialog of the program, opened by the step before: recorded, then cancelled as its
  // Cancel button does.
  void RecordDialog(Program& program, const std::string& step, const std::string& screenshot, bool samePixels) {
    HWND dialog = nullptr;
    ASSERT_TRUE(test::PumpUntil([&] { return (dialog = program.VisibleWindowOfClass(L"#32770")) != nullptr; }, 20000))
        << "no dialog at the step: " << step;
    ASSERT_TRUE(WaitForSteadyPicture(PlaceOf(dialog))) << step;
    Record(program, step, PlaceOf(dialog), samePixels);
    test::SaveScreenshot(album_->at(step).picture, screenshot + "_" + width_);
    PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(test::PumpUntil([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); }, 10000)) << step;
    ExpectAlive(program, step + " cancelled");
  }

  // Drops a ringtone file at the point through the X display (tests/support/xdnd_drop.py), as a
  // file manager would; Wine hands it to the window as WM_DROPFILES.
  void DropFile(POINT at) {
    const std::wstring result = WindowsPath(DROP_RESULT_DIR) + L"\\drop_result_" + ToWide(width_) + L".txt";
    DeleteFileW(result.c_str());
    const std::wstring dropped = WindowsPath(RINGTONE_DIR) + L"\\bell.mp3";
    const std::wstring command = L"\"" + WindowsPath(XDND_DROP_SCRIPT) + L"\" " + std::to_wstring(at.x) + L" " +
                                 std::to_wstring(at.y) + L" \"" + ToWide(Unix(dropped)) + L"\" \"" +
                                 ToWide(Unix(result)) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    std::vector<wchar_t> line(command.begin(), command.end());
    line.push_back(L'\0');
    // A program of the host: Wine starts it beside itself; it tells its end through the file.
    ASSERT_TRUE(CreateProcessW(WindowsPath(XDND_DROP_SCRIPT).c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started))
        << GetLastError();
    if (started.hProcess) CloseHandle(started.hProcess);
    if (started.hThread) CloseHandle(started.hThread);
    std::string word;
    test::PumpUntil(
        [&] {
          const std::optional<ByteSet> bytes = ReadWholeFile(FromWide(result));
          word = bytes ? std::string(bytes->begin(), bytes->end()) : "";
          return !word.empty();
        },
        30000);
    DeleteFileW(result.c_str());
    ASSERT_EQ(word, "finished") << "the drop did not end";
  }

  std::string width_;
  Album* album_ = nullptr;
  const Album* reference_ = nullptr;
};

TEST_F(ProgramRoad, EveryStepThatLoadsASystemLibraryLeavesTheProgramRunningAndShowingWhatThisBuildShows) {
  const std::wstring underTest = test::ProgramExePath(), built = test::BuiltProgramExePath();
  Album reference, walked;
  if (CompareStringOrdinal(underTest.c_str(), -1, built.c_str(), -1, TRUE) != CSTR_EQUAL) {
    SCOPED_TRACE("this build's program");
    Walk(built, reference, nullptr);
    if (HasFatalFailure()) return;
  }
  SCOPED_TRACE("the program under test");
  Walk(underTest, walked, reference.empty() ? nullptr : &reference);
}

// The update probe stands in for the program (tests/net/update_probe.cpp): the program itself
// talks only to https addresses, and the local server speaks plain http.
std::wstring UpdateProbePath() {
  return test::ExecutableUnderTest(L"MARLO_UPDATE_PROBE_UNDER_TEST", WindowsPath(UPDATE_PROBE_PATH));
}

std::string Contents(const std::wstring& path) {
  const std::optional<ByteSet> bytes = ReadWholeFile(FromWide(path));
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// Trusts the update tests' root for the programs of both widths: a 32-bit program reads the
// machine's stores through the registry's 32-bit view.
void TrustTestRoot() {
  const std::string root = Contents(WindowsPath(SIGNED_FILES_DIR) + L"\\root.cer");
  ASSERT_FALSE(root.empty());
  for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\SystemCertificates\\Root", 0, nullptr, 0,
                              KEY_ALL_ACCESS | view, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_REG, 0, 0, 0, key);
    ASSERT_TRUE(store);
    EXPECT_TRUE(CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(root.data()),
                                                 static_cast<DWORD>(root.size()), CERT_STORE_ADD_USE_EXISTING, nullptr));
    CertCloseStore(store, 0);
    RegCloseKey(key);
  }
}

// The probe as the older build it replaces: its version resource says 1.99 where it says 2.02
// (an update installs only a newer version than the running one).
std::string AsOlderBuild(std::string program) {
  const std::string signature("\xBD\x04\xEF\xFE", 4);
  const std::size_t fixed = program.rfind(signature);
  if (fixed == std::string::npos || fixed + 24 > program.size()) return {};
  const char older[8] = {99, 0, 1, 0, 0, 0, 0, 0};  // 1.99.0.0, most significant part first
  for (const std::size_t offset : {8, 16}) program.replace(fixed + offset, 8, older, 8);
  // The version texts, in UTF-16 as resources hold them.
  const auto utf16 = [](std::wstring_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  };
  const std::string text = utf16(L"2.02"), replacement = utf16(L"1.99");
  int replaced = 0;
  for (std::size_t at = program.find(text); at != std::string::npos; at = program.find(text, at + text.size()), ++replaced)
    program.replace(at, text.size(), replacement);
  return replaced == 2 ? program : std::string();
}

TEST(ProgramRoadUpdate, ASignedDownloadFromTheLocalServerIsCheckedInstalledAndStarted) {
  TrustTestRoot();
  const std::string good = Contents(WindowsPath(SIGNED_FILES_DIR) + L"\\good.exe");
  const std::string pin = Contents(WindowsPath(SIGNED_FILES_DIR) + L"\\pin.txt");
  ASSERT_FALSE(good.empty());
  ASSERT_EQ(pin.size(), 64u);
  test::LocalHttpServer server([&](const test::HttpExchange&) {
    test::HttpReply reply = test::HttpReply::Text(good, "application/octet-stream");
    reply.pieceSize = 20000;
    return reply;
  });

  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const std::wstring folder = std::wstring(temp) + L"更新之路" + std::to_wstring(GetCurrentProcessId());
  CreateDirectoryW(folder.c_str(), nullptr);
  const std::wstring executable = folder + L"\\app.exe", log = folder + L"\\probe.log";
  const std::wstring probePath = UpdateProbePath();
  ASSERT_FALSE(probePath.empty());
  const std::string olderProbe = AsOlderBuild(Contents(probePath));
  ASSERT_FALSE(olderProbe.empty()) << "the probe's version resource is not found";
  ASSERT_TRUE(WriteWholeFile(FromWide(executable), ByteSet(olderProbe.begin(), olderProbe.end())));
  test::ChildProcess probe;
  ASSERT_TRUE(probe.Start(executable, L"--update " + ToWide(server.Url("/新版.exe")) + L" " + ToWide(pin)));
  EXPECT_EQ(probe.Width(), test::AskedWidth()) << "the width of the started update probe";
  ASSERT_TRUE(probe.Wait(120000));
  EXPECT_EQ(probe.ExitCode(), 0u) << probe.Output();
  EXPECT_EQ(probe.Output(), "started\r\n");
  std::printf("the update probe: %s", probe.Output().c_str());

  // The new program notes its start after the old one's.
  const std::string expectedLog = "start updated=0 set-aside=0\r\nstart updated=1 set-aside=0\r\n";
  test::PumpUntil([&] { return Contents(log) == expectedLog; }, 60000);
  EXPECT_EQ(Contents(log), expectedLog);
  EXPECT_TRUE(Contents(executable) == good) << "the program's file is not the download";
  ASSERT_EQ(server.Exchanges().size(), 1u);
  EXPECT_EQ(server.Exchanges()[0].target, "/%E6%96%B0%E7%89%88.exe");

  test::PumpUntil(
      [&] {
        for (const wchar_t* name : {L"\\app.exe", L"\\app.exe.old", L"\\BexoMD5.exe.tmp", L"\\probe.log"})
          DeleteFileW((folder + name).c_str());
        return RemoveDirectoryW(folder.c_str()) != FALSE;
      },
      10000);
}

}  // namespace
