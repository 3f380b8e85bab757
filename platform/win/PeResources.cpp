/*
 * Parses a PE image held in memory and looks up resource data in it by type and name. Open must
 * succeed first: it checks the headers, records the sections and locates the resource directory.
 * Find then walks the type, name and language levels and returns the file offset of a data entry,
 * which Data turns into a pointer and size. File offsets index FBytes directly, RVAs go through
 * MapRva, and offsets inside the directory count from FDirBase and are bounded by FDirLimit. U16
 * and U32 check no range, so their callers must.
 */
#include "PeResources.h"

#include <utility>

namespace {

// The fields of the headers that the reader needs.
constexpr std::size_t kDosHeaderSize = 64;
constexpr std::size_t kDosLfanew = 0x3C;
constexpr std::size_t kCoffHeaderSize = 20;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::uint16_t kMagicPe32 = 0x10B;
constexpr std::uint16_t kMagicPe32Plus = 0x20B;
constexpr std::size_t kResourceDirectoryIndex = 2;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
// In an entry's name field this bit marks a string offset, in its target field a subdirectory; the
// other 31 bits count from FDirBase.
constexpr std::uint32_t kHighBit = 0x80000000u;

// True when [off, off + len) lies inside a block of `size` bytes; never overflows.
bool Fits(std::size_t size, std::size_t off, std::size_t len) { return off <= size && len <= size - off; }

}  // namespace

// The caller must make sure that 2 * units bytes are readable. A surrogate pair gives one output
// character, so the result can be shorter than `units`.
AnsiString Utf16ToAnsi(const unsigned char* data, std::size_t units, bool* exact)
{
  AnsiString out;
  out.reserve(units);
  if (exact) *exact = true;
  auto unit = [data](std::size_t i) -> char32_t {
    return static_cast<char32_t>(data[2 * i] | (data[2 * i + 1] << 8));
  };
  for (std::size_t i = 0; i < units; ++i) {
    char32_t cp = unit(i);
    // The i + 1 test comes first so that a high surrogate at the end reads nothing past the data.
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 1) - 0xDC00);
      ++i;
    }
    unsigned char b = 0;
    bool ok = !(cp >= 0xD800 && cp <= 0xDFFF) && UnicodeToAnsiChar(cp, b);
    if (!ok) {
      b = '?';
      if (exact) *exact = false;
    }
    out.push_back(static_cast<char>(b));
  }
  return out;
}

std::uint16_t TPeResources::U16(std::size_t off) const
{
  return static_cast<std::uint16_t>(FBytes[off] | (FBytes[off + 1] << 8));
}

std::uint32_t TPeResources::U32(std::size_t off) const
{
  // Widening before the shift keeps a top byte of 0x80 or more out of the sign bit of int.
  return static_cast<std::uint32_t>(FBytes[off]) | (static_cast<std::uint32_t>(FBytes[off + 1]) << 8) |
         (static_cast<std::uint32_t>(FBytes[off + 2]) << 16) | (static_cast<std::uint32_t>(FBytes[off + 3]) << 24);
}

// Replaces any earlier image, so offsets and data pointers taken from that one no longer hold.
// FOpen turns true only at the very end, and a failure leaves the reader empty.
bool TPeResources::Open(std::vector<unsigned char> bytes)
{
  FOpen = false;
  FPe32Plus = false;
  FHasDirectory = false;
  FSections.clear();
  FBytes = std::move(bytes);
  const std::size_t size = FBytes.size();
  auto fail = [this] {
    FBytes.clear();
    FSections.clear();
    return false;
  };

  if (size < kDosHeaderSize || FBytes[0] != 'M' || FBytes[1] != 'Z') return fail();
  const std::size_t pe = U32(kDosLfanew);
  if (!Fits(size, pe, 4 + kCoffHeaderSize)) return fail();
  if (FBytes[pe] != 'P' || FBytes[pe + 1] != 'E' || FBytes[pe + 2] != 0 || FBytes[pe + 3] != 0) return fail();
  const std::size_t coff = pe + 4;
  const std::size_t sectionCount = U16(coff + 2);
  const std::size_t optSize = U16(coff + 16);
  const std::size_t opt = coff + kCoffHeaderSize;
  if (optSize < 2 || !Fits(size, opt, optSize)) return fail();

  std::size_t dirsAt = 0;  // data directories, relative to the optional header
  switch (U16(opt)) {
    case kMagicPe32: dirsAt = 96; break;
    case kMagicPe32Plus: dirsAt = 112; FPe32Plus = true; break;
    default: return fail();
  }
  if (optSize < dirsAt) return fail();
  // The count sits just before the directories: at 92 for PE32, at 108 for PE32+. The check above
  // makes it readable.
  const std::size_t dirCount = U32(opt + dirsAt - 4);  // NumberOfRvaAndSizes
  const std::size_t resEntry = dirsAt + kResourceDirectoryIndex * 8;
  std::uint32_t resRva = 0, resSize = 0;
  // An image without a resource entry still opens; Find then returns npos.
  if (dirCount > kResourceDirectoryIndex && Fits(optSize, resEntry, 8)) {
    resRva = U32(opt + resEntry);
    resSize = U32(opt + resEntry + 4);
  }

  const std::size_t table = opt + optSize;
  if (sectionCount > (size - table) / kSectionHeaderSize) return fail();  // table <= size holds here
  FSections.reserve(sectionCount);
  for (std::size_t i = 0; i < sectionCount; ++i) {
    const std::size_t s = table + i * kSectionHeaderSize;
    TSection sec;
    sec.VirtualAddress = U32(s + 12);
    sec.RawOffset = U32(s + 20);
    std::uint32_t raw = U32(s + 16);
    // Only what the file really holds counts: a section cut short by the end of the file
    // keeps the part that is there.
    if (sec.RawOffset >= size) raw = 0;
    else if (raw > size - sec.RawOffset) raw = static_cast<std::uint32_t>(size - sec.RawOffset);
    // In a 1000-byte file, a section at 800 that claims 512 bytes gets 200. MapRva relies on this
    // to stay inside FBytes.
    sec.RawSize = raw;
    FSections.push_back(sec);
  }

  if (resRva != 0 && resSize != 0) {
    std::size_t available = 0;
    const std::size_t base = MapRva(resRva, resSize, &available);
    if (base == npos) return fail();
    FDirBase = base;
    // The limit is the rest of the section's file bytes, which may be more than resSize.
    FDirLimit = available;
    FHasDirectory = true;
    std::uint32_t first = 0, count = 0;
    // Needs FDirBase and FDirLimit set; a root directory that does not fit makes the whole open
    // fail.
    if (!DirectoryEntries(0, first, count)) return fail();
  }
  FOpen = true;
  return true;
}

// The first section whose file bytes hold the whole range wins. With VirtualAddress 0x3000 and
// RawOffset 0x800, RVA 0x3010 maps to 0x810. A range that exists only in memory, beyond RawSize,
// gives npos.
std::size_t TPeResources::MapRva(std::uint32_t rva, std::uint32_t length, std::size_t* available) const
{
  for (const TSection& s : FSections) {
    if (rva < s.VirtualAddress) continue;
    const std::uint32_t delta = rva - s.VirtualAddress;
    if (Fits(s.RawSize, delta, length)) {
      if (available) *available = s.RawSize - delta;
      return static_cast<std::size_t>(s.RawOffset) + delta;
    }
  }
  return npos;
}

bool TPeResources::DirectoryEntries(std::uint32_t dirRel, std::uint32_t& first, std::uint32_t& count) const
{
  if (!Fits(FDirLimit, dirRel, kDirectoryHeaderSize)) return false;
  const std::size_t at = FDirBase + dirRel;
  // Named entries and numbered entries are counted separately but stand in one run.
  const std::uint32_t n = static_cast<std::uint32_t>(U16(at + 12)) + U16(at + 14);
  if (!Fits(FDirLimit, dirRel + kDirectoryHeaderSize, static_cast<std::size_t>(n) * kDirectoryEntrySize)) return false;
  first = dirRel + static_cast<std::uint32_t>(kDirectoryHeaderSize);
  count = n;
  return true;
}

// entryRel must come from a range that DirectoryEntries has accepted.
bool TPeResources::EntryMatches(std::uint32_t entryRel, const TKey& key) const
{
  const std::uint32_t name = U32(FDirBase + entryRel);
  if (!(name & kHighBit)) return key.IsId && name == key.Id;
  if (key.IsId) return false;
  const std::uint32_t strRel = name & ~kHighBit;
  if (!Fits(FDirLimit, strRel, 2)) return false;
  const std::size_t units = U16(FDirBase + strRel);
  // Each character of 1251 is one UTF-16 unit, so only a name of the key's length can match.
  // Checking that first keeps a lookup cheap when many entries share one long name.
  if (units != key.Name.size() || !Fits(FDirLimit, strRel + 2, units * 2)) return false;
  bool exact = false;
  AnsiString text = Utf16ToAnsi(FBytes.data() + FDirBase + strRel + 2, units, &exact);
  // Without `exact`, a character replaced by '?' would match a key with a real '?'.
  return exact && AnsiSameText(text, key.Name);
}

// Only the first matching entry counts. The avoid offsets reject a link back to the root or to the
// directory being searched.
bool TPeResources::FindSubdirectory(std::uint32_t dirRel, const TKey& key, std::uint32_t avoidA,
                                    std::uint32_t avoidB, std::uint32_t& subRel) const
{
  std::uint32_t first = 0, count = 0;
  if (!DirectoryEntries(dirRel, first, count)) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint32_t entry = first + i * static_cast<std::uint32_t>(kDirectoryEntrySize);
    if (!EntryMatches(entry, key)) continue;
    const std::uint32_t target = U32(FDirBase + entry + 4);
    if (!(target & kHighBit)) return false;  // data where a directory belongs
    subRel = target & ~kHighBit;
    return subRel != avoidA && subRel != avoidB;
  }
  return false;
}

std::size_t TPeResources::Find(const TKey& type, const TKey& name) const
{
  if (!FOpen || !FHasDirectory) return npos;
  std::uint32_t nameDir = 0, langDir = 0;
  if (!FindSubdirectory(0, type, 0, 0, nameDir)) return npos;
  if (!FindSubdirectory(nameDir, name, 0, nameDir, langDir)) return npos;

  std::uint32_t first = 0, count = 0;
  if (!DirectoryEntries(langDir, first, count)) return npos;
  // Lower rank is better: neutral, Russian, US English, then any other in file order.
  static constexpr std::uint32_t kPreferred[] = {0x0000, 0x0419, 0x0409};
  constexpr int kAny = 3;
  std::size_t best = npos;
  // One worse than kAny, so that any usable language beats having none. Languages 0x0407, 0x0409,
  // 0x0419 rank 3, 2, 1, and the last is taken.
  int bestRank = kAny + 1;
  for (std::uint32_t i = 0; i < count && bestRank > 0; ++i) {
    const std::uint32_t entry = first + i * static_cast<std::uint32_t>(kDirectoryEntrySize);
    const std::uint32_t lang = U32(FDirBase + entry);
    const std::uint32_t target = U32(FDirBase + entry + 4);
    if ((target & kHighBit) || !Fits(FDirLimit, target, kDataEntrySize)) continue;
    int rank = kAny;
    for (int r = 0; r < kAny; ++r)
      if (lang == kPreferred[r]) rank = r;
    if (rank >= bestRank) continue;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    // An entry whose data cannot be mapped is passed over, leaving the choice to the other
    // languages.
    if (!Data(FDirBase + target, data, size)) continue;
    best = FDirBase + target;
    bestRank = rank;
  }
  return best;
}

// entryOffset is a file offset, as Find returns it. The pointer goes into FBytes and lasts only as
// long as those bytes; on failure the outputs keep their values.
bool TPeResources::Data(std::size_t entryOffset, const unsigned char*& data, std::size_t& size) const
{
  if (!FOpen || !Fits(FBytes.size(), entryOffset, kDataEntrySize)) return false;
  const std::uint32_t rva = U32(entryOffset);
  const std::uint32_t length = U32(entryOffset + 4);
  const std::size_t off = MapRva(rva, length, nullptr);
  if (off == npos) return false;
  data = FBytes.data() + off;
  size = length;
  return true;
}
