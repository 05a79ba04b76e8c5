#pragma once

#include "app/shell/text.h"

// The bytes of a data resource (RCDATA) of the program's own executable, such as a built-in
// image or ringtone; empty when there is no such resource. Ids are in "resource_ids.h".
ByteSet LoadBuiltinResource(int id);
