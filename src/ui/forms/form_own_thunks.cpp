// Which own operations the form has, and the one thunk of each that plain-routine callers
// are handed: the caption buttons take theirs before any operation runs.

#include <algorithm>
#include <deque>
#include <utility>

#include "ui/forms/skin_form.h"

const SkinForm::OwnOperationRow* SkinForm::FindOwnOperation(int number) {
  const OwnOperationRow* end = kOwnOperations + kOwnOperationCount;
  const OwnOperationRow* row =
      std::find_if(kOwnOperations, end, [number](const OwnOperationRow& candidate) { return candidate.number == number; });
  return row == end ? nullptr : row;
}

bool SkinForm::HasOwnOperation(int ownOperation) { return FindOwnOperation(ownOperation) != nullptr; }

const MethodThunk& SkinForm::GetOwnMethodThunk(int ownOperation, int argumentCount) {
  std::deque<CachedMethodThunk>& thunks = binding_.ownMethodThunks;
  for (const CachedMethodThunk& cached : thunks)
    if (cached.ownOperation == ownOperation) return cached.thunk;
  MethodThunk thunk;
  if (HasOwnOperation(ownOperation))
    thunk = MethodThunk::Build(this, ElementOperation::OwnOperation, argumentCount, ownOperation);
  thunks.push_back({ownOperation, std::move(thunk)});
  return thunks.back().thunk;
}
