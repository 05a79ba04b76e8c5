#include "support/child_process.h"

#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "support/waits.h"

namespace test {

namespace {

bool WidthAsked() { return GetEnvironmentVariableW(L"MARLO_PROGRAM_WIDTH", nullptr, 0) > 0; }

}  // namespace

std::wstring ProgramExePath() { return ExecutableUnderTest(L"MARLO_PROGRAM_UNDER_TEST", BuiltProgramExePath()); }

std::wstring ExecutableUnderTest(const wchar_t* variable, const std::wstring& fallback) {
  std::vector<wchar_t> named(32768);
  const DWORD length = GetEnvironmentVariableW(variable, named.data(), static_cast<DWORD>(named.size()));
  const std::wstring path(named.data(), length < named.size() ? length : 0);
  // Without an asked width this build's own program is the one meant; with one, a fallback would
  // test a program of this build's width in silence.
  if (!WidthAsked()) return length > 0 && length < MAX_PATH ? path : fallback;
  // Every caller fails on the empty path (no process starts, no file opens); the reason goes to
  // the test's output. No test framework here: the benchmark shares this file.
  if (path.empty()) {
    std::fprintf(stderr, "%ls names no program, and this run asks for %d-bit programs\n", variable, AskedWidth());
  } else if (path.size() >= MAX_PATH) {
    std::fprintf(stderr, "%ls names a path of %u characters: no program starts from it\n", variable,
                 static_cast<unsigned>(path.size()));
  } else if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "%ls names a file that does not exist (error %lu)\n", variable, GetLastError());
  } else {
    return path;
  }
  std::fflush(stderr);
  return L"";
}

int AskedWidth() {
  wchar_t asked[8] = {};
  if (GetEnvironmentVariableW(L"MARLO_PROGRAM_WIDTH", asked, 8) > 0) return _wtoi(asked);
  return static_cast<int>(sizeof(void*) * 8);
}

std::wstring BuiltProgramExePath() {
  std::wstring path;
  for (const char* c = PROGRAM_EXE_PATH; *c; ++c) path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
  return path;
}

std::wstring SiblingExePath(const std::wstring& fileName) {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  std::wstring path(buffer, length);
  return path.substr(0, path.find_last_of(L"\\/") + 1) + fileName;
}

ChildProcess::~ChildProcess() {
  if (info_.hProcess) {
    if (Running()) {
      TerminateProcess(info_.hProcess, 255);
      WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hProcess);
    if (info_.hThread) CloseHandle(info_.hThread);
  }
  if (outputRead_) CloseHandle(outputRead_);
}

bool ChildProcess::Start(const std::wstring& exePath, const std::wstring& arguments) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE outputWrite = nullptr;
  if (!CreatePipe(&outputRead_, &outputWrite, &inherit, 1 << 16)) return false;
  SetHandleInformation(outputRead_, HANDLE_FLAG_INHERIT, 0);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = outputWrite;
  startup.hStdError = outputWrite;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  std::wstring commandLine = L"\"" + exePath + L"\"";
  if (!arguments.empty()) commandLine += L" " + arguments;
  std::vector<wchar_t> mutableLine(commandLine.begin(), commandLine.end());
  mutableLine.push_back(L'\0');
  const BOOL created = CreateProcessW(exePath.c_str(), mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      nullptr, &startup, &info_);
  CloseHandle(outputWrite);
  return created != FALSE;
}

bool ChildProcess::Attach(DWORD processId) {
  info_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE, processId);
  if (!info_.hProcess) return false;
  info_.dwProcessId = processId;
  return true;
}

void ChildProcess::DrainOutput() {
  DWORD available = 0;
  while (outputRead_ && PeekNamedPipe(outputRead_, nullptr, 0, nullptr, &available, nullptr) && available > 0) {
    char buffer[4096];
    DWORD read = 0;
    if (!ReadFile(outputRead_, buffer, std::min<DWORD>(available, sizeof buffer), &read, nullptr) || read == 0) break;
    output_.append(buffer, read);
  }
}

bool ChildProcess::Wait(DWORD timeoutMs) {
  if (!info_.hProcess) return false;
  const ULONGLONG start = GetTickCount64();
  for (;;) {
    DrainOutput();
    if (WaitForSingleObject(info_.hProcess, 20) == WAIT_OBJECT_0) {
      DrainOutput();
      return true;
    }
    if (GetTickCount64() - start >= timeoutMs) return false;
  }
}

int ChildProcess::Width() const {
  BOOL wow64 = FALSE;
  IsWow64Process(info_.hProcess, &wow64);
  if (wow64) return 32;
  // Not under WOW64: the system's own width, which a 32-bit test process sees as its own.
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  return system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64 ? 64 : 32;
}

bool ChildProcess::Running() const {
  return info_.hProcess && WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT;
}

DWORD ChildProcess::ExitCode() const {
  DWORD code = STILL_ACTIVE;
  if (info_.hProcess) GetExitCodeProcess(info_.hProcess, &code);
  return code;
}

const std::string& ChildProcess::Output() {
  DrainOutput();
  return output_;
}

bool ChildProcess::PostQuit(DWORD timeoutMs) {
  // The post fails until the child's thread has a message queue.
  bool posted = false;
  WaitFor([&] { return !Running() || (posted = PostThreadMessageW(info_.dwThreadId, WM_QUIT, 0, 0) != FALSE); },
          timeoutMs);
  return posted;
}

long RunChild(const std::wstring& exePath, const std::wstring& arguments, DWORD timeoutMs) {
  ChildProcess child;
  if (!child.Start(exePath, arguments) || !child.Wait(timeoutMs)) return -1;
  return static_cast<long>(child.ExitCode());
}

std::vector<DWORD> ChildProcessIds(DWORD parent) {
  std::vector<DWORD> children;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent && entry.th32ProcessID != parent) children.push_back(entry.th32ProcessID);
  CloseHandle(snapshot);
  return children;
}

}  // namespace test
