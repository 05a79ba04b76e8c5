#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <delayimp.h>
#include <mmsystem.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wininet.h>
#include <wintrust.h>

#include "app/shell/delay_load.h"

namespace {

template <typename Function>
Function StandInFor(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void*>(DelayLoadFailureAnswer(dliFailGetProc, name)));
}

TEST(DelayLoad, AMissingLibraryIsAnsweredByTheProgramWhichExportsNoneOfTheNames) {
  const auto module = reinterpret_cast<HMODULE>(DelayLoadFailureAnswer(dliFailLoadLib, nullptr));
  EXPECT_EQ(module, GetModuleHandleW(nullptr));
  EXPECT_EQ(GetProcAddress(module, "InternetOpenW"), nullptr) << "so each function is then answered as missing";
}

TEST(DelayLoad, AMissingFunctionFailsTheWayItReportsFailure) {
  SetLastError(0);
  const auto open = StandInFor<decltype(&InternetOpenW)>("InternetOpenW");
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open(L"agent", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));

  const auto chain = StandInFor<decltype(&CertGetCertificateChain)>("CertGetCertificateChain");
  ASSERT_NE(chain, nullptr);
  PCCERT_CHAIN_CONTEXT context = nullptr;
  EXPECT_FALSE(chain(nullptr, nullptr, nullptr, nullptr, nullptr, 0, nullptr, &context));

  // Without the control library no tip window is made; the tips are only missing.
  const auto controls = StandInFor<decltype(&InitCommonControlsEx)>("InitCommonControlsEx");
  ASSERT_NE(controls, nullptr);
  INITCOMMONCONTROLSEX classes{sizeof(classes), ICC_TAB_CLASSES};
  EXPECT_FALSE(controls(&classes));

  // Zero would read as success for these two.
  const auto trust = StandInFor<decltype(&WinVerifyTrust)>("WinVerifyTrust");
  ASSERT_NE(trust, nullptr);
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  EXPECT_NE(trust(nullptr, &action, nullptr), 0);
  const auto mci = StandInFor<decltype(&mciSendStringW)>("mciSendStringW");
  ASSERT_NE(mci, nullptr);
  EXPECT_NE(mci(L"open x", nullptr, 0, nullptr), 0u);
}

TEST(DelayLoad, EveryDelayedFunctionHasAStandInAndNoOtherNameDoes) {
  for (const char* name : {"ChooseColorA", "GetOpenFileNameA", "CryptMsgGetParam", "InitCommonControlsEx",
                           "InternetReadFile", "HttpQueryInfoW", "WTHelperProvDataFromStateData"}) {
    EXPECT_NE(DelayLoadFailureAnswer(dliFailGetProc, name), nullptr) << name;
  }
  EXPECT_EQ(DelayLoadFailureAnswer(dliFailGetProc, "CreateWindowExW"), nullptr);
  EXPECT_EQ(DelayLoadFailureAnswer(dliFailGetProc, nullptr), nullptr) << "a function imported by number";
  EXPECT_EQ(DelayLoadFailureAnswer(dliNoteStartProcessing, "InternetOpenW"), nullptr);
}

}  // namespace

TEST(LoadSystemLibrary, TakesTheSystemFoldersCopyAndNothingElse) {
  wchar_t system[MAX_PATH] = {}, loaded[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  const HMODULE module = LoadSystemLibrary(L"winhttp.dll");
  ASSERT_NE(module, nullptr);
  ASSERT_GT(GetModuleFileNameW(module, loaded, MAX_PATH), 0u);
  EXPECT_EQ(_wcsnicmp(loaded, system, wcslen(system)), 0) << "from the system folder";
  FreeLibrary(module);
  EXPECT_EQ(LoadSystemLibrary(L"no_such_library_of_ours.dll"), nullptr);
}
