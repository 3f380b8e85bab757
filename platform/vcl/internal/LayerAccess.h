// Layer-internal: where the layer gets the key of its own entry points (LayerKey.h).
#pragma once

#include "LayerKey.h"

inline TLayerKey LayerKey() { return TLayerKey(); }
