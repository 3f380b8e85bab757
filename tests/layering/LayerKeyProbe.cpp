// The layer's own entry points take a key that game code cannot make.
#include "Forms.h"

void ProbeLayerKey(TCustomForm* form) { Screen->AddForm(form, TLayerKey()); }
