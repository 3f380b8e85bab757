#include "Windows.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <unordered_map>

namespace {

// Live blocks and their sizes: a handle is only ever used after it is found here, so a
// stale or invented handle is never dereferenced or freed twice.
std::unordered_map<void*, std::size_t>& Blocks()
{
  static std::unordered_map<void*, std::size_t> blocks;
  return blocks;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes)
{
  void* p = (flags & GMEM_ZEROINIT) ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
  if (!p) return nullptr;
  try {
    Blocks().emplace(p, bytes);
  } catch (const std::bad_alloc&) {
    std::free(p);
    return nullptr;
  }
  return p;
}

void* GlobalLock(HGLOBAL block) { return Blocks().count(block) ? block : nullptr; }

BOOL GlobalUnlock(HGLOBAL block) { return Blocks().count(block) ? TRUE : FALSE; }

std::size_t GlobalSize(HGLOBAL block)
{
  auto it = Blocks().find(block);
  return it == Blocks().end() ? 0 : it->second;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
  auto it = Blocks().find(block);
  if (it == Blocks().end()) return block;
  std::free(it->first);
  Blocks().erase(it);
  return nullptr;
}

std::size_t GlobalBlocksAlive() { return Blocks().size(); }
