#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace test {

// The program under test: the executable that the environment variable
// MARLO_PROGRAM_UNDER_TEST names (a Windows path; the 32-bit run points it at the shipped
// program), else the program of this build.
std::wstring ProgramExePath();
// The executable that the environment variable names, else the fallback. Where the run asks for
// a width (MARLO_PROGRAM_WIDTH), the variable must name an existing file: an unset variable or a
// missing or over-long path gives an empty path, which starts nothing, and says why on stderr.
std::wstring ExecutableUnderTest(const wchar_t* variable, const std::wstring& fallback);
// The width of the programs under test: MARLO_PROGRAM_WIDTH (32 or 64) where the run asks for
// one, else this test executable's.
int AskedWidth();
// The program of this build, whatever the environment names.
std::wstring BuiltProgramExePath();
// An executable next to the running test executable.
std::wstring SiblingExePath(const std::wstring& fileName);

// A child process whose standard output is collected. Ended (and waited for) with the object.
class ChildProcess {
 public:
  ChildProcess() = default;
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Start(const std::wstring& exePath, const std::wstring& arguments = L"");
  // Takes a process that another started as this object's, to wait for, read and end; its output
  // is not collected, and it has no first thread to post to. False when it cannot be opened.
  bool Attach(DWORD processId);
  // True when the process ended within the time.
  bool Wait(DWORD timeoutMs);
  bool Running() const;
  DWORD ExitCode() const;
  // Everything it wrote to standard output so far (after Wait: all of it).
  const std::string& Output();
  // Posts WM_QUIT to its first thread once that thread has a message queue.
  bool PostQuit(DWORD timeoutMs = 10000);
  DWORD ProcessId() const { return info_.dwProcessId; }
  HANDLE ProcessHandle() const { return info_.hProcess; }
  DWORD MainThreadId() const { return info_.dwThreadId; }
  // 32 or 64: the width of the started process, from its WOW64 state.
  int Width() const;

 private:
  void DrainOutput();
  PROCESS_INFORMATION info_{};
  HANDLE outputRead_ = nullptr;
  std::string output_;
};

// The ids of the running processes that the process started (its own children, not theirs).
std::vector<DWORD> ChildProcessIds(DWORD parent);

// Runs a program to its end; answers its exit code, or -1 when it did not end in time.
long RunChild(const std::wstring& exePath, const std::wstring& arguments = L"", DWORD timeoutMs = 30000);

}  // namespace test
