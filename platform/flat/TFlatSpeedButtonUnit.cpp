/*
 * Only forwards the owner; TFlatButtonBase over TGraphicControl supplies the behaviour.
 */
#include "TFlatSpeedButtonUnit.h"

TFlatSpeedButton::TFlatSpeedButton(TComponent* AOwner) : TFlatButtonBase<TGraphicControl>(AOwner) {}
