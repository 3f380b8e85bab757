// Layer-internal: what the masked edits' rules (Mask.cpp) ask of the toolkit, in the layer's
// own types. MaskQt.cpp is the binding behind it.
#pragma once

#include <cstdint>

class TControl;

// How many key and mouse presses the user has made on the control's window. A focus change
// asked for by the same press as an earlier one is the same attempt, however many nested
// event loops (an error box) ran in between.
std::uint64_t InputSerial(TControl* control);
// The desktop's warning sound.
void WarningBeep();
