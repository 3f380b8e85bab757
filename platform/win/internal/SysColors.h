// Layer-internal: the application's table of system colours and its change notification.
#pragma once

#include <functional>

#include "SysColorNames.h"
#include "Windows.h"

constexpr int kSysColorCount = 31;

// Called once after every successful SetSysColors, on the caller's thread, so the forms layer
// can update its palette and send CM_SYSCOLORCHANGE to its controls. An empty function
// removes the handler.
void SetSysColorsChangedHandler(std::function<void()> handler);

// The classic colour of an element (the table's starting value); 0 outside 0..30.
COLORREF DefaultSysColor(int index);
// Puts the whole table back to its starting values (calls the change handler).
void ResetSysColors();
