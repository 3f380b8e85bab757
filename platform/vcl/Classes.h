// Lists, string lists and streams of the class library.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "SysUtils.h"

TAZ_EXCEPTION_CLASS(EListError, Exception);
TAZ_EXCEPTION_CLASS(EStringListError, EListError);
TAZ_EXCEPTION_CLASS(EStreamError, Exception);
TAZ_EXCEPTION_CLASS(EReadError, EStreamError);    // "Stream read error"
TAZ_EXCEPTION_CLASS(EWriteError, EStreamError);   // "Stream write error"
TAZ_EXCEPTION_CLASS(EFOpenError, EStreamError);   // "Cannot open file \"%s\". %s"
TAZ_EXCEPTION_CLASS(EFCreateError, EStreamError); // "Cannot create file \"%s\". %s"
TAZ_EXCEPTION_CLASS(EResNotFound, Exception);     // "Resource %s not found"

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TPersistent : public TObject {
public:
  virtual void Assign(const TPersistent* source);
};

// A list of untyped pointers. A bad index raises EListError "List index out of bounds (%d)".
class TList : public TObject {
public:
  int Add(void* item);
  void Insert(int index, void* item);
  void Delete(int index);
  int Remove(void* item);  // index it had, or -1
  int IndexOf(void* item) const;
  void* Get(int index) const;
  void Put(int index, void* item);
  void* First() const;
  void* Last() const;
  void Exchange(int a, int b);
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  int Capacity() const { return FCapacity; }
  // A capacity below the count raises EListError "List capacity out of bounds (%d)".
  void SetCapacity(int capacity);

  template <class T>
  T* At(int index) const
  {
    return static_cast<T*>(Get(index));
  }

private:
  std::vector<void*> FItems;
  int FCapacity = 0;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

// A list of strings, each with an object. The base class of the string lists of controls.
class TStrings : public TPersistent {
public:
  virtual int Count() const = 0;
  virtual AnsiString Get(int index) const = 0;
  virtual void Put(int index, const AnsiString& s);
  virtual TObject* GetObject(int index) const = 0;
  virtual void PutObject(int index, TObject* obj) = 0;
  virtual int Add(const AnsiString& s);
  virtual int AddObject(const AnsiString& s, TObject* obj);
  virtual void Insert(int index, const AnsiString& s) = 0;
  virtual void InsertObject(int index, const AnsiString& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int IndexOf(const AnsiString& s) const;  // without regard to case
  int IndexOfObject(TObject* obj) const;
  void AddStrings(const TStrings* strings);
  void Assign(const TPersistent* source) override;
  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return FUpdateCount; }

  // Lines joined with CR LF after each; setting splits at CR LF, LF or CR.
  AnsiString Text() const;
  void SetText(const AnsiString& text);
  AnsiString operator[](int index) const { return Get(index); }

protected:
  virtual void SetUpdateState(bool updating) {}

private:
  int FUpdateCount = 0;
};

class TStringList : public TStrings {
public:
  ~TStringList() override;
  int Count() const override { return static_cast<int>(FList.size()); }
  AnsiString Get(int index) const override;
  void Put(int index, const AnsiString& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  // While sorted, Add puts the string at its place; a duplicate is ignored (dupIgnore, the
  // index of the one already there is returned), accepted or raises EStringListError.
  int AddObject(const AnsiString& s, TObject* obj) override;
  void Insert(int index, const AnsiString& s) override;  // not allowed while sorted
  void InsertObject(int index, const AnsiString& s, TObject* obj) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const AnsiString& s) const override;
  // Binary search in a sorted list: true when found; index is where s is or would be.
  bool Find(const AnsiString& s, int& index) const;
  void Sort();
  void Exchange(int a, int b);

  bool Sorted() const { return FSorted; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return FDuplicates; }
  void SetDuplicates(TDuplicates d) { FDuplicates = d; }
  // Off by default: comparisons ignore case over the 1251 alphabet (AnsiCompareText).
  bool CaseSensitive() const { return FCaseSensitive; }
  void SetCaseSensitive(bool cs);
  // When set, the list frees its objects as they leave it.
  bool OwnsObjects() const { return FOwnsObjects; }
  void SetOwnsObjects(bool owns) { FOwnsObjects = owns; }

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  int CompareStrings(const AnsiString& a, const AnsiString& b) const;
  void Changed();
  void Changing();
  void SetUpdateState(bool updating) override;

private:
  void CheckIndex(int index) const;
  std::vector<std::pair<AnsiString, TObject*>> FList;
  bool FSorted = false;
  bool FCaseSensitive = false;
  bool FOwnsObjects = false;
  TDuplicates FDuplicates = dupIgnore;
};

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream : public TObject {
public:
  // Read and Write move as many bytes as they can and return that number.
  virtual Integer Read(void* buffer, Integer count) = 0;
  virtual Integer Write(const void* buffer, Integer count) = 0;
  virtual Int64 Seek(Int64 offset, TSeekOrigin origin) = 0;
  // Raise EReadError "Stream read error" / EWriteError "Stream write error" when fewer
  // than count bytes move.
  void ReadBuffer(void* buffer, Integer count);
  void WriteBuffer(const void* buffer, Integer count);
  // Copies exactly count bytes from source (EReadError when it has fewer); returns count.
  Int64 CopyFrom(TStream* source, Int64 count);
  Int64 Position();
  void SetPosition(Int64 pos);
  virtual Int64 Size();
  virtual void SetSize(Int64 size);
};

enum : Word {
  fmOpenRead = 0x0000,
  fmOpenWrite = 0x0001,
  fmOpenReadWrite = 0x0002,
  fmShareCompat = 0x0000,
  fmShareExclusive = 0x0010,
  fmShareDenyWrite = 0x0020,
  fmShareDenyRead = 0x0030,
  fmShareDenyNone = 0x0040,
  fmCreate = 0xFFFF,
};

// A stream on a file. The name is a game path (FilePaths.h). Opening a file that cannot be
// opened raises EFOpenError; creating one that cannot be created raises EFCreateError.
// The share flags are accepted and not enforced.
class TFileStream : public TStream {
public:
  TFileStream(const AnsiString& fileName, Word mode);
  ~TFileStream() override;
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 size) override;
  const AnsiString& FileName() const { return FFileName; }

private:
  AnsiString FFileName;
  int FHandle = -1;
};

// A stream over a byte string.
class TStringStream : public TStream {
public:
  explicit TStringStream(const AnsiString& s = AnsiString());
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 size) override;
  const AnsiString& DataString() const { return FData; }

private:
  AnsiString FData;
  Int64 FPos = 0;
};

// A stream over a growing memory block.
class TMemoryStream : public TStream {
public:
  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  void SetSize(Int64 size) override;
  const void* Memory() const { return FData.data(); }
  void LoadFromFile(const AnsiString& fileName);
  void Clear();

private:
  std::vector<unsigned char> FData;
  Int64 FPos = 0;
};
