#include "app/shell/builtin_resources.h"

#include <windows.h>

ByteSet LoadBuiltinResource(int id) {
  if (id <= 0 || id > 0xFFFF) return {};
  HMODULE module = GetModuleHandleW(nullptr);
  // RT_RCDATA names the narrow or the wide form depending on UNICODE; this is the wide one.
  HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));
  if (!resource) return {};
  const DWORD size = SizeofResource(module, resource);
  HGLOBAL loaded = LoadResource(module, resource);  // part of the image: nothing to free
  const auto* data = loaded ? static_cast<const uint8_t*>(LockResource(loaded)) : nullptr;
  if (!data || size == 0) return {};
  return ByteSet(data, data + size);
}
