// A fixed-seed mutation fuzzer over every routine of the program that parses outside input
// (settings files, images, cursors, skins, strips, GUID texts, program text). Run by hand
// or by scripts/test; not a CTest test.
//
//   parser_fuzz [--seconds N] [--seed N] [--jobs N] [--routine PART]
//   parser_fuzz --replay FILE [--routine NAME]
//
// Each routine runs in a child process of its own for its share of the time, so that a
// crash ends only that child: the parent counts it, saves the input and starts the child
// again after that input. A watchdog in the parent ends a child whose input keeps the
// processor for two seconds, or does not end in twenty (a hang); a picture gets more time
// for its size. The child checks every result against the routine's bounds.
// One line per routine: inputs run, crashes, hangs, results out of bounds, the processor time
// of the input that came nearest its hang limit, with that limit, as the watchdog saw it (to
// within its look of 20 ms), and the longest time on the clock any input took; the exit code
// is non-zero when any count is. Inputs follow from the seed alone, so a finding comes back
// with the same seed, and a saved input with --replay.

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/files.h"
#include "fuzz_input.h"
#include "fuzz_routines.h"
#include "support/address_space.h"

namespace {

using fuzz::FuzzRoutine;
using fuzz::FuzzRoutines;

// An input hangs when it keeps the processor for this long; the processor time, not the
// time on the clock, so that a busy machine makes no hang of a slow input. One that waits
// instead (a deadlock) is a hang after the longer time on the clock.
constexpr ULONGLONG kHangMs = 2000;
constexpr ULONGLONG kStuckMs = 20000;
// A picture gets more of both for each million pixels its header declares, up to a size
// beyond which every picture gets the same: a routine may decode, copy and encode a picture
// several times (16 million pixels took up to 6.5 s of processor time on a loaded machine),
// and eight routines at once make each one slower (page faults and shared caches count as
// processor time). A real hang still ends, in a time that follows from the input alone.
constexpr ULONGLONG kHangMsPerMegapixel = 750;
constexpr uint64_t kMostCountedPixels = 32u << 20;

// The processor time an input may take before it counts as a hang.
ULONGLONG HangLimitMs(uint64_t declaredPixels) {
  const uint64_t counted = std::min(declaredPixels, kMostCountedPixels);
  return kHangMs + counted * kHangMsPerMegapixel / (1u << 20);
}

// The time on the clock, in the same proportion as the processor time.
ULONGLONG StuckLimitMs(ULONGLONG hangLimitMs) { return kStuckMs * hangLimitMs / kHangMs; }
constexpr ULONGLONG kStartLimitMs = 60000;
// Saved inputs per routine and kind, so that a fault hit again and again fills no disk.
constexpr int kSavedPerKind = 5;

// What a child and the parent share: the child writes, the parent reads.
struct SharedState {
  volatile LONG ready;     // prepared; inputs follow
  volatile LONG done;      // ended by itself at its deadline
  volatile LONG running;   // an input is running now
  volatile LONG exceptionCode;
  volatile LONG64 current;   // index of the input started last
  volatile LONG64 started;   // inputs this child started
  volatile LONG64 finished;  // inputs this child finished
  volatile LONG64 outOfBounds;
  volatile LONG64 inputStartCpu;  // the main thread's processor time as the input started, in 100 ns
  volatile LONG64 mainCpu;        // the main thread's processor time, as last read
  volatile LONG64 hangLimitMs;    // the processor time the current input may take
  // The input that came nearest its limit: its processor time (in 100 ns) and its limit.
  volatile LONG64 slowestCpu;
  volatile LONG64 slowestLimitMs;
  volatile LONG64 longestClock;  // the longest time on the clock an input took, in 100 ns
};

SharedState* g_shared = nullptr;

std::string Slug(const char* name) {
  std::string slug;
  for (const char* c = name; *c; ++c) {
    const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
    if (plain) slug += *c;
    else if (!slug.empty() && slug.back() != '_') slug += '_';
  }
  while (!slug.empty() && slug.back() == '_') slug.pop_back();
  return slug;
}

// The inputs of one routine: its seeds as they are, then mutations of them.
class InputSource {
 public:
  InputSource(const FuzzRoutine& routine, uint64_t seed)
      : routine_(routine), seeds_(routine.seeds()), seed_(fuzz::Mix(seed, fuzz::HashText(routine.name))) {}
  bool HasSeeds() const { return !seeds_.empty(); }
  ByteSet Input(int64_t index) const {
    if (index < static_cast<int64_t>(seeds_.size())) return seeds_[static_cast<size_t>(index)];
    fuzz::Random random(fuzz::Mix(seed_, static_cast<uint64_t>(index)));
    return fuzz::Mutate(seeds_, routine_.tokens, random, routine_.maxInputSize);
  }

 private:
  const FuzzRoutine& routine_;
  std::vector<ByteSet> seeds_;
  uint64_t seed_;
};

std::string SaveFinding(const FuzzRoutine& routine, const char* kind, uint64_t seed, int64_t index,
                        const ByteSet& input) {
  CreateDirectoryW(ToWide(FUZZ_FINDINGS_DIR).c_str(), nullptr);
  const std::string path = std::string(FUZZ_FINDINGS_DIR) + "\\" + Slug(routine.name) + "-" + kind + "-seed" +
                           std::to_string(seed) + "-input" + std::to_string(index) + ".bin";
  return WriteWholeFile(path, input) ? path : std::string("(not saved)");
}

LONG64 ThreadCpu(HANDLE thread) {
  FILETIME created, exited, kernel, user;
  if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) return 0;
  const auto value = [](const FILETIME& time) {
    return static_cast<LONG64>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
  };
  return value(kernel) + value(user);
}

// Whether the first processor time is the larger share of its limit.
bool NearerItsLimit(LONG64 cpu, LONG64 limitMs, LONG64 otherCpu, LONG64 otherLimitMs) {
  return cpu * std::max<LONG64>(otherLimitMs, 1) > otherCpu * std::max<LONG64>(limitMs, 1);
}

// Reads the main thread's processor time for the parent's watchdog, also while an input
// keeps that thread busy, and notes it when a new input starts (to within one look, which
// costs the inputs nothing). The input that comes nearest its limit is noted as the
// watchdog sees it: an input shorter than a look counts as none.
DWORD WINAPI MonitorMainThread(void* mainThread) {
  LONG64 startedSeen = -1;
  for (;;) {
    const LONG64 cpu = ThreadCpu(static_cast<HANDLE>(mainThread));
    const LONG64 started = g_shared->started;
    if (started != startedSeen) {
      startedSeen = started;
      InterlockedExchange64(&g_shared->inputStartCpu, cpu);
    } else if (g_shared->running) {
      const LONG64 taken = cpu - g_shared->inputStartCpu, limitMs = g_shared->hangLimitMs;
      if (NearerItsLimit(taken, limitMs, g_shared->slowestCpu, g_shared->slowestLimitMs)) {
        InterlockedExchange64(&g_shared->slowestLimitMs, limitMs);
        InterlockedExchange64(&g_shared->slowestCpu, taken);
      }
    }
    InterlockedExchange64(&g_shared->mainCpu, cpu);
    Sleep(20);
  }
}

LONG WINAPI RecordCrash(EXCEPTION_POINTERS* exception) {
  if (g_shared) InterlockedExchange(&g_shared->exceptionCode, static_cast<LONG>(exception->ExceptionRecord->ExceptionCode));
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

// ---- The child: one routine, inputs from `first` on, until its time is up ----

int RunChild(size_t routineIndex, uint64_t seed, int64_t first, ULONGLONG milliseconds, const std::string& sharedName) {
  HANDLE mapping = OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, ToWide(sharedName).c_str());
  if (!mapping) return 2;
  g_shared = static_cast<SharedState*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, sizeof(SharedState)));
  if (!g_shared) return 2;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  SetUnhandledExceptionFilter(RecordCrash);

  const FuzzRoutine& routine = FuzzRoutines()[routineIndex];
  if (!fuzz::PrepareRoutines()) return 2;
  const InputSource source(routine, seed);
  if (!source.HasSeeds()) return 2;
  HANDLE mainThread = nullptr;
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0, FALSE,
                  DUPLICATE_SAME_ACCESS);
  if (HANDLE monitor = CreateThread(nullptr, 0, MonitorMainThread, mainThread, 0, nullptr)) CloseHandle(monitor);
  InterlockedExchange(&g_shared->ready, 1);

  // The time counts from here and the first input always runs: on a loaded machine the
  // start-up alone can take a short slot, and a routine that ran nothing was not tested.
  const ULONGLONG deadline = GetTickCount64() + milliseconds;
  LARGE_INTEGER ticksPerSecond;
  QueryPerformanceFrequency(&ticksPerSecond);
  int printed = 0;
  for (int64_t index = first; index == first || GetTickCount64() < deadline; ++index) {
    const ByteSet input = source.Input(index);
    InterlockedExchange64(&g_shared->hangLimitMs,
                          static_cast<LONG64>(HangLimitMs(routine.takesPictures ? fuzz::DeclaredPixels(input) : 0)));
    InterlockedExchange64(&g_shared->current, index);
    InterlockedIncrement64(&g_shared->started);
    InterlockedExchange(&g_shared->running, 1);
    LARGE_INTEGER startedAt, endedAt;
    QueryPerformanceCounter(&startedAt);
    std::string fault;
    try {
      fault = routine.run(input);
    } catch (...) {
      // No exception may leave a parsing routine: as bad as a crash.
      InterlockedExchange(&g_shared->exceptionCode, static_cast<LONG>(0xE06D7363));  // a C++ exception
      TerminateProcess(GetCurrentProcess(), 3);
    }
    QueryPerformanceCounter(&endedAt);
    InterlockedExchange(&g_shared->running, 0);
    const auto clock = static_cast<LONG64>(static_cast<double>(endedAt.QuadPart - startedAt.QuadPart) * 1e7 /
                                           static_cast<double>(ticksPerSecond.QuadPart));
    if (clock > g_shared->longestClock) InterlockedExchange64(&g_shared->longestClock, clock);
    InterlockedIncrement64(&g_shared->finished);
    if (!fault.empty()) {
      const LONG64 count = InterlockedIncrement64(&g_shared->outOfBounds);
      if (count <= kSavedPerKind) {
        const std::string path = SaveFinding(routine, "bounds", seed, index, input);
        if (printed++ < 3) {
          std::printf("  %s: input %lld out of bounds: %s\n    saved %s\n", routine.name, static_cast<long long>(index),
                      fault.c_str(), path.c_str());
          std::fflush(stdout);
        }
      }
    }
  }
  InterlockedExchange(&g_shared->done, 1);
  return 0;
}

// ---- The parent: children per routine, a watchdog, the counts ----

struct RoutineRun {
  size_t routine = 0;
  ULONGLONG budgetMs = 0;
  ULONGLONG end = 0;
  int64_t nextInput = 0;
  long long inputs = 0, crashes = 0, hangs = 0, outOfBounds = 0;
  LONG64 slowestCpu = 0, slowestLimitMs = static_cast<LONG64>(kHangMs), longestClock = 0;  // as SharedState's
  int savedCrashes = 0, savedHangs = 0;
  std::string trouble;  // why it could not run at all
  bool over = false;

  // The child running now.
  HANDLE process = nullptr;
  HANDLE mapping = nullptr;
  SharedState* shared = nullptr;
  ULONGLONG spawnedAt = 0, progressAt = 0;
  LONG64 startedSeen = -1;
};

class Parent {
 public:
  Parent(uint64_t seed, int jobs) : seed_(seed), jobs_(jobs) {}

  void Run(std::vector<RoutineRun>& runs) {
    size_t nextToStart = 0;
    for (;;) {
      int active = 0;
      for (RoutineRun& run : runs) active += run.process ? 1 : 0;
      while (active < jobs_ && nextToStart < runs.size()) {
        RoutineRun& run = runs[nextToStart++];
        run.end = GetTickCount64() + run.budgetMs;
        if (Spawn(run)) ++active;
      }
      for (RoutineRun& run : runs)
        if (run.process) Poll(run);
      if (nextToStart == runs.size() &&
          std::all_of(runs.begin(), runs.end(), [](const RoutineRun& run) { return run.over; }))
        break;
      Sleep(20);
    }
  }

 private:
  bool Spawn(RoutineRun& run) {
    const ULONGLONG now = GetTickCount64();
    if (now + 100 >= run.end) {
      run.over = true;
      return false;
    }
    const std::wstring name = L"Local\\parser_fuzz_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                              std::to_wstring(++spawned_);
    run.mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(SharedState), name.c_str());
    run.shared = run.mapping ? static_cast<SharedState*>(MapViewOfFile(run.mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    if (!run.shared) {
      run.trouble = "no shared memory";
      Close(run);
      run.over = true;
      return false;
    }
    std::memset(const_cast<SharedState*>(run.shared), 0, sizeof(SharedState));

    wchar_t exe[MAX_PATH];
    GetModuleFileNameW(nullptr, exe, MAX_PATH);
    std::wstring command = L"\"" + std::wstring(exe) + L"\" --child " + std::to_wstring(run.routine) + L" --seed " +
                           std::to_wstring(seed_) + L" --first " + std::to_wstring(run.nextInput) +
                           L" --milliseconds " + std::to_wstring(run.end - now) + L" --shared " + name;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(exe, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &info)) {
      run.trouble = "the child process did not start";
      Close(run);
      run.over = true;
      return false;
    }
    CloseHandle(info.hThread);
    run.process = info.hProcess;
    run.spawnedAt = run.progressAt = now;
    run.startedSeen = -1;
    return true;
  }

  void Close(RoutineRun& run) {
    if (run.shared) UnmapViewOfFile(const_cast<SharedState*>(run.shared));
    if (run.mapping) CloseHandle(run.mapping);
    if (run.process) CloseHandle(run.process);
    run.shared = nullptr;
    run.mapping = nullptr;
    run.process = nullptr;
  }

  const InputSource& Source(size_t routine) {
    auto found = sources_.find(routine);
    if (found == sources_.end()) found = sources_.emplace(routine, InputSource(FuzzRoutines()[routine], seed_)).first;
    return found->second;
  }

  void Report(RoutineRun& run, const char* kind, int64_t index, int& saved, const std::string& detail) {
    const FuzzRoutine& routine = FuzzRoutines()[run.routine];
    if (saved >= kSavedPerKind) return;
    ++saved;
    const std::string path = SaveFinding(routine, kind, seed_, index, Source(run.routine).Input(index));
    std::printf("  %s: input %lld %s%s\n    saved %s\n", routine.name, static_cast<long long>(index), kind,
                detail.c_str(), path.c_str());
    std::fflush(stdout);
  }

  // Adds the child's counts to the routine's.
  static void TakeCounts(RoutineRun& run) {
    const SharedState& shared = *run.shared;
    run.inputs += shared.finished;
    run.outOfBounds += shared.outOfBounds;
    if (NearerItsLimit(shared.slowestCpu, shared.slowestLimitMs, run.slowestCpu, run.slowestLimitMs)) {
      run.slowestCpu = shared.slowestCpu;
      run.slowestLimitMs = shared.slowestLimitMs;
    }
    run.longestClock = std::max<LONG64>(run.longestClock, LONG64{shared.longestClock});
  }

  // Takes the child's counts, then starts it again after the input it stopped at, while
  // the routine has time left.
  void Ended(RoutineRun& run, int64_t resumeAt) {
    TakeCounts(run);
    Close(run);
    run.nextInput = resumeAt;
    if (!Spawn(run)) run.over = true;
  }

  void Poll(RoutineRun& run) {
    SharedState& shared = *run.shared;
    const ULONGLONG now = GetTickCount64();
    if (WaitForSingleObject(run.process, 0) == WAIT_OBJECT_0) {
      DWORD exitCode = 0;
      GetExitCodeProcess(run.process, &exitCode);
      if (shared.done) {
        TakeCounts(run);
        Close(run);
        run.over = true;
        return;
      }
      if (!shared.ready) {
        run.trouble = "the child could not prepare (exit code " + std::to_string(exitCode) + ")";
        Close(run);
        run.over = true;
        return;
      }
      const int64_t index = shared.current;
      ++run.crashes;
      if (shared.running) ++run.inputs;
      char detail[96];
      std::snprintf(detail, sizeof detail, " (exception 0x%08lX, exit code %lu)",
                    static_cast<unsigned long>(shared.exceptionCode), static_cast<unsigned long>(exitCode));
      Report(run, "crash", index, run.savedCrashes, detail);
      Ended(run, index + 1);
      return;
    }
    if (!shared.ready) {
      if (now - run.spawnedAt > kStartLimitMs) {
        TerminateProcess(run.process, 4);
        WaitForSingleObject(run.process, 5000);
        run.trouble = "the child did not get ready";
        Close(run);
        run.over = true;
      }
      return;
    }
    if (shared.started != run.startedSeen) {
      run.startedSeen = shared.started;
      run.progressAt = now;
      return;
    }
    const ULONGLONG cpuMs = static_cast<ULONGLONG>(std::max<LONG64>(0, shared.mainCpu - shared.inputStartCpu)) / 10000;
    const ULONGLONG hangMs = std::max<ULONGLONG>(kHangMs, static_cast<ULONGLONG>(shared.hangLimitMs));
    const ULONGLONG stuckMs = StuckLimitMs(hangMs);
    if (shared.running && (cpuMs > hangMs || now - run.progressAt > stuckMs)) {
      const int64_t index = shared.current;
      TerminateProcess(run.process, 5);
      WaitForSingleObject(run.process, 5000);
      ++run.hangs;
      ++run.inputs;
      char detail[64];
      std::snprintf(detail, sizeof detail, cpuMs > hangMs ? " (kept the processor past %.1f s)" : " (no end after %.0f s)",
                    static_cast<double>(cpuMs > hangMs ? hangMs : stuckMs) / 1000);
      Report(run, "hang", index, run.savedHangs, detail);
      Ended(run, index + 1);
      return;
    }
    // A child that does not end by itself after its time (and one more input's) is ended.
    if (now > run.end + stuckMs + 3000) {
      TerminateProcess(run.process, 6);
      WaitForSingleObject(run.process, 5000);
      TakeCounts(run);
      Close(run);
      run.over = true;
    }
  }

  uint64_t seed_;
  int jobs_;
  unsigned spawned_ = 0;
  std::map<size_t, InputSource> sources_;
};

int Replay(const std::string& routineName, const std::string& path) {
  const auto& routines = FuzzRoutines();
  const auto found = std::find_if(routines.begin(), routines.end(),
                                  [&](const FuzzRoutine& routine) { return routineName == routine.name || routineName == Slug(routine.name); });
  if (found == routines.end()) {
    std::printf("no routine named %s\n", routineName.c_str());
    return 2;
  }
  const std::optional<ByteSet> input = ReadWholeFile(path);
  if (!input || !fuzz::PrepareRoutines()) {
    std::printf("cannot read %s or prepare the routines\n", path.c_str());
    return 2;
  }
  const ULONGLONG start = GetTickCount64();
  const std::string fault = found->run(*input);
  const uint64_t pixels = found->takesPictures ? fuzz::DeclaredPixels(*input) : 0;
  std::printf("%s: %s (%llu ms; %.1f million pixels declared, a hang after %.1f s)\n", found->name,
              fault.empty() ? "within bounds" : ("out of bounds: " + fault).c_str(),
              static_cast<unsigned long long>(GetTickCount64() - start), static_cast<double>(pixels) / 1e6,
              static_cast<double>(HangLimitMs(pixels)) / 1000);
  return fault.empty() ? 0 : 1;
}

}  // namespace

// Arguments are program text (code page 936), as a replayed file's path may be.
int main(int argc, char** argv) {
  test::ReserveAddressSpaceBelow4Gb();
  fuzz::SetSeedFolders(FUZZ_SEED_DIR, BUILTIN_IMAGE_DIR);

  double seconds = 20;
  uint64_t seed = 1;
  int jobs = 0;
  std::string routineFilter, replayPath;
  bool child = false;
  size_t childRoutine = 0;
  int64_t first = 0;
  ULONGLONG milliseconds = 0;
  std::string sharedName;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool hasValue = i + 1 < argc;
    if (option == "--seconds" && hasValue) seconds = std::strtod(argv[++i], nullptr);
    else if (option == "--seed" && hasValue) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (option == "--jobs" && hasValue) jobs = static_cast<int>(std::strtol(argv[++i], nullptr, 10));
    else if (option == "--routine" && hasValue) routineFilter = argv[++i];
    else if (option == "--replay" && hasValue) replayPath = argv[++i];
    else if (option == "--child" && hasValue) child = true, childRoutine = std::strtoull(argv[++i], nullptr, 10);
    else if (option == "--first" && hasValue) first = std::strtoll(argv[++i], nullptr, 10);
    else if (option == "--milliseconds" && hasValue) milliseconds = std::strtoull(argv[++i], nullptr, 10);
    else if (option == "--shared" && hasValue) sharedName = argv[++i];
    else {
      std::printf("usage: parser_fuzz [--seconds N] [--seed N] [--jobs N] [--routine PART]\n"
                  "       parser_fuzz --replay FILE [--routine NAME]\n");
      return 2;
    }
  }
  if (child) return childRoutine < FuzzRoutines().size() ? RunChild(childRoutine, seed, first, milliseconds, sharedName) : 2;
  if (!replayPath.empty()) {
    // Without a routine, the one the saved file is named after.
    if (routineFilter.empty()) {
      const size_t nameStart = replayPath.find_last_of("\\/") + 1;
      routineFilter = replayPath.substr(nameStart, replayPath.find('-', nameStart) - nameStart);
    }
    return Replay(routineFilter, replayPath);
  }

  std::vector<RoutineRun> runs;
  for (size_t i = 0; i < FuzzRoutines().size(); ++i) {
    if (!routineFilter.empty() && std::string(FuzzRoutines()[i].name).find(routineFilter) == std::string::npos) continue;
    RoutineRun run;
    run.routine = i;
    runs.push_back(run);
  }
  if (runs.empty()) {
    std::printf("no routine matches %s\n", routineFilter.c_str());
    return 2;
  }
  if (jobs < 1) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    jobs = static_cast<int>(info.dwNumberOfProcessors);
  }
  jobs = std::min<int>(jobs, static_cast<int>(runs.size()));
  // Routines run `jobs` at a time, in as many rounds as that takes; each gets an equal
  // share, so that the whole run takes about the time asked for.
  const size_t rounds = (runs.size() + static_cast<size_t>(jobs) - 1) / static_cast<size_t>(jobs);
  const auto share = static_cast<ULONGLONG>(seconds * 1000 / static_cast<double>(rounds));
  for (RoutineRun& run : runs) run.budgetMs = std::max<ULONGLONG>(share, 500);
  std::printf("parser fuzz: seed %llu, %.0f s, %zu routines, %d at a time, %.1f s each\n",
              static_cast<unsigned long long>(seed), seconds, runs.size(), jobs, static_cast<double>(share) / 1000);
  std::fflush(stdout);

  Parent(seed, jobs).Run(runs);

  bool clean = true;
  for (const RoutineRun& run : runs) {
    std::printf("%-28s inputs %8lld  crashes %3lld  hangs %3lld  out-of-bounds %3lld  slowest %5.2f s of %4.1f s"
                " (%.3f s on the clock)%s%s\n",
                FuzzRoutines()[run.routine].name, run.inputs, run.crashes, run.hangs, run.outOfBounds,
                static_cast<double>(run.slowestCpu) / 1e7, static_cast<double>(run.slowestLimitMs) / 1000,
                static_cast<double>(run.longestClock) / 1e7, run.trouble.empty() ? "" : "  ", run.trouble.c_str());
    clean = clean && run.crashes == 0 && run.hangs == 0 && run.outOfBounds == 0 && run.trouble.empty() && run.inputs > 0;
  }
  std::printf("parser fuzz: %s\n", clean ? "nothing found" : "FOUND FAULTS (inputs in " FUZZ_FINDINGS_DIR ")");
  std::fflush(stdout);
  return clean ? 0 : 1;
}
