#include "Windows.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TAZ_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define TAZ_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define TAZ_POISON(p, n) ((void)(p), (void)(n))
#define TAZ_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct TBlock {
  std::size_t Size;      // as asked for
  std::size_t Capacity;  // as allocated
  std::unique_ptr<TDeferredContent> Content;  // bytes not written yet
};

// Live blocks: a handle is only ever used after it is found here, so a stale or invented
// handle is never dereferenced or freed twice.
std::unordered_map<void*, TBlock>& Blocks()
{
  static std::unordered_map<void*, TBlock> blocks;
  return blocks;
}

// Large blocks freed lately, kept for the next allocations. Pictures go through blocks of the
// same few sizes again and again (one per selected problem), and memory handed back to the
// system comes back as fresh pages, each one a fault. A kept block is no longer a handle:
// Blocks() does not list it.
struct TKept {
  void* P;
  std::size_t Capacity;
};
constexpr std::size_t kKeepFrom = 64 * 1024;
constexpr std::size_t kKeptBlocks = 4;
constexpr std::size_t kKeptBytes = 16u << 20;

std::vector<TKept>& Kept()
{
  // Never freed: blocks may be freed by static objects after this one would be gone.
  static auto* kept = new std::vector<TKept>();
  return *kept;
}

// The smallest kept block that holds `bytes` without wasting more than as much again.
void* TakeKept(std::size_t bytes, std::size_t& capacity)
{
  auto& kept = Kept();
  auto best = kept.end();
  for (auto it = kept.begin(); it != kept.end(); ++it)
    if (it->Capacity >= bytes && it->Capacity / 2 <= bytes && (best == kept.end() || it->Capacity < best->Capacity))
      best = it;
  if (best == kept.end()) return nullptr;
  void* p = best->P;
  capacity = best->Capacity;
  kept.erase(best);
  TAZ_UNPOISON(p, capacity);
  return p;
}

void Release(void* p, std::size_t capacity)
{
  if (capacity < kKeepFrom) {
    std::free(p);
    return;
  }
  auto& kept = Kept();
  try {
    kept.push_back({p, capacity});
  } catch (const std::bad_alloc&) {
    std::free(p);
    return;
  }
  TAZ_POISON(p, capacity);
  std::size_t total = 0;
  for (const TKept& k : kept) total += k.Capacity;
  // The oldest go first.
  while (kept.size() > kKeptBlocks || total > kKeptBytes) {
    total -= kept.front().Capacity;
    TAZ_UNPOISON(kept.front().P, kept.front().Capacity);
    std::free(kept.front().P);
    kept.erase(kept.begin());
  }
}

}  // namespace

namespace {

HGLOBAL Allocate(UINT flags, std::size_t bytes, std::unique_ptr<TDeferredContent> content)
{
  const std::size_t n = bytes ? bytes : 1;
  std::size_t capacity = n;
  void* p = n >= kKeepFrom ? TakeKept(n, capacity) : nullptr;
  if (p) {
    if (flags & GMEM_ZEROINIT) std::memset(p, 0, n);
  } else {
    p = (flags & GMEM_ZEROINIT) ? std::calloc(n, 1) : std::malloc(n);
    if (!p) return nullptr;
  }
  try {
    Blocks().emplace(p, TBlock{bytes, capacity, std::move(content)});
  } catch (const std::bad_alloc&) {
    Release(p, capacity);
    return nullptr;
  }
  return p;
}

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes) { return Allocate(flags, bytes, nullptr); }

HGLOBAL GlobalAllocDeferred(std::size_t bytes, std::unique_ptr<TDeferredContent> content)
{
  return Allocate(GMEM_MOVEABLE, bytes, std::move(content));
}

const TDeferredContent* GlobalDeferredContent(HGLOBAL block)
{
  auto it = Blocks().find(block);
  return it == Blocks().end() ? nullptr : it->second.Content.get();
}

void* GlobalLock(HGLOBAL block)
{
  auto it = Blocks().find(block);
  if (it == Blocks().end()) return nullptr;
  // Whoever locks a block may read it: its bytes are written now, once.
  if (auto content = std::move(it->second.Content)) content->Fill(block);
  return block;
}

BOOL GlobalUnlock(HGLOBAL block) { return Blocks().count(block) ? TRUE : FALSE; }

std::size_t GlobalSize(HGLOBAL block)
{
  auto it = Blocks().find(block);
  return it == Blocks().end() ? 0 : it->second.Size;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
  auto it = Blocks().find(block);
  if (it == Blocks().end()) return block;
  void* p = it->first;
  const std::size_t capacity = it->second.Capacity;
  Blocks().erase(it);
  Release(p, capacity);
  return nullptr;
}

std::size_t GlobalBlocksAlive() { return Blocks().size(); }
