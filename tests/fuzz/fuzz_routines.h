#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/shell/text.h"

namespace fuzz {

// One routine that parses outside input, with the seeds of its format and the bounds its
// results must keep.
struct FuzzRoutine {
  const char* name;
  // The valid inputs the mutations start from; made on first use.
  std::vector<ByteSet> (*seeds)();
  // Byte strings that mean something to the parser, inserted by the mutations.
  std::vector<std::string> tokens;
  size_t maxInputSize;
  // Runs the routine on one input: empty when every result kept its bounds, else what was
  // out of them.
  std::string (*run)(const ByteSet& input);
  // Whether its inputs are pictures, which get more time for their size before a hang.
  bool takesPictures;
};

const std::vector<FuzzRoutine>& FuzzRoutines();
// Those of what the program reads from the network (fuzz_net_routines.cpp).
std::vector<FuzzRoutine> NetFuzzRoutines();

// What the routines need before the first input: GDI+ and the library's registry.
bool PrepareRoutines();

// Where the seed files and the built-in images are.
void SetSeedFolders(const std::string& seedFolder, const std::string& builtinImageFolder);

}  // namespace fuzz
