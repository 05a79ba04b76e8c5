#pragma once

#include <string>
#include <string_view>

#include "net/update_download.h"
#include "net/update_signature.h"

// The replacement of the running program by a downloaded, verified build. The program
// is never left without a working executable: the download is checked through a handle
// that nobody can write through, the old executable is moved aside (a running program may
// be renamed, not deleted), the new one is moved into its place through that same handle
// and started; any failure on the way puts the old one back. The new program waits for
// the old one to end and deletes the set-aside file at its start.

struct SelfUpdatePaths {
  std::string executable;  // the running program
  std::string download;    // its folder + "\BexoMD5.exe.tmp"
  std::string setAside;    // the executable + ".old"

  static SelfUpdatePaths For(const std::string& executable);
  static SelfUpdatePaths ForThisProgram();
};

enum class UpdateOutcome {
  Started,           // the new program runs; the caller saves what it must and ends
  DownloadFailed,    // nothing arrived whole, or the update was abandoned first; the download is deleted
  SignatureRefused,  // the download is not ours; deleted
  ReplaceFailed,     // the files could not be swapped; the old executable is back in place
  StartFailed,       // the new program did not start; the old executable is back in place
  VersionRefused,    // ours, but another program, not the announced version, or not newer than this one; deleted
  Installed,         // in the executable's place, not started: the program was told to end meanwhile; the
                     // caller saves what it must and ends, and the next start runs the new program
};

const char* UpdateOutcomeName(UpdateOutcome outcome);

// The command-line switch that tells a started program which process it replaces.
inline constexpr wchar_t kUpdatedFromSwitch[] = L"/updated-from:";

// The SHA-256 thumbprint of the certificate that signs the program's updates (a setting of
// the build; empty refuses every update).
std::string_view ProgramUpdateSigner();

// Downloads the address into the download path, then installs it (below) under the same
// control. A cancelled or abandoned download is a failed one.
UpdateOutcome RunSelfUpdate(std::string_view url, const SelfUpdatePaths& paths, std::string_view pinnedSha256,
                            std::string_view announcedVersion, const DownloadProgress& progress, SignatureVerdict* verdict = nullptr,
                            const DownloadCancelled& cancelled = {}, const DownloadLimits& limits = {},
                            DownloadControl* control = nullptr);

// Verifies the file at the download path and, when it is ours and its version resource
// names the running executable's product and gives the announced version (its fixed product
// version the announced text's numbers, its ProductVersion text the announced text itself,
// white space around it aside), newer than the executable's own (IsNewerVersion), puts it in the executable's place and starts it with
// the switch and this process's handle. With a control, the swap begins only when it can
// commit: an abandoned control answers DownloadFailed; and the new program starts only when the
// control allows it after the swap (AwaitStart): withheld, the install stays and answers
// Installed. Never leaves the download behind unless it became the executable.
UpdateOutcome InstallDownloadedUpdate(const SelfUpdatePaths& paths, std::string_view pinnedSha256,
                                      std::string_view announcedVersion, SignatureVerdict* verdict = nullptr,
                                      DownloadControl* control = nullptr);

// At start, before the single-instance guard: when the command line carries the switch,
// waits (at most kPreviousProgramWaitMs) for the program it replaces to end; then deletes
// the set-aside executable of an earlier update, if any (again at a later start when it
// cannot be deleted yet).
void FinishSelfUpdate(const SelfUpdatePaths& paths, std::wstring_view commandLine);
inline constexpr unsigned kPreviousProgramWaitMs = 30000;

// At start, after the single-instance guard: deletes a download left by a program that ended
// before its download did.
void RemoveStaleDownload(const SelfUpdatePaths& paths);
