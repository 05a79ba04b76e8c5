// What the background part answers about its state to the composer and the painting below
// its own operations: the alpha the cache is composed with and the running cross-fade.

#include <algorithm>

#include "ui/forms/form_background.h"

int FormBackground::CacheAlpha() const { return state_.groundAtFullAlpha ? std::clamp(state_.alpha, 0, 255) : 255; }

CrossFadeView FormBackground::CrossFadeNow() const {
  return {state_.crossFade.running, state_.crossFade.source.Dc(), state_.crossFade.shownAlpha};
}
