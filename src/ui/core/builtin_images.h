#pragma once

#include <cstdint>
#include <vector>

// The bytes of a data resource (RCDATA) of the program's own executable, such as a
// built-in image; empty when there is no such resource. Ids are in "resource_ids.h".
std::vector<uint8_t> LoadBuiltinResource(int id);
