#pragma once

#include <windows.h>

#include <vector>

// The windows a modal form keeps from input while it runs: disabled when the run is made and
// enabled again when it goes, however the form ends.
class ModalRun {
 public:
  // Disables every window of the list that is still one, but the form; a window that was
  // disabled already stays so when the run ends.
  ModalRun(HWND form, const std::vector<HWND>& others);
  ~ModalRun();
  ModalRun(ModalRun&& other) noexcept;
  ModalRun& operator=(ModalRun&& other) noexcept;
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;

  const std::vector<HWND>& DisabledWindows() const { return disabled_; }

 private:
  void EnableAgain();
  std::vector<HWND> disabled_;
};

// The modal loop: until the form's close is asked for (WM_NULL to it), its window is gone, a
// WM_QUIT (posted again for the outer loop) or a GetMessage failure. Input meant for other
// windows is dropped; a click there brings the form forward.
void RunModalLoop(HWND form, HWND owner);
