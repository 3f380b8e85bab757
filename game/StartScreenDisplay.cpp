// Choosing and setting the game's display mode.
#include "StartScreen.h"

#include "Windows.h"

namespace {

constexpr DWORD kRateCap = 85;  // a higher rate is asked for at this one

}  // namespace

bool SetDisplayMode(Word Width, Word Height)
{
  DWORD keptRate = 0;
  DWORD keptDepth = 0;
  bool kept = false;
  DEVMODEA keptMode{};
  for (DWORD i = 0;; ++i) {
    DEVMODEA mode{};
    mode.dmSize = sizeof mode;
    if (!EnumDisplaySettingsA(nullptr, i, &mode)) break;
    if (mode.dmPelsWidth != Width || mode.dmPelsHeight != Height) continue;
    // A mode wins on a higher rate, or else on a higher depth; either way both kept values
    // become its own, so the order of enumeration decides between trade-offs.
    if (mode.dmDisplayFrequency > keptRate || mode.dmBitsPerPel > keptDepth) {
      keptMode = mode;
      keptRate = mode.dmDisplayFrequency;
      keptDepth = mode.dmBitsPerPel;
      kept = true;
    }
  }
  if (!kept) return false;
  if (keptMode.dmDisplayFrequency > kRateCap) keptMode.dmDisplayFrequency = kRateCap;
  if (ChangeDisplaySettingsA(&keptMode, 0) == DISP_CHANGE_SUCCESSFUL) return true;
  // The driver refused the rate or the flags: ask for the size and depth alone, once.
  keptMode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  return ChangeDisplaySettingsA(&keptMode, 0) == DISP_CHANGE_SUCCESSFUL;
}
