#include "net/self_update.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "app/shell/owned_handle.h"
#include "app/shell/product_settings.h"
#include "app/shell/text.h"
#include "net/executable_image.h"

namespace {

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool Move(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != FALSE;
}

// Puts the set-aside executable back; a scanner that has just opened it may hold it for a
// moment, so a few tries, never an endless wait.
void PutBack(const std::wstring& setAside, const std::wstring& executable) {
  for (int attempt = 0; attempt < 20 && !Move(setAside, executable); ++attempt) Sleep(100);
}

// Renames the file open in the handle; the handle needs DELETE access. The file that was
// verified is the file that moves, whatever happens to the name meanwhile.
bool RenameOpenFile(HANDLE file, const std::wstring& target) {
  const std::size_t size = sizeof(FILE_RENAME_INFO) + target.size() * sizeof(wchar_t);
  std::vector<unsigned char> buffer(size, 0);
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = FALSE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(target.size() * sizeof(wchar_t));
  std::memcpy(info->FileName, target.c_str(), info->FileNameLength);
  return SetFileInformationByHandle(file, FileRenameInfo, info, static_cast<DWORD>(size)) != FALSE;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// Starts the executable with the switch and an inheritable handle to this process, so that
// it can wait for this one to end without ever naming a process id that could be reused.
bool StartReplacement(const std::wstring& executable) {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentProcess(), GetCurrentProcess(), &self,
                       SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, TRUE, 0))
    return false;
  std::wstring commandLine = L"\"" + executable + L"\" " + kUpdatedFromSwitch +
                             ToWide(std::to_string(static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(self))));
  std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(L'\0');
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  const std::wstring folder = FolderOf(executable);
  const BOOL started = CreateProcessW(executable.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                     folder.empty() ? nullptr : folder.c_str(), &startup, &process);
  CloseHandle(self);
  if (!started) return false;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The handle value after the switch, when the command line has one.
HANDLE PreviousProgram(std::wstring_view commandLine) {
  const std::size_t at = commandLine.find(kUpdatedFromSwitch);
  if (at == std::wstring_view::npos) return nullptr;
  unsigned long long value = 0;
  std::size_t digits = 0;
  for (std::size_t i = at + std::wcslen(kUpdatedFromSwitch); i < commandLine.size() && digits < 20; ++i, ++digits) {
    const wchar_t digit = commandLine[i];
    if (digit < L'0' || digit > L'9') break;
    value = value * 10 + static_cast<unsigned long long>(digit - L'0');
  }
  if (digits == 0 || value == 0) return nullptr;
  return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(value));
}

// An older or the same build signed by the same key must not replace the running one, nor a
// build other than the one the server named, nor another program of ours.
bool IsAnnouncedNewerVersion(HANDLE download, const std::wstring& executable, std::string_view announced) {
  const std::optional<FixedVersion> wanted = ParseVersionText(announced);
  const std::optional<ExecutableVersion> found = ReadExecutableVersion(download);
  if (!wanted || !found || found->product != *wanted || found->productText != TrimVersionText(announced)) return false;
  OwnedFile running(CreateFileW(executable.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  const std::optional<ExecutableVersion> current = running ? ReadExecutableVersion(running.get()) : std::nullopt;
  return current && !current->productName.empty() && found->productName == current->productName &&
         IsNewerVersion(found->product, current->product);
}

// The file check's hold on the download under a control: from the check's start until the
// file is closed, an abandon waits to delete the file.
class CheckHold {
 public:
  CheckHold(DownloadControl* control, const std::string& path)
      : control_(control), held_(!control || control->BeginCheck(path)) {}
  ~CheckHold() {
    if (control_ && held_) control_->EndCheck();
  }
  CheckHold(const CheckHold&) = delete;
  CheckHold& operator=(const CheckHold&) = delete;
  // False: abandoned before the check began.
  explicit operator bool() const { return held_; }

 private:
  DownloadControl* control_;
  bool held_;
};

}  // namespace

SelfUpdatePaths SelfUpdatePaths::For(const std::string& executable) {
  SelfUpdatePaths paths;
  paths.executable = executable;
  const std::size_t slash = executable.find_last_of("\\/");
  const std::string folder = slash == std::string::npos ? std::string() : executable.substr(0, slash);
  paths.download = folder + "\\BexoMD5.exe.tmp";
  paths.setAside = executable + ".old";
  return paths;
}

SelfUpdatePaths SelfUpdatePaths::ForThisProgram() {
  std::vector<wchar_t> buffer(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return For({});
    if (length < buffer.size()) return For(FromWide(std::wstring_view(buffer.data(), length)));
    buffer.resize(buffer.size() * 2);
  }
}

std::string_view ProgramUpdateSigner() { return PRODUCT_UPDATE_SIGNER_SHA256; }

const char* UpdateOutcomeName(UpdateOutcome outcome) {
  switch (outcome) {
    case UpdateOutcome::Started: return "started";
    case UpdateOutcome::DownloadFailed: return "download failed";
    case UpdateOutcome::SignatureRefused: return "signature refused";
    case UpdateOutcome::ReplaceFailed: return "replace failed";
    case UpdateOutcome::StartFailed: return "start failed";
    case UpdateOutcome::VersionRefused: return "version refused";
    case UpdateOutcome::Installed: return "installed, not started";
  }
  return "?";
}

UpdateOutcome RunSelfUpdate(std::string_view url, const SelfUpdatePaths& paths, std::string_view pinnedSha256,
                            std::string_view announcedVersion, const DownloadProgress& progress, SignatureVerdict* verdict,
                            const DownloadCancelled& cancelled, const DownloadLimits& limits,
                            DownloadControl* control) {
  if (paths.executable.empty()) {
    if (control) control->Abandon();
    return UpdateOutcome::DownloadFailed;
  }
  if (DownloadFile(url, paths.download, progress, cancelled, limits, control) != 0) return UpdateOutcome::DownloadFailed;
  if (cancelled && cancelled()) {
    DeleteFileW(ToWide(paths.download).c_str());
    return UpdateOutcome::DownloadFailed;
  }
  return InstallDownloadedUpdate(paths, pinnedSha256, announcedVersion, verdict, control);
}

UpdateOutcome InstallDownloadedUpdate(const SelfUpdatePaths& paths, std::string_view pinnedSha256,
                                      std::string_view announcedVersion, SignatureVerdict* verdict,
                                      DownloadControl* control) {
  const std::wstring executable = ToWide(paths.executable), download = ToWide(paths.download),
                     setAside = ToWide(paths.setAside);
  // Declared before the file: the hold ends after the file is closed (and deleted when refused).
  const CheckHold hold(control, paths.download);
  // Read and rename only: nobody can write to the file or swap it from under us meanwhile.
  OwnedFile file(hold ? CreateFileW(download.c_str(), GENERIC_READ | DELETE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr)
                      : INVALID_HANDLE_VALUE);
  auto refuse = [&](UpdateOutcome outcome) {
    file.Reset();
    DeleteFileW(download.c_str());
    return outcome;
  };
  // Given up on before the check began: the file may already be gone with the decision.
  if (!hold) return refuse(UpdateOutcome::DownloadFailed);
  const SignatureVerdict checked =
      file ? VerifyExecutableSignature(file.get(), download, pinnedSha256) : SignatureVerdict::Unreadable;
  if (verdict) *verdict = checked;
  if (checked != SignatureVerdict::Trusted) return refuse(UpdateOutcome::SignatureRefused);
  if (!IsAnnouncedNewerVersion(file.get(), executable, announcedVersion)) return refuse(UpdateOutcome::VersionRefused);
  // The one decision point: a close before it abandons the update, one after it lets it finish.
  if (control && !control->Commit()) return refuse(UpdateOutcome::DownloadFailed);

  // A file left aside by an earlier update goes first; one that cannot go blocks the update.
  if (Exists(setAside) && !DeleteFileW(setAside.c_str())) return refuse(UpdateOutcome::ReplaceFailed);
  if (!Move(executable, setAside)) return refuse(UpdateOutcome::ReplaceFailed);
  if (!RenameOpenFile(file.get(), executable)) {
    PutBack(setAside, executable);
    return refuse(UpdateOutcome::ReplaceFailed);
  }
  file.Reset();
  // The program told to end meanwhile: the new build stays in place for the next start.
  if (control && !control->AwaitStart()) return UpdateOutcome::Installed;
  if (!StartReplacement(executable)) {
    Move(executable, download);
    PutBack(setAside, executable);
    DeleteFileW(download.c_str());
    return UpdateOutcome::StartFailed;
  }
  return UpdateOutcome::Started;
}

void RemoveStaleDownload(const SelfUpdatePaths& paths) {
  if (!paths.download.empty()) DeleteFileW(ToWide(paths.download).c_str());
}

void FinishSelfUpdate(const SelfUpdatePaths& paths, std::wstring_view commandLine) {
  HANDLE previous = PreviousProgram(commandLine);
  const bool updated = previous && GetProcessId(previous) != 0 && GetProcessId(previous) != GetCurrentProcessId();
  if (updated) {
    WaitForSingleObject(previous, kPreviousProgramWaitMs);
    CloseHandle(previous);
  }
  if (paths.setAside.empty()) return;
  const std::wstring setAside = ToWide(paths.setAside);
  // The file of a process that has just ended may stay locked for a moment.
  for (int attempt = 0; Exists(setAside) && !DeleteFileW(setAside.c_str()) && updated && attempt < 20; ++attempt) Sleep(100);
}
