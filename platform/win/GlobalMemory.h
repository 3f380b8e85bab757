// Global memory blocks, as the imaging kit hands pictures over in them.
#pragma once

#include <cstddef>
#include <memory>

#include "../vcl/System.h"

using HGLOBAL = void*;

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = 0x0042;
constexpr UINT GPTR = 0x0040;

// A block of `bytes` bytes (zeroed with GMEM_ZEROINIT); null when it cannot be had.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's memory; null for a handle that is not a live block.
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
std::size_t GlobalSize(HGLOBAL block);
// Frees the block and returns null. A handle that is not a live block (freed already, or
// never allocated) is left alone and returned, as the failure result.
HGLOBAL GlobalFree(HGLOBAL block);

// Layer-internal: the number of blocks allocated and not yet freed.
std::size_t GlobalBlocksAlive();

// Layer-internal: the content of a block that is written only when someone first locks the
// block. A block handed from one operation of the layer to the next (a picture on its way
// through the imaging kit) then never needs its bytes written at all.
struct TDeferredContent {
  virtual ~TDeferredContent() = default;
  // Writes the block's bytes, all GlobalSize of them.
  virtual void Fill(void* block) const = 0;
};
// A block of `bytes` bytes whose content `content` writes at its first GlobalLock.
HGLOBAL GlobalAllocDeferred(std::size_t bytes, std::unique_ptr<TDeferredContent> content);
// The content of a live block that no one has locked yet, or null.
const TDeferredContent* GlobalDeferredContent(HGLOBAL block);
