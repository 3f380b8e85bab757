// The registry of the current user, kept in a file (see RegistryStore.h for the format).
#pragma once

#include <memory>

#include "Classes.h"

using HKEY = std::uintptr_t;
constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;

TAZ_EXCEPTION_CLASS(ERegistryException, Exception);

namespace RegStore {
struct TValue;
}

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// The class library's registry object, over the file-backed store. Only HKEY_CURRENT_USER
// is kept; other roots open nothing.
//
// Changes made while a key is open are applied to the store together, in one atomic save,
// when the key is closed (CloseKey, opening another key, or destruction): a record written
// between an open and a close reaches the file whole or not at all. CloseKey raises
// ERegistryException "Failed to set data for '%s'" when that save fails. CreateKey and
// DeleteKey outside a key open for writing are saved at once. Reads see the store as it was
// when the key was opened (with no key open: as it is now), with this object's own unsaved
// changes on top. A key opened with OpenKeyReadOnly refuses writes with
// "Failed to set data for '%s'".
//
// Read errors: ReadInteger on a missing value raises "Failed to get data for '%s'"; a value
// of the wrong type, or a binary value longer than the buffer, raises
// "Invalid data type for '%s'". ReadString of a missing value gives an empty text;
// ReadBinaryData of a missing value reads nothing and gives 0.
class TRegistry : public TObject {
public:
  TRegistry();
  ~TRegistry() override;

  HKEY RootKey() const { return FRootKey; }
  void SetRootKey(HKEY root);
  // The open key's path without the root, or an empty text.
  const AnsiString& CurrentPath() const { return FCurrentPath; }

  // A path beginning with "\" is absolute from the root, otherwise relative to the open key.
  bool OpenKey(const AnsiString& key, bool canCreate);
  bool OpenKeyReadOnly(const AnsiString& key);
  void CloseKey();
  bool KeyExists(const AnsiString& key);
  bool CreateKey(const AnsiString& key);
  // Deletes the key with its subkeys and values.
  bool DeleteKey(const AnsiString& key);
  // Subkey names of the open key (or of the root when none is open), in store order.
  void GetKeyNames(TStrings* strings);
  void GetValueNames(TStrings* strings);
  bool HasSubKeys();

  bool ValueExists(const AnsiString& name);
  TRegDataType GetDataType(const AnsiString& name);
  // Size of the value's data in bytes (a string counts its terminating zero); -1 if missing.
  Integer GetDataSize(const AnsiString& name);
  bool DeleteValue(const AnsiString& name);

  AnsiString ReadString(const AnsiString& name);
  Integer ReadInteger(const AnsiString& name);
  Integer ReadBinaryData(const AnsiString& name, void* buffer, Integer bufSize);
  void WriteString(const AnsiString& name, const AnsiString& value);
  void WriteInteger(const AnsiString& name, Integer value);
  void WriteBinaryData(const AnsiString& name, const void* buffer, Integer bufSize);

private:
  struct Session;
  // The key argument as a path below the root (the open key's path for a relative one);
  // false for a name the store cannot hold.
  bool Resolve(const AnsiString& key, AnsiString& path) const;
  bool IsWriteSession() const;
  // Outside an open key, the view of the store is read afresh for each question.
  void Refresh();
  // Creates or deletes a key: buffered in a write session, saved at once otherwise (false
  // when that save fails). found: whether a deleted key existed.
  bool ChangeKey(bool create, const AnsiString& path, bool& found);
  const RegStore::TValue* FindValue(const AnsiString& name);
  void PutValue(const AnsiString& name, unsigned type, std::string data);
  HKEY FRootKey = HKEY_CURRENT_USER;
  AnsiString FCurrentPath;
  bool FReadOnly = false;
  std::unique_ptr<Session> FSession;
};
