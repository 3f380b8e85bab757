// Layer-internal: the resource directory of a PE32 or PE32+ file held in memory.
//
// Nothing read from the file is trusted. Every offset, size and count is checked against the
// bytes actually there before it is used; the directory tree is walked exactly three levels
// deep (type, name, language), so a directory that points back at itself or at an ancestor
// cannot make a lookup loop. A file whose headers or root directory are malformed does not
// open; a malformed entry further down only makes its own resource not found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "System.h"

// UTF-16LE text (`units` code units) as 1251. A character that 1251 lacks becomes '?', and
// then `exact`, when given, is set false.
AnsiString Utf16ToAnsi(const unsigned char* data, std::size_t units, bool* exact = nullptr);

class TPeResources {
public:
  static constexpr std::size_t npos = static_cast<std::size_t>(-1);

  // A resource type or name: a number, or a text in the 1251 code page.
  struct TKey {
    bool IsId = true;
    Word Id = 0;
    AnsiString Name;

    static TKey FromId(Word id) { return TKey{true, id, {}}; }
    static TKey FromName(const AnsiString& name) { return TKey{false, 0, name}; }
  };

  // Takes the file's bytes and reads its headers. False, with nothing held, when they are not
  // a well-formed PE image: a missing DOS or PE signature, an unknown optional header, a
  // header or section table past the end, a resource directory that is not wholly inside one
  // section's data, or a root directory whose entries run past it. A module without a
  // resource directory opens and has no resources.
  bool Open(std::vector<unsigned char> bytes);
  bool IsOpen() const { return FOpen; }
  bool IsPe32Plus() const { return FPe32Plus; }
  const std::vector<unsigned char>& Bytes() const { return FBytes; }

  // File offset of the data entry of resource (type, name) whose data lies wholly inside the
  // file, or npos. Names compare without regard to case over the 1251 alphabet; of several
  // languages the neutral one is taken first, then Russian, then US English, then the first.
  std::size_t Find(const TKey& type, const TKey& name) const;

  // The data described by the data entry at file offset `entryOffset`. False when the entry
  // or the data it names is not wholly inside the file.
  bool Data(std::size_t entryOffset, const unsigned char*& data, std::size_t& size) const;

private:
  struct TSection {
    std::uint32_t VirtualAddress;
    std::uint32_t RawSize;  // what the file really holds of the section
    std::uint32_t RawOffset;
  };

  // File offset of the bytes [rva, rva + length), or npos when they are not all in one
  // section's data; `available` (when given) receives how many bytes of that section's data
  // follow the offset.
  std::size_t MapRva(std::uint32_t rva, std::uint32_t length, std::size_t* available) const;
  // The directory's entries, at an offset relative to the root: false when its header or
  // entries run past the directory's end.
  bool DirectoryEntries(std::uint32_t dirRel, std::uint32_t& first, std::uint32_t& count) const;
  bool EntryMatches(std::uint32_t entryRel, const TKey& key) const;
  // The OffsetToData of the first entry matching `key`, when it names a subdirectory other
  // than the directories visited so far.
  bool FindSubdirectory(std::uint32_t dirRel, const TKey& key, std::uint32_t avoidA,
                        std::uint32_t avoidB, std::uint32_t& subRel) const;
  std::uint16_t U16(std::size_t off) const;
  std::uint32_t U32(std::size_t off) const;

  std::vector<unsigned char> FBytes;
  std::vector<TSection> FSections;
  bool FOpen = false;
  bool FPe32Plus = false;
  bool FHasDirectory = false;
  std::size_t FDirBase = 0;   // file offset of the root directory
  std::size_t FDirLimit = 0;  // bytes readable from FDirBase (to the end of its section's data)
};
