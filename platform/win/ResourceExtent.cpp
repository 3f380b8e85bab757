#include "ResourceExtent.h"

// Placeholder until the module reader keeps its resource extents.
std::size_t ResourceBytesAvailable(const void*) { return 0; }
