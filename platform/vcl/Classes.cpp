/*
 * Implements a pointer list, a string list with an object beside each string, and byte streams
 * over files and memory. TStrings builds its bulk operations from the virtual calls of the
 * concrete list, so AddStrings or SetText on a sorted TStringList puts the strings in sorted
 * place. TStringList announces a change before and after it, and the update counter in TStrings
 * folds a nested batch into one such pair. The streams supply Read, Write and Seek; exact
 * transfers, copying, position and size are built on these three.
 */
#include "Classes.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "FilePaths.h"

// ---------------------------------------------------------------------------------------------
// TPersistent

static AnsiString ClassNameOf(const TObject* obj)
{
  if (!obj) return "nil";
  // Applied to the object rather than the pointer, typeid gives the run-time class, so a
  // TStringList passed as a TPersistent is named TStringList.
  const char* mangled = typeid(*obj).name();
  int status = 0;
  char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  // The demangler allocates its result with malloc, so the text is copied into name before the
  // free. If demangling fails the raw name is used.
  AnsiString name = (status == 0 && demangled) ? demangled : mangled;
  std::free(demangled);
  return name;
}

// Reached when an override does not recognise the source. Null ends here too: TStrings::Assign
// finds no TStrings in it, and the message names the source as nil.
void TPersistent::Assign(const TPersistent* source)
{
  throw EConvertError("Cannot assign a %s to a %s", {ClassNameOf(source), ClassNameOf(this)});
}

// ---------------------------------------------------------------------------------------------
// TList

static void ListIndexError(int index)
{
  throw EListError("List index out of bounds (%d)", {index});
}

int TList::Add(void* item)
{
  int index = Count();
  Insert(index, item);
  return index;
}

// index may equal Count(), which appends. FCapacity is kept at or above Count(), so testing for
// equality is enough to know that the list is full.
void TList::Insert(int index, void* item)
{
  if (index < 0 || index > Count()) ListIndexError(index);
  if (Count() == FCapacity) {
    // The class library's growth steps: 4, 8, then a quarter more.
    int delta = FCapacity > 64 ? FCapacity / 4 : (FCapacity > 8 ? 16 : 4);
    // Starting from nothing, the capacity goes 0, 4, 8, 12, 28, 44, 60, 76 and then 95 (76 + 19).
    // It is counted apart from the vector's own capacity, so Capacity() does not depend on how the
    // vector grows.
    FCapacity += delta;
    FItems.reserve(static_cast<size_t>(FCapacity));
  }
  FItems.insert(FItems.begin() + index, item);
}

void TList::Delete(int index)
{
  if (index < 0 || index >= Count()) ListIndexError(index);
  FItems.erase(FItems.begin() + index);
}

// Takes out the first match; further copies of the same pointer stay. The item itself is not
// freed.
int TList::Remove(void* item)
{
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

int TList::IndexOf(void* item) const
{
  auto it = std::find(FItems.begin(), FItems.end(), item);
  return it == FItems.end() ? -1 : static_cast<int>(it - FItems.begin());
}

void* TList::Get(int index) const
{
  if (index < 0 || index >= Count()) ListIndexError(index);
  return FItems[static_cast<size_t>(index)];
}

void TList::Put(int index, void* item)
{
  if (index < 0 || index >= Count()) ListIndexError(index);
  FItems[static_cast<size_t>(index)] = item;
}

void* TList::First() const { return Get(0); }

// On an empty list this asks for index -1, which raises EListError.
void* TList::Last() const { return Get(Count() - 1); }

void TList::Exchange(int a, int b)
{
  if (a < 0 || a >= Count()) ListIndexError(a);
  if (b < 0 || b >= Count()) ListIndexError(b);
  std::swap(FItems[static_cast<size_t>(a)], FItems[static_cast<size_t>(b)]);
}

void TList::Clear()
{
  FItems.clear();
  FItems.shrink_to_fit();
  FCapacity = 0;
}

void TList::SetCapacity(int capacity)
{
  if (capacity < Count()) throw EListError("List capacity out of bounds (%d)", {capacity});
  FCapacity = capacity;
  // A smaller capacity lowers the reported number and the point of the next growth, but the vector
  // keeps its memory.
  if (static_cast<size_t>(capacity) > FItems.capacity()) FItems.reserve(static_cast<size_t>(capacity));
}

// ---------------------------------------------------------------------------------------------
// TStrings

void TStrings::Put(int index, const AnsiString& s)
{
  TObject* obj = GetObject(index);
  Delete(index);
  InsertObject(index, s, obj);
}

int TStrings::Add(const AnsiString& s) { return AddObject(s, nullptr); }

int TStrings::AddObject(const AnsiString& s, TObject* obj)
{
  int index = Count();
  InsertObject(index, s, obj);
  return index;
}

// A derived list that writes Insert in terms of InsertObject, as TStringList does, must override
// this too, or the two would call each other without end.
void TStrings::InsertObject(int index, const AnsiString& s, TObject* obj)
{
  Insert(index, s);
  PutObject(index, obj);
}

int TStrings::IndexOf(const AnsiString& s) const
{
  for (int i = 0, n = Count(); i < n; ++i)
    if (AnsiCompareText(Get(i), s) == 0) return i;
  return -1;
}

int TStrings::IndexOfObject(TObject* obj) const
{
  for (int i = 0, n = Count(); i < n; ++i)
    if (GetObject(i) == obj) return i;
  return -1;
}

void TStrings::AddStrings(const TStrings* strings)
{
  if (!strings) return;
  BeginUpdate();
  try {
    // Counted once, so adding a list to itself doubles it instead of running forever.
    for (int i = 0, n = strings->Count(); i < n; ++i)
      AddObject(strings->Get(i), strings->GetObject(i));
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

void TStrings::Assign(const TPersistent* source)
{
  // Clear would empty the source if both were the same list.
  if (source == this) return;
  if (auto* src = dynamic_cast<const TStrings*>(source)) {
    // AddStrings opens its own update inside this one. The counter goes 1, 2, 1, 0, so clearing
    // and filling are reported as one change.
    BeginUpdate();
    try {
      Clear();
      AddStrings(src);
    } catch (...) {
      EndUpdate();
      throw;
    }
    EndUpdate();
    return;
  }
  TPersistent::Assign(source);
}

void TStrings::BeginUpdate()
{
  // Called while the counter is still 0, because TStringList sends OnChanging only then. EndUpdate
  // mirrors this by lowering the counter before it calls.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate()
{
  // A surplus call is ignored, so the counter cannot go below zero.
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

AnsiString TStrings::Text() const
{
  AnsiString result;
  for (int i = 0, n = Count(); i < n; ++i) {
    result += Get(i);
    result += "\r\n";
  }
  return result;
}

// A line end closes a line rather than opening one: "a\r\n\r\nb" gives a, an empty line and b,
// while "a\r\n" gives just a. Empty text leaves an empty list.
void TStrings::SetText(const AnsiString& text)
{
  BeginUpdate();
  try {
    Clear();
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
      size_t start = i;
      while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
      Add(text.substr(start, i - start));
      // CR LF, LF or CR ends the line.
      if (i < n && text[i] == '\r') {
        ++i;
        if (i < n && text[i] == '\n') ++i;
      } else if (i < n) {
        ++i;
      }
    }
  } catch (...) {
    EndUpdate();
    throw;
  }
  EndUpdate();
}

// ---------------------------------------------------------------------------------------------
// TStringList

static void StringListIndexError(int index)
{
  throw EStringListError("List index out of bounds (%d)", {index});
}

static void SortedListError()
{
  throw EStringListError("Operation not allowed on sorted list");
}

// With the handlers gone, nothing that the owned objects' destructors do to this list can reach a
// listener.
TStringList::~TStringList()
{
  OnChange = nullptr;
  OnChanging = nullptr;
  if (FOwnsObjects)
    for (auto& item : FList) delete item.second;
}

void TStringList::CheckIndex(int index) const
{
  if (index < 0 || index >= Count()) StringListIndexError(index);
}

AnsiString TStringList::Get(int index) const
{
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].first;
}

// Replaces the text in place, so the object keeps its index. Unlike the base version it does not
// go through Delete, which would free an owned object. A sorted list refuses, since the new text
// might belong elsewhere.
void TStringList::Put(int index, const AnsiString& s)
{
  if (FSorted) SortedListError();
  CheckIndex(index);
  // OnChanging runs before the list is touched, so a handler that raises leaves the entry as it
  // was. The other editing methods keep this order as well.
  Changing();
  FList[static_cast<size_t>(index)].first = s;
  Changed();
}

TObject* TStringList::GetObject(int index) const
{
  CheckIndex(index);
  return FList[static_cast<size_t>(index)].second;
}

void TStringList::PutObject(int index, TObject* obj)
{
  CheckIndex(index);
  Changing();
  FList[static_cast<size_t>(index)].second = obj;
  Changed();
}

// On a sorted list Find sets index whether or not it finds s: to the match, or to the place where
// s must go in.
int TStringList::AddObject(const AnsiString& s, TObject* obj)
{
  int index;
  if (!FSorted) {
    index = Count();
  } else if (Find(s, index)) {
    switch (FDuplicates) {
      case dupIgnore:
        // The list does not take obj in this case, even when it owns its objects, and no event is
        // sent.
        return index;
      case dupError:
        throw EStringListError("String list does not allow duplicates");
      case dupAccept:
        // index is the first equal string here, so the new entry goes in front of its equals.
        break;
    }
  }
  Changing();
  FList.insert(FList.begin() + index, {s, obj});
  Changed();
  return index;
}

void TStringList::Insert(int index, const AnsiString& s) { InsertObject(index, s, nullptr); }

void TStringList::InsertObject(int index, const AnsiString& s, TObject* obj)
{
  if (FSorted) SortedListError();
  if (index < 0 || index > Count()) StringListIndexError(index);
  Changing();
  FList.insert(FList.begin() + index, {s, obj});
  Changed();
}

void TStringList::Delete(int index)
{
  CheckIndex(index);
  Changing();
  // The entry is gone before the object is deleted, so the object's destructor does not find
  // itself in the list.
  TObject* obj = FList[static_cast<size_t>(index)].second;
  FList.erase(FList.begin() + index);
  if (FOwnsObjects) delete obj;
  Changed();
}

void TStringList::Clear()
{
  if (FList.empty()) return;
  Changing();
  // Taken out first, so a destructor that looks at the list sees it empty.
  std::vector<std::pair<AnsiString, TObject*>> old;
  old.swap(FList);
  if (FOwnsObjects)
    for (auto& item : old) delete item.second;
  Changed();
}

int TStringList::IndexOf(const AnsiString& s) const
{
  if (FSorted) {
    int index;
    return Find(s, index) ? index : -1;
  }
  for (int i = 0, n = Count(); i < n; ++i)
    if (CompareStrings(FList[static_cast<size_t>(i)].first, s) == 0) return i;
  return -1;
}

// lo ends at the first string not less than s. In a, c, e a search for d tries c, then e, and
// stops with lo = 2 and false. A match normally ends the loop at once, because lo = mid is then
// above hi = mid - 1. With dupAccept, a, b, b, b gives index 1 for b. The list must be in the
// order of CompareStrings.
bool TStringList::Find(const AnsiString& s, int& index) const
{
  bool found = false;
  int lo = 0, hi = Count() - 1;
  while (lo <= hi) {
    int mid = lo + (hi - lo) / 2;
    int c = CompareStrings(FList[static_cast<size_t>(mid)].first, s);
    if (c < 0) {
      lo = mid + 1;
    } else {
      hi = mid - 1;
      if (c == 0) {
        found = true;
        // With duplicates accepted, keep going left to the first equal string.
        if (FDuplicates != dupAccept) lo = mid;
      }
    }
  }
  index = lo;
  return found;
}

void TStringList::Sort()
{
  if (FList.size() < 2) return;
  Changing();
  // A stable sort keeps equal strings, and the objects with them, in their present order.
  std::stable_sort(FList.begin(), FList.end(),
                   [this](const auto& a, const auto& b) { return CompareStrings(a.first, b.first) < 0; });
  Changed();
}

void TStringList::Exchange(int a, int b)
{
  CheckIndex(a);
  CheckIndex(b);
  Changing();
  std::swap(FList[static_cast<size_t>(a)], FList[static_cast<size_t>(b)]);
  Changed();
}

void TStringList::SetSorted(bool sorted)
{
  if (sorted == FSorted) return;
  // The flag is set after sorting, so handlers fired by Sort still see an unsorted list. Equal
  // strings already present stay, whatever FDuplicates says.
  if (sorted) Sort();
  FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool cs)
{
  if (cs == FCaseSensitive) return;
  FCaseSensitive = cs;
  // The order depends on the comparison, so a sorted list sorts again.
  if (FSorted) Sort();
}

int TStringList::CompareStrings(const AnsiString& a, const AnsiString& b) const
{
  return FCaseSensitive ? AnsiCompareStr(a, b) : AnsiCompareText(a, b);
}

void TStringList::Changed()
{
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::Changing()
{
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

// TStrings calls this with the counter at 0 at both ends of a batch, so the events do go out. They
// are sent even if the batch changed nothing.
void TStringList::SetUpdateState(bool updating)
{
  if (updating) Changing();
  else Changed();
}

// ---------------------------------------------------------------------------------------------
// TStream

void TStream::ReadBuffer(void* buffer, Integer count)
{
  // On a short read the bytes that were there have already been taken, so the position has moved
  // when the error is raised.
  if (count != 0 && Read(buffer, count) != count) throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* buffer, Integer count)
{
  if (count != 0 && Write(buffer, count) != count) throw EWriteError("Stream write error");
}

// Starts at the current position of both streams. 150000 bytes go as 65536, 65536 and 18928. If
// the source runs short, the chunks before that one are already written.
Int64 TStream::CopyFrom(TStream* source, Int64 count)
{
  if (count <= 0) return 0;
  constexpr Integer kChunk = 64 * 1024;
  std::vector<unsigned char> buffer(static_cast<size_t>(std::min<Int64>(count, kChunk)));
  Int64 left = count;
  while (left > 0) {
    Integer n = static_cast<Integer>(std::min<Int64>(left, kChunk));
    source->ReadBuffer(buffer.data(), n);
    WriteBuffer(buffer.data(), n);
    left -= n;
  }
  return count;
}

Int64 TStream::Position() { return Seek(0, soCurrent); }

void TStream::SetPosition(Int64 pos) { Seek(pos, soBeginning); }

// Measures by seeking to the end, then goes back, so the caller's position is kept.
Int64 TStream::Size()
{
  Int64 pos = Seek(0, soCurrent);
  Int64 size = Seek(0, soEnd);
  Seek(pos, soBeginning);
  return size;
}

// A stream that does not override this ignores the request.
void TStream::SetSize(Int64 size) {}

// Where a seek lands, never before the start.
// Reading and writing at a position in a byte container, for the two in-memory streams.
// A write overwrites in place and grows at the end (filling any gap with zeros); bytes after
// the written ones stay.
template <class TBytes>
Integer ReadAt(const TBytes& data, Int64& pos, void* buffer, Integer count)
{
  Int64 size = static_cast<Int64>(data.size());
  // At or past the end nothing is read and pos stays, which matters because a memory stream may
  // stand beyond its data.
  if (count <= 0 || pos >= size) return 0;
  Integer n = static_cast<Integer>(std::min<Int64>(count, size - pos));
  std::memcpy(buffer, data.data() + pos, static_cast<size_t>(n));
  pos += n;
  return n;
}

template <class TBytes>
Integer WriteAt(TBytes& data, Int64& pos, const void* buffer, Integer count)
{
  if (count <= 0) return 0;
  Int64 end = pos + count;
  // With 3 bytes of data, pos 5 and count 2, the data grows to 7 and bytes 3 and 4 become zero.
  if (end > static_cast<Int64>(data.size())) data.resize(static_cast<size_t>(end), 0);
  std::memcpy(data.data() + pos, buffer, static_cast<size_t>(count));
  pos = end;
  return count;
}

// From position 10, an offset of -20 with soCurrent gives -10 and so lands at 0; with size 100, an
// offset of -4 with soEnd lands at 96.
static Int64 SeekTarget(Int64 pos, Int64 size, Int64 offset, TSeekOrigin origin)
{
  Int64 base = origin == soBeginning ? 0 : origin == soCurrent ? pos : size;
  Int64 target = base + offset;
  return target < 0 ? 0 : target;
}

// ---------------------------------------------------------------------------------------------
// TFileStream

TFileStream::TFileStream(const AnsiString& fileName, Word mode) : FFileName(fileName)
{
  std::filesystem::path path = MapPath(fileName);
  // Compared whole before the mask below: the low two bits of fmCreate are 3, which would
  // otherwise open for reading.
  if (mode == fmCreate) {
    FHandle = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (FHandle < 0)
      throw EFCreateError("Cannot create file \"%s\". %s", {fileName, std::strerror(errno)});
    return;
  }
  int flags = O_CLOEXEC;
  // The low two bits hold the access mode and the share flags start at 0x10, so fmOpenReadWrite |
  // fmShareDenyWrite (0x22) gives 2.
  switch (mode & 3) {
    case fmOpenWrite:
      flags |= O_WRONLY;
      break;
    case fmOpenReadWrite:
      flags |= O_RDWR;
      break;
    default:
      flags |= O_RDONLY;
      break;
  }
  FHandle = ::open(path.c_str(), flags);
  // Saved at once, because fstat and close may overwrite errno before the message is built.
  int err = errno;
  if (FHandle >= 0) {
    // A folder opens on Linux but is no file to the game.
    struct stat st;
    if (::fstat(FHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
      ::close(FHandle);
      FHandle = -1;
      err = EISDIR;
    }
  }
  if (FHandle < 0) throw EFOpenError("Cannot open file \"%s\". %s", {fileName, std::strerror(err)});
}

TFileStream::~TFileStream()
{
  if (FHandle >= 0) ::close(FHandle);
}

Integer TFileStream::Read(void* buffer, Integer count)
{
  if (count <= 0) return 0;
  auto* p = static_cast<char*>(buffer);
  Integer done = 0;
  while (done < count) {
    ssize_t n = ::read(FHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    // End of file or an error ends the loop, and the bytes moved so far are returned. ReadBuffer
    // turns such a short count into an exception.
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

Integer TFileStream::Write(const void* buffer, Integer count)
{
  if (count <= 0) return 0;
  auto* p = static_cast<const char*>(buffer);
  Integer done = 0;
  while (done < count) {
    // One call may write less than asked, so the loop goes on from where it stopped.
    ssize_t n = ::write(FHandle, p + done, static_cast<size_t>(count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<Integer>(n);
  }
  return done;
}

// A failed seek returns -1 and leaves the position alone; a target before the start fails here,
// where the in-memory streams go to 0.
Int64 TFileStream::Seek(Int64 offset, TSeekOrigin origin)
{
  int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
  return static_cast<Int64>(::lseek(FHandle, static_cast<off_t>(offset), whence));
}

void TFileStream::SetSize(Int64 size)
{
  if (size < 0 || ::ftruncate(FHandle, static_cast<off_t>(size)) != 0)
    throw EWriteError("Stream write error");
  // ftruncate does not move the file position, so after shrinking it is brought back to the new
  // end.
  if (Position() > size) Seek(size, soBeginning);
}

// ---------------------------------------------------------------------------------------------
// TStringStream

TStringStream::TStringStream(const AnsiString& s) : FData(s) {}

Integer TStringStream::Read(void* buffer, Integer count) { return ReadAt(FData, FPos, buffer, count); }

// FPos starts at 0, so writing to a stream made from a string overwrites that string from its
// beginning.
Integer TStringStream::Write(const void* buffer, Integer count) { return WriteAt(FData, FPos, buffer, count); }

Int64 TStringStream::Seek(Int64 offset, TSeekOrigin origin)
{
  Int64 size = static_cast<Int64>(FData.size());
  // Held to the end, unlike in TMemoryStream: in a 10-byte string a seek to 15 lands at 10, so a
  // write leaves no gap.
  FPos = std::min(SeekTarget(FPos, size, offset, origin), size);
  return FPos;
}

void TStringStream::SetSize(Int64 size)
{
  if (size < 0) size = 0;
  FData.resize(static_cast<size_t>(size), '\0');
  if (FPos > size) FPos = size;
}

// ---------------------------------------------------------------------------------------------
// TMemoryStream

Integer TMemoryStream::Read(void* buffer, Integer count) { return ReadAt(FData, FPos, buffer, count); }

Integer TMemoryStream::Write(const void* buffer, Integer count) { return WriteAt(FData, FPos, buffer, count); }

Int64 TMemoryStream::Seek(Int64 offset, TSeekOrigin origin)
{
  // May go past the end; a write there fills the gap with zeros.
  FPos = SeekTarget(FPos, static_cast<Int64>(FData.size()), offset, origin);
  return FPos;
}

void TMemoryStream::SetSize(Int64 size)
{
  if (size < 0) size = 0;
  FData.resize(static_cast<size_t>(size), 0);
  if (FPos > size) FPos = size;
}

// Reads into a separate buffer and swaps it in at the end, so a failed open or read leaves the old
// contents and position in place.
void TMemoryStream::LoadFromFile(const AnsiString& fileName)
{
  TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  Int64 size = file.Size();
  std::vector<unsigned char> data(static_cast<size_t>(size));
  Int64 done = 0;
  while (done < size) {
    // ReadBuffer counts in Integer, so a large file is read in pieces of at most 1 GiB.
    Integer n = static_cast<Integer>(std::min<Int64>(size - done, 1 << 30));
    file.ReadBuffer(data.data() + done, n);
    done += n;
  }
  FData.swap(data);
  FPos = 0;
}

void TMemoryStream::Clear()
{
  FData.clear();
  FPos = 0;
}
