// Layer-internal: how many bytes of a loaded module's resource data follow a pointer.
#pragma once

#include <cstddef>

// The bytes from p to the end of the resource data that contains p, in any module loaded
// with LoadLibraryA; 0 when p lies in no loaded module's resource.
std::size_t ResourceBytesAvailable(const void* p);
