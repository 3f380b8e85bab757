/*
 * Maps registry calls onto RegStore operations. Opening a key loads a private copy of the store.
 * While the key is open for writing, each change is applied to that copy and queued, and closing
 * hands the whole queue to one Commit. Queries go through the same copy, which is reloaded first
 * when no key is open. Paths are resolved against the open key before they reach the store, and
 * FSession, FCurrentPath and FReadOnly change together on open and close.
 */
#include "Registry.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "RegistryStore.h"

using RegStore::TOp;

// What this object sees of the store: the file as read when the key was opened, with this
// object's own changes on top; and those changes, to be replayed at commit.
struct TRegistry::Session {
  RegStore::TStore View;
  // Replayed in this order on a freshly loaded store, so saves made by others since the open
  // survive unless an operation here touches the same data.
  std::vector<TOp> Pending;
  bool KeyOpen = false;
};

namespace {

const char kHive[] = "HKEY_CURRENT_USER";

// The store's path of a path below the root.
std::string StorePath(const AnsiString& path)
{
  // An empty path gives the hive itself; "Software\Game" gives "HKEY_CURRENT_USER\Software\Game".
  return path.empty() ? std::string(kHive) : std::string(kHive) + "\\" + AnsiToUtf8(path);
}

// Control characters cannot stand in the line-based store file; the game never uses them.
bool HasControl(const AnsiString& s)
{
  // Without the cast, a signed char would make accented letters (0x80 and up) negative and so
  // count as control characters.
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

void Report(const AnsiString& path, const char* what, const std::string& error)
{
  std::fprintf(stderr, "tazmerin: registry key '%s' %s: %s\n", AnsiToUtf8(path).c_str(), what,
               error.c_str());
}

}  // namespace

TRegistry::TRegistry() : FSession(std::make_unique<Session>()) {}

TRegistry::~TRegistry()
{
  // CloseKey throws when the save fails, and an exception leaving a destructor would end the
  // program.
  try {
    CloseKey();
  } catch (const Exception& e) {
    std::fprintf(stderr, "tazmerin: %s\n", AnsiToUtf8(e.Message()).c_str());
  } catch (...) {
    std::fprintf(stderr, "tazmerin: the registry key was not saved\n");
  }
}

void TRegistry::SetRootKey(HKEY root)
{
  // Comes first: if the save throws, the root stays unchanged.
  CloseKey();
  FRootKey = root;
}

bool TRegistry::Resolve(const AnsiString& key, AnsiString& path) const
{
  if (FRootKey != HKEY_CURRENT_USER) return false;
  AnsiString s = key;
  bool absolute = !s.empty() && s[0] == '\\';
  // With "Software" open, "Game\" resolves to "Software\Game", "\Game" to "Game", an empty key to
  // "Software" and "\" to the root, whose path is empty.
  if (absolute) s.erase(0, 1);
  while (!s.empty() && s.back() == '\\') s.pop_back();
  if (!absolute && FSession->KeyOpen && !FCurrentPath.empty())
    s = s.empty() ? FCurrentPath : FCurrentPath + "\\" + s;
  if (!s.empty()) {
    if (HasControl(s)) return false;
    if (s.front() == '\\' || s.find("\\\\") != AnsiString::npos) return false;  // empty name
  }
  path = s;
  return true;
}

bool TRegistry::IsWriteSession() const { return FSession->KeyOpen && !FReadOnly; }

void TRegistry::Refresh()
{
  // With a key open the view must not be reloaded, since it holds changes not yet in the file.
  if (!FSession->KeyOpen) FSession->View = RegStore::Load();
}

bool TRegistry::OpenKey(const AnsiString& key, bool canCreate)
{
  AnsiString path;
  bool valid = Resolve(key, path);  // relative to the key open now
  // The old key is saved and closed even when the new path is bad, and this must follow Resolve
  // because it clears FCurrentPath. Loading comes after it, so the new view includes what was just
  // saved.
  CloseKey();
  if (!valid) return false;
  Session& s = *FSession;
  s.View = RegStore::Load();
  std::string storePath = StorePath(path);
  if (!s.View.KeyExists(storePath)) {
    if (!canCreate) return false;
    TOp op;
    op.Kind = TOp::CreateKey;
    op.Path = storePath;
    // A key the store cannot hold (too deep, or a name too long) cannot be opened: its values
    // would be lost at the save.
    if (!RegStore::Apply(s.View, op)) return false;
    // Queued like any other change, so a new key is saved at close even if no value is written to
    // it.
    s.Pending.push_back(std::move(op));
  }
  s.KeyOpen = true;
  FReadOnly = false;
  FCurrentPath = path;
  return true;
}

bool TRegistry::OpenKeyReadOnly(const AnsiString& key)
{
  AnsiString path;
  bool valid = Resolve(key, path);
  CloseKey();
  if (!valid) return false;
  FSession->View = RegStore::Load();
  if (!FSession->View.KeyExists(StorePath(path))) return false;
  FSession->KeyOpen = true;
  FReadOnly = true;
  FCurrentPath = path;
  return true;
}

void TRegistry::CloseKey()
{
  Session& s = *FSession;
  if (!s.KeyOpen) return;
  // The session is reset before the commit, so a failed save leaves the object closed with its
  // changes dropped, and the destructor does not try again.
  std::vector<TOp> ops = std::move(s.Pending);
  s.Pending.clear();
  AnsiString path = FCurrentPath;
  s.KeyOpen = false;
  FReadOnly = false;
  FCurrentPath.clear();
  std::string error;
  // An empty queue returns at once, so closing a read-only key does not touch the file.
  if (!RegStore::Commit(ops, nullptr, error)) {
    Report(path, "not saved", error);
    throw ERegistryException("Failed to set data for '%s'", {path});
  }
}

bool TRegistry::KeyExists(const AnsiString& key)
{
  AnsiString path;
  if (!Resolve(key, path)) return false;
  Refresh();
  return FSession->View.KeyExists(StorePath(path));
}

bool TRegistry::ChangeKey(bool create, const AnsiString& path, bool& found)
{
  TOp op;
  op.Kind = create ? TOp::CreateKey : TOp::DeleteKey;
  op.Path = StorePath(path);
  Session& s = *FSession;
  if (IsWriteSession()) {
    found = RegStore::Apply(s.View, op);
    // A delete that found nothing in the view is not queued.
    if (create || found) s.Pending.push_back(std::move(op));
    return true;
  }
  std::vector<bool> results;
  std::string error;
  if (!RegStore::Commit({op}, &results, error)) {
    Report(path, create ? "not created" : "not deleted", error);
    found = false;
    return false;
  }
  // A successful Commit gives one answer per operation, so the single operation here has entry 0.
  found = results[0];
  if (s.KeyOpen) RegStore::Apply(s.View, op);  // a read-only key sees its own change
  return true;
}

bool TRegistry::CreateKey(const AnsiString& key)
{
  AnsiString path;
  bool found = false;
  if (!Resolve(key, path) || !ChangeKey(true, path, found))
    throw ERegistryException("Failed to create key %s", {key});
  return true;
}

bool TRegistry::DeleteKey(const AnsiString& key)
{
  AnsiString path;
  // An empty path is the hive, and deleting it would take every key below it.
  if (!Resolve(key, path) || path.empty()) return false;
  bool found = false;
  return ChangeKey(false, path, found) && found;
}

void TRegistry::GetKeyNames(TStrings* strings)
{
  if (!strings) return;
  strings->Clear();
  if (FRootKey != HKEY_CURRENT_USER) return;
  Refresh();
  for (const std::string& name : FSession->View.SubkeyNames(StorePath(FCurrentPath)))
    strings->Add(Utf8ToAnsi(name));
}

void TRegistry::GetValueNames(TStrings* strings)
{
  if (!strings) return;
  strings->Clear();
  if (FRootKey != HKEY_CURRENT_USER) return;
  Refresh();
  if (const RegStore::TKey* k = FSession->View.FindKey(StorePath(FCurrentPath)))
    for (const RegStore::TValue& v : k->Values) strings->Add(Utf8ToAnsi(v.Name));
}

bool TRegistry::HasSubKeys()
{
  if (FRootKey != HKEY_CURRENT_USER) return false;
  Refresh();
  return !FSession->View.SubkeyNames(StorePath(FCurrentPath)).empty();
}

// The result points into the view: use it before the next query, which may reload the view, and
// before any change.
const RegStore::TValue* TRegistry::FindValue(const AnsiString& name)
{
  if (FRootKey != HKEY_CURRENT_USER) return nullptr;
  Refresh();
  return FSession->View.FindValue(StorePath(FCurrentPath), AnsiToUtf8(name));
}

bool TRegistry::ValueExists(const AnsiString& name) { return FindValue(name) != nullptr; }

TRegDataType TRegistry::GetDataType(const AnsiString& name)
{
  const RegStore::TValue* v = FindValue(name);
  if (!v) return rdUnknown;
  switch (v->Type) {
    case RegStore::kString:
      return rdString;
    case RegStore::kExpandString:
      return rdExpandString;
    case RegStore::kDword:
      return rdInteger;
    case RegStore::kBinary:
      return rdBinary;
    default:
      return rdUnknown;
  }
}

Integer TRegistry::GetDataSize(const AnsiString& name)
{
  const RegStore::TValue* v = FindValue(name);
  if (!v) return -1;
  // Text is stored as UTF-8 but measured in the ANSI form the caller reads, plus the zero: "abc"
  // gives 4, an empty text 1.
  if (v->Type == RegStore::kString || v->Type == RegStore::kExpandString)
    return static_cast<Integer>(Utf8ToAnsi(v->Data).size() + 1);
  return static_cast<Integer>(v->Data.size());
}

bool TRegistry::DeleteValue(const AnsiString& name)
{
  // A read-only or closed key gives false here, whereas PutValue throws.
  if (!IsWriteSession() || FRootKey != HKEY_CURRENT_USER) return false;
  TOp op;
  op.Kind = TOp::DeleteValue;
  op.Path = StorePath(FCurrentPath);
  op.Name = AnsiToUtf8(name);
  if (!RegStore::Apply(FSession->View, op)) return false;
  FSession->Pending.push_back(std::move(op));
  return true;
}

AnsiString TRegistry::ReadString(const AnsiString& name)
{
  const RegStore::TValue* v = FindValue(name);
  if (!v) return AnsiString();
  if (v->Type != RegStore::kString && v->Type != RegStore::kExpandString)
    throw ERegistryException("Invalid data type for '%s'", {name});
  return Utf8ToAnsi(v->Data);
}

Integer TRegistry::ReadInteger(const AnsiString& name)
{
  const RegStore::TValue* v = FindValue(name);
  if (!v) throw ERegistryException("Failed to get data for '%s'", {name});
  if (v->Type != RegStore::kDword || v->Data.size() != 4)
    throw ERegistryException("Invalid data type for '%s'", {name});
  std::uint32_t d = 0;
  // Lowest byte first in the store: 2C 01 00 00 is taken from the last byte down and gives 0x12C,
  // or 300.
  for (int k = 3; k >= 0; --k) d = (d << 8) | static_cast<unsigned char>(v->Data[k]);
  return static_cast<Integer>(d);
}

Integer TRegistry::ReadBinaryData(const AnsiString& name, void* buffer, Integer bufSize)
{
  const RegStore::TValue* v = FindValue(name);
  if (!v) return 0;
  // Text and numbers are refused; a type of no known kind is read as its bytes.
  bool bytes = v->Type != RegStore::kString && v->Type != RegStore::kExpandString &&
               v->Type != RegStore::kDword;
  // The sign is tested before the cast, which would turn a negative size into a huge one. A value
  // too long is refused whole, never copied in part.
  if (!bytes || bufSize < 0 || v->Data.size() > static_cast<size_t>(bufSize))
    throw ERegistryException("Invalid data type for '%s'", {name});
  if (!v->Data.empty()) std::memcpy(buffer, v->Data.data(), v->Data.size());
  return static_cast<Integer>(v->Data.size());
}

void TRegistry::PutValue(const AnsiString& name, unsigned type, std::string data)
{
  if (!IsWriteSession() || FRootKey != HKEY_CURRENT_USER || HasControl(name))
    throw ERegistryException("Failed to set data for '%s'", {name});
  TOp op;
  op.Kind = TOp::SetValue;
  op.Path = StorePath(FCurrentPath);
  op.Name = AnsiToUtf8(name);
  op.Type = type;
  op.Data = std::move(data);
  // Applied before the move below, which empties op.
  RegStore::Apply(FSession->View, op);
  FSession->Pending.push_back(std::move(op));
}

void TRegistry::WriteString(const AnsiString& name, const AnsiString& value)
{
  // Only names are checked for control characters; a text may hold line breaks, which the store
  // writes as a hex list.
  PutValue(name, RegStore::kString, AnsiToUtf8(value));
}

void TRegistry::WriteInteger(const AnsiString& name, Integer value)
{
  // Unsigned, so that negative numbers shift predictably: -2 is stored as FE FF FF FF and
  // ReadInteger turns it back into -2.
  std::uint32_t d = static_cast<std::uint32_t>(value);
  std::string data;
  for (int k = 0; k < 4; ++k) data += static_cast<char>((d >> (8 * k)) & 0xFF);
  PutValue(name, RegStore::kDword, std::move(data));
}

void TRegistry::WriteBinaryData(const AnsiString& name, const void* buffer, Integer bufSize)
{
  if (bufSize < 0) throw ERegistryException("Failed to set data for '%s'", {name});
  std::string data;
  // With size 0 the buffer is not looked at, so it may be null; an empty value is stored.
  if (bufSize > 0) data.assign(static_cast<const char*>(buffer), static_cast<size_t>(bufSize));
  PutValue(name, RegStore::kBinary, std::move(data));
}
