#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <thread>
#include <vector>

#include "app/shell/files.h"
#include "app/shell/text.h"
#include "net/address_policy.h"
#include "net/executable_image.h"
#include "net/local_http_server.h"
#include "net/self_update.h"
#include "net/signed_files.h"
#include "support/child_process.h"
#include "support/waits.h"

namespace {

using test::HttpExchange;
using test::HttpReply;
using test::LocalHttpServer;

using test::SignedFile;

std::string Contents(const std::string& path) { return test::FileContents(path); }

bool Exists(const std::string& path) { return GetFileAttributesW(ToWide(path).c_str()) != INVALID_FILE_ATTRIBUTES; }

// A folder of its own holding a copy of the program as "app.exe": the signed build of version
// 1.99, which the good build (2.02) updates.
class ProgramFolder {
 public:
  ProgramFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = FromWide(temp) + "更新测试" + std::to_string(GetCurrentProcessId()) + "_" + std::to_string(++count_);
    CreateDirectoryW(ToWide(folder_).c_str(), nullptr);
    paths_ = SelfUpdatePaths::For(folder_ + "\\app.exe");
    CopyFileW(ToWide(SignedFile("older.exe")).c_str(), ToWide(paths_.executable).c_str(), FALSE);
    original_ = Contents(paths_.executable);
  }
  ~ProgramFolder() {
    // A started program may still be ending.
    test::WaitFor([this] {
      for (const char* name : {"app.exe", "app.exe.old", "BexoMD5.exe.tmp", "probe.log"})
        DeleteFileW(ToWide(folder_ + "\\" + name).c_str());
      return RemoveDirectoryW(ToWide(folder_).c_str()) != FALSE;
    }, 10000);
  }
  const SelfUpdatePaths& paths() const { return paths_; }
  const std::string& original() const { return original_; }
  std::string File(const char* name) const { return folder_ + "\\" + name; }

 private:
  static inline int count_ = 0;
  std::string folder_;
  SelfUpdatePaths paths_;
  std::string original_;
};

class SelfUpdate : public testing::Test {
 protected:
  void SetUp() override {
    AllowLoopbackHttpForTesting(true);
    ASSERT_TRUE(test::TrustTestRoot());
    pin_ = test::TestSignerPin();
    ASSERT_EQ(pin_.size(), 64u);
  }
  void TearDown() override { AllowLoopbackHttpForTesting(false); }
  std::string pin_;
};

TEST_F(SelfUpdate, EachKindOfBadSignatureIsDeletedAndTheProgramLeftAsItWas) {
  const struct {
    const char* file;
    SignatureVerdict verdict;
  } cases[] = {
      {"unsigned.exe", SignatureVerdict::NotVerified},        {"tampered.exe", SignatureVerdict::NotVerified},
      {"damaged.exe", SignatureVerdict::NotVerified},         {"untrusted-root.exe", SignatureVerdict::UntrustedRoot},
      {"wrong-signer.exe", SignatureVerdict::WrongSigner},    {"forged.exe", SignatureVerdict::ForgedDigest},
      // Bytes beyond the one signature, under a grown table or certificate length.
      {"padded-size.exe", SignatureVerdict::UnsoundTable},    {"padded-length.exe", SignatureVerdict::UnsoundTable},
      {"second-entry.exe", SignatureVerdict::UnsoundTable},
  };
  for (const auto& c : cases) {
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile(c.file)).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
    SignatureVerdict verdict = SignatureVerdict::Trusted;
    EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, "2.02", &verdict), UpdateOutcome::SignatureRefused) << c.file;
    EXPECT_EQ(verdict, c.verdict) << c.file << ": " << SignatureVerdictName(verdict);
    EXPECT_FALSE(Exists(folder.paths().download)) << c.file;
    EXPECT_FALSE(Exists(folder.paths().setAside)) << c.file;
    EXPECT_EQ(Contents(folder.paths().executable), folder.original()) << c.file;
  }
}

TEST_F(SelfUpdate, OnlyTheAnnouncedVersionOfThisProgramNewerThanItIsInstalled) {
  const struct {
    const char* file;
    const char* announced;
    const char* program = "older.exe";
  } cases[] = {
      {"older.exe", "1.99"},  // ours and as announced, but the program's own version (1.99)
      {"older.exe", "1.99", "good.exe"},  // ours and as announced, but older than the program (2.02)
      {"good.exe", "2.02", "good.exe"},   // the program's own version
      {"other-product.exe", "2.02"},  // signed by us and as announced, but another program
      {"good.exe", "2.03"},   {"good.exe", "2.2"}, {"good.exe", "2.02.0"}, {"good.exe", "2. 02"},
      {"good.exe", "."},      {"good.exe", "..."}, {"good.exe", "1..2"}, {"good.exe", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " as " + c.announced + " over " + c.program);
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile(c.program)).c_str(), ToWide(folder.paths().executable).c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile(c.file)).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
    SignatureVerdict verdict = SignatureVerdict::Unreadable;
    EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, c.announced, &verdict), UpdateOutcome::VersionRefused);
    EXPECT_EQ(verdict, SignatureVerdict::Trusted) << "the signature is not what refuses it";
    EXPECT_FALSE(Exists(folder.paths().download));
    EXPECT_FALSE(Exists(folder.paths().setAside));
    EXPECT_EQ(Contents(folder.paths().executable), Contents(SignedFile(c.program)));
  }
  // A running program whose own product cannot be read takes no update.
  ProgramFolder folder;
  ASSERT_TRUE(WriteWholeFile(folder.paths().executable, ByteSet{'o', 'l', 'd'}));
  ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
  EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, "2.02"), UpdateOutcome::VersionRefused);
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_EQ(Contents(folder.paths().executable), "old");
}

TEST_F(SelfUpdate, AnAbandonedControlInstallsNothingAndACommittedOneCannotBeAbandoned) {
  ProgramFolder folder;
  ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
  DownloadControl control;
  EXPECT_TRUE(control.Abandon());
  SignatureVerdict verdict = SignatureVerdict::Unreadable;
  EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, "2.02", &verdict, &control), UpdateOutcome::DownloadFailed);
  EXPECT_EQ(verdict, SignatureVerdict::Unreadable) << "given up on before the check: nothing is checked";
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_FALSE(Exists(folder.paths().setAside));
  EXPECT_EQ(Contents(folder.paths().executable), folder.original());
  EXPECT_FALSE(control.Commit());

  DownloadControl committed;
  EXPECT_TRUE(committed.Commit());
  EXPECT_FALSE(committed.Abandon());
  EXPECT_EQ(committed.Current(), DownloadControl::State::Committed);
  EXPECT_EQ(committed.DueTick(), UINT64_MAX);
}

// The program told to end once its install has committed: the swap is done and the new build
// stays in place, not started, whether the start was withheld before the install asked or while
// it waited for the watcher's word.
TEST_F(SelfUpdate, AWithheldStartLeavesTheNewBuildInPlaceAndStartsNothing) {
  const std::string good = Contents(SignedFile("good.exe"));
  for (bool whileAwaited : {false, true}) {
    SCOPED_TRACE(whileAwaited ? "withheld while the install awaits the word" : "withheld before the install");
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
    DownloadControl control(nullptr, whileAwaited ? DownloadControl::StartRule::OnWatchersWord
                                                  : DownloadControl::StartRule::Free);
    if (!whileAwaited) control.WithholdStart();
    const std::vector<DWORD> childrenBefore = test::ChildProcessIds(GetCurrentProcessId());
    UpdateOutcome outcome = UpdateOutcome::DownloadFailed;
    std::thread install([&] { outcome = InstallDownloadedUpdate(folder.paths(), pin_, "2.02", nullptr, &control); });
    if (whileAwaited) {
      EXPECT_TRUE(test::WaitFor([&] { return control.StartAwaited(); }, 30000)) << "the install asked for no word";
      EXPECT_TRUE(Contents(folder.paths().executable) == good) << "the word is asked once the swap is done";
      control.WithholdStart();
    }
    install.join();
    EXPECT_EQ(outcome, UpdateOutcome::Installed);
    EXPECT_EQ(test::ChildProcessIds(GetCurrentProcessId()), childrenBefore) << "the new build was started";
    EXPECT_TRUE(Contents(folder.paths().executable) == good);
    EXPECT_TRUE(Contents(folder.paths().setAside) == folder.original()) << "the next start removes it";
    EXPECT_FALSE(Exists(folder.paths().download));
  }
}

// A close just after the last byte reaches the install while its check holds the file, which
// nobody may delete meanwhile: the control holds the file until the check lets go, and the file
// is gone then; the check stops at its decision.
TEST_F(SelfUpdate, AnAbandonWhileTheFileIsCheckedTakesTheFileWhenTheCheckLetsGo) {
  for (int round = 1;; ++round) {
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
    const std::wstring download = ToWide(folder.paths().download);
    DownloadControl control;
    UpdateOutcome outcome = UpdateOutcome::Started;
    SignatureVerdict verdict = SignatureVerdict::Unreadable;
    std::thread install(
        [&] { outcome = InstallDownloadedUpdate(folder.paths(), pin_, "2.02", &verdict, &control); });
    // The check holds the file once nobody else may open it for writing. The look itself, at
    // the moment the check opens the file, keeps the check from opening it: that round
    // proves nothing and runs again.
    bool held = false;
    EXPECT_TRUE(test::WaitFor([&] {
      HANDLE look = CreateFileW(download.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
      if (look != INVALID_HANDLE_VALUE) {
        CloseHandle(look);
        return false;
      }
      held = GetLastError() == ERROR_SHARING_VIOLATION;
      return true;
    }, 20000));
    if (!held) {
      install.join();
      ASSERT_LT(round, 5) << "the check never held the file";
      continue;
    }
    EXPECT_TRUE(control.Abandon());
    const ULONGLONG abandoned = GetTickCount64();
    EXPECT_TRUE(control.FileHeld());
    EXPECT_TRUE(test::WaitFor([&] { return !control.FileHeld(); }, 30000));
    const ULONGLONG letGo = GetTickCount64() - abandoned;
    EXPECT_FALSE(Exists(folder.paths().download)) << "the file outlived the check's hold";
    install.join();
    std::printf("  the check let go %llu ms after the abandon\n", static_cast<unsigned long long>(letGo));
    EXPECT_EQ(verdict, SignatureVerdict::Trusted) << "the check ran";
    EXPECT_EQ(outcome, UpdateOutcome::DownloadFailed);
    EXPECT_FALSE(Exists(folder.paths().setAside));
    EXPECT_EQ(Contents(folder.paths().executable), folder.original());
    break;
  }
}

// Announced with white space around it, the version is still the one the file names.
TEST_F(SelfUpdate, TheAnnouncedVersionCountsWithoutTheWhiteSpaceAroundIt) {
  for (const char* announced : {"2.02 ", "2.02\n", "\t 2.02\r\n"}) {
    SCOPED_TRACE(announced);
    ProgramFolder folder;
    ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
    // A set-aside file that cannot go stops the install right after the version check.
    ASSERT_TRUE(WriteWholeFile(folder.paths().setAside, ByteSet{1}));
    HANDLE held = CreateFileW(ToWide(folder.paths().setAside).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, announced), UpdateOutcome::ReplaceFailed);
    CloseHandle(held);
    EXPECT_EQ(Contents(folder.paths().executable), folder.original());
  }
}

TEST(ExecutableVersion, IsReadFromTheVersionResource) {
  const auto versionOf = [](const char* name) {
    HANDLE file = CreateFileW(ToWide(SignedFile(name)).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                              nullptr);
    const std::optional<ExecutableVersion> version = ReadExecutableVersion(file);
    CloseHandle(file);
    return version;
  };
  const std::optional<ExecutableVersion> good = versionOf("good.exe"), older = versionOf("older.exe");
  ASSERT_TRUE(good && older);
  EXPECT_EQ(good->product, (FixedVersion{2, 2, 0, 0}));
  EXPECT_EQ(good->productText, "2.02");
  EXPECT_EQ(older->product, (FixedVersion{1, 99, 0, 0}));
  EXPECT_EQ(older->productText, "1.99");
  EXPECT_EQ(good->productName, "Update Probe");
  EXPECT_EQ(versionOf("other-product.exe")->productName, "Another Prog");
  EXPECT_FALSE(versionOf("root.cer"));
}

TEST(ExecutableVersion, TextsOfOneToFourNumbersParse) {
  const struct {
    const char* text;
    std::optional<FixedVersion> version;
  } cases[] = {
      {"2.02", FixedVersion{2, 2, 0, 0}}, {"2.010", FixedVersion{2, 10, 0, 0}}, {"1.2.3.65535", FixedVersion{1, 2, 3, 65535}},
      {"7", FixedVersion{7, 0, 0, 0}},    {"", std::nullopt},                    {".", std::nullopt},
      {"...", std::nullopt},              {"1..2", std::nullopt},                {"1.2.3.4.5", std::nullopt},
      {"65536", std::nullopt},            {"v2", std::nullopt},                  {"2. 02", std::nullopt},
      // White space around the text is no part of it.
      {"2.02 ", FixedVersion{2, 2, 0, 0}}, {"\t2.02\r\n", FixedVersion{2, 2, 0, 0}}, {" \n", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseVersionText(c.text), c.version) << c.text;
}

TEST_F(SelfUpdate, TheGoodFileVerifiesOnlyWithItsPin) {
  const std::wstring path = ToWide(SignedFile("good.exe"));
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  EXPECT_EQ(VerifyExecutableSignature(file, path, pin_), SignatureVerdict::Trusted);
  std::string lower = pin_;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(VerifyExecutableSignature(file, path, lower), SignatureVerdict::Trusted);
  EXPECT_EQ(VerifyExecutableSignature(file, path, ""), SignatureVerdict::WrongSigner);
  EXPECT_EQ(VerifyExecutableSignature(file, path, std::string(64, '0')), SignatureVerdict::WrongSigner);
  EXPECT_EQ(VerifyExecutableSignature(file, path, pin_.substr(1)), SignatureVerdict::WrongSigner);
  CloseHandle(file);
}

TEST_F(SelfUpdate, ADownloadThatStopsEarlyIsDeletedAndAbandonsTheUpdate) {
  const std::string good = Contents(SignedFile("good.exe"));
  LocalHttpServer server([&](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(good, "application/octet-stream");
    reply.cutAfter = good.size() / 2;
    return reply;
  });
  ProgramFolder folder;
  EXPECT_EQ(RunSelfUpdate(server.Url("/new.exe"), folder.paths(), pin_, "2.02", nullptr), UpdateOutcome::DownloadFailed);
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_FALSE(Exists(folder.paths().setAside));
  EXPECT_EQ(Contents(folder.paths().executable), folder.original());
}

TEST_F(SelfUpdate, AnUnsignedDownloadFromTheServerIsRefused) {
  const std::string unsignedFile = Contents(SignedFile("unsigned.exe"));
  LocalHttpServer server([&](const HttpExchange&) { return HttpReply::Text(unsignedFile, "application/octet-stream"); });
  ProgramFolder folder;
  SignatureVerdict verdict = SignatureVerdict::Trusted;
  EXPECT_EQ(RunSelfUpdate(server.Url("/new.exe"), folder.paths(), pin_, "2.02", nullptr, &verdict),
            UpdateOutcome::SignatureRefused);
  EXPECT_EQ(verdict, SignatureVerdict::NotVerified);
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_EQ(Contents(folder.paths().executable), folder.original());
}

TEST_F(SelfUpdate, ASetAsideFileThatCannotGoBlocksTheSwapAndKeepsTheProgram) {
  ProgramFolder folder;
  ASSERT_TRUE(CopyFileW(ToWide(SignedFile("good.exe")).c_str(), ToWide(folder.paths().download).c_str(), FALSE));
  ASSERT_TRUE(WriteWholeFile(folder.paths().setAside, ByteSet{1, 2, 3}));
  HANDLE held = CreateFileW(ToWide(folder.paths().setAside).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_EQ(InstallDownloadedUpdate(folder.paths(), pin_, "2.02"), UpdateOutcome::ReplaceFailed);
  CloseHandle(held);
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_EQ(Contents(folder.paths().executable), folder.original());
}

TEST_F(SelfUpdate, AGoodDownloadReplacesTheRunningProgramWhichRemovesTheOldAtItsNextStart) {
  const std::string good = Contents(SignedFile("good.exe"));
  LocalHttpServer server([&](const HttpExchange&) {
    HttpReply reply = HttpReply::Text(good, "application/octet-stream");
    reply.pieceSize = 20000;
    return reply;
  });
  ProgramFolder folder;
  test::ChildProcess program;
  ASSERT_TRUE(program.Start(ToWide(folder.paths().executable),
                            L"--update " + ToWide(server.Url("/新版.exe")) + L" " + ToWide(pin_)));
  ASSERT_TRUE(program.Wait(60000));
  EXPECT_EQ(program.ExitCode(), static_cast<DWORD>(UpdateOutcome::Started)) << program.Output();

  // The new program starts, waits for the old one, removes it and notes its start.
  const std::string expectedLog = "start updated=0 set-aside=0\r\nstart updated=1 set-aside=0\r\n";
  test::WaitFor([&] { return Contents(folder.File("probe.log")) == expectedLog; }, 30000);
  EXPECT_EQ(Contents(folder.File("probe.log")), expectedLog) << "the new program did not note both starts";
  EXPECT_EQ(Contents(folder.paths().executable), good);
  EXPECT_FALSE(Exists(folder.paths().setAside));
  EXPECT_FALSE(Exists(folder.paths().download));
  EXPECT_EQ(server.Exchanges().at(0).target, "/%E6%96%B0%E7%89%88.exe");
}

TEST(FinishSelfUpdate, RemovesALeftoverSetAsideFileAndIgnoresAForeignSwitch) {
  wchar_t temp[MAX_PATH];
  GetTempPathW(MAX_PATH, temp);
  const SelfUpdatePaths paths = SelfUpdatePaths::For(FromWide(temp) + "finish" + std::to_string(GetCurrentProcessId()) + ".exe");
  EXPECT_EQ(paths.setAside, paths.executable + ".old");
  EXPECT_EQ(paths.download, FromWide(temp).substr(0, FromWide(temp).size() - 1) + "\\BexoMD5.exe.tmp");
  ASSERT_TRUE(WriteWholeFile(paths.setAside, ByteSet{1}));
  const ULONGLONG start = GetTickCount64();
  FinishSelfUpdate(paths, L"\"x.exe\" /updated-from:123456");
  EXPECT_LT(GetTickCount64() - start, 5000u);
  EXPECT_FALSE(Exists(paths.setAside));
  FinishSelfUpdate(paths, L"\"x.exe\"");
  // A download that outlived its program goes at the next start.
  ASSERT_TRUE(WriteWholeFile(paths.download, ByteSet{1}));
  RemoveStaleDownload(paths);
  EXPECT_FALSE(Exists(paths.download));
}

}  // namespace
