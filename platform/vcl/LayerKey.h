// A key that only the platform layer can make. Members that take one are the layer's own
// bookkeeping (focus moves, the lists of forms and loops, the toolkit objects behind a
// control); game code has no key to pass them.
#pragma once

class TLayerKey {
  TLayerKey() = default;
  friend TLayerKey LayerKey();
};
