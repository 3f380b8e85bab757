// The flat speed button of the flat component pack: a windowless flat button (see
// FlatButtonBase.h for its looks and glyph). It never takes the keyboard focus; a click runs
// OnClick.
#pragma once

#include "FlatButtonBase.h"

class TFlatSpeedButton : public TFlatButtonBase<TGraphicControl> {
public:
  explicit TFlatSpeedButton(TComponent* AOwner);
};
