// Modules and resources: LoadLibraryA and friends over our own PE resource reader.
//
// A module is the whole file read into memory; resource data pointers point into those
// bytes and stay valid until FreeLibrary. Handles are checked against the modules that are
// open, so a stale or made-up handle finds nothing instead of reading freed memory.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <vector>

#include "FilePaths.h"
#include "PeResources.h"
#include "ResourceExtent.h"
#include "SysUtils.h"
#include "Windows.h"

namespace fs = std::filesystem;

namespace {

// No resource module comes near this; a bigger file is not read at all.
constexpr std::uintmax_t kMaxModuleSize = 1u << 30;

struct TModule {
  TPeResources Resources;
  // Offset and size of each resource's data handed out by LoadResource, so that a data
  // pointer alone can tell how far it may be read.
  std::map<std::size_t, std::size_t> Loaded;
};

std::set<TModule*>& Modules()
{
  static std::set<TModule*> modules;
  return modules;
}

// The open module behind a handle, or null.
TModule* FindModule(HMODULE handle)
{
  auto* m = reinterpret_cast<TModule*>(handle);
  return Modules().count(m) ? m : nullptr;
}

// The offset of a resource handle inside the module's bytes, or npos when it is not there.
std::size_t HandleOffset(const TModule* m, const void* res)
{
  const auto& bytes = m->Resources.Bytes();
  const auto base = reinterpret_cast<std::uintptr_t>(bytes.data());
  const auto p = reinterpret_cast<std::uintptr_t>(res);
  if (bytes.empty() || p < base || p - base >= bytes.size()) return TPeResources::npos;
  return static_cast<std::size_t>(p - base);
}

// The module that holds a resource handle: the given one, or with no module any open one.
TModule* ModuleOfResource(HMODULE module, HRSRC res, std::size_t& offset)
{
  if (module) {
    TModule* m = FindModule(module);
    offset = m ? HandleOffset(m, res) : TPeResources::npos;
    return offset == TPeResources::npos ? nullptr : m;
  }
  for (TModule* m : Modules()) {
    offset = HandleOffset(m, res);
    if (offset != TPeResources::npos) return m;
  }
  return nullptr;
}

// A resource name or type as the API takes it: a number in the pointer, "#123" for the
// number 123, or a name. False for a "#" text that is not a number below 0x10000.
bool KeyOf(LPCSTR arg, TPeResources::TKey& key)
{
  if (IS_INTRESOURCE(arg)) {
    key = TPeResources::TKey::FromId(static_cast<Word>(reinterpret_cast<std::uintptr_t>(arg)));
    return true;
  }
  if (arg[0] != '#') {
    key = TPeResources::TKey::FromName(arg);
    return true;
  }
  unsigned long id = 0;
  const char* p = arg + 1;
  if (!*p) return false;
  for (; *p; ++p) {
    if (*p < '0' || *p > '9') return false;
    id = id * 10 + static_cast<unsigned long>(*p - '0');
    if (id > 0xFFFF) return false;
  }
  key = TPeResources::TKey::FromId(static_cast<Word>(id));
  return true;
}

bool ReadWholeFile(const fs::path& path, std::vector<unsigned char>& bytes)
{
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return false;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec || size > kMaxModuleSize) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  bytes.resize(static_cast<std::size_t>(size));
  f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return f.gcount() == static_cast<std::streamsize>(bytes.size());
}

bool HasDirectory(const AnsiString& name)
{
  return name.find_first_of("\\/:") != AnsiString::npos;
}

}  // namespace

HMODULE LoadLibraryA(LPCSTR fileName)
{
  if (!fileName || !*fileName) return nullptr;
  const AnsiString name = fileName;
  std::vector<fs::path> candidates;
  if (HasDirectory(name)) {
    candidates.push_back(MapPath(name));
  } else {
    const AnsiString exeDir = ExtractFilePath(ParamStr(0));
    if (!exeDir.empty()) candidates.push_back(MapPath(exeDir + name));
    candidates.push_back(MapPath(name));
  }
  for (const fs::path& path : candidates) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) continue;
    // The first file found is the module; when it is not a readable module the load fails
    // rather than going on to a file of the same name elsewhere.
    std::vector<unsigned char> bytes;
    if (!ReadWholeFile(path, bytes)) return nullptr;
    auto* m = new TModule;
    if (!m->Resources.Open(std::move(bytes))) {
      delete m;
      return nullptr;
    }
    Modules().insert(m);
    return reinterpret_cast<HMODULE>(m);
  }
  return nullptr;
}

BOOL FreeLibrary(HMODULE module)
{
  TModule* m = FindModule(module);
  if (!m) return FALSE;
  Modules().erase(m);
  delete m;
  return TRUE;
}

HRSRC FindResourceA(HMODULE module, LPCSTR name, LPCSTR type)
{
  if (!name || !type) return nullptr;
  TPeResources::TKey nameKey, typeKey;
  if (!KeyOf(name, nameKey) || !KeyOf(type, typeKey)) return nullptr;
  TModule* m = FindModule(module);
  if (!m) return nullptr;
  const std::size_t entry = m->Resources.Find(typeKey, nameKey);
  if (entry == TPeResources::npos) return nullptr;
  // The handle is the address of the resource's data entry inside the module's bytes.
  return reinterpret_cast<HRSRC>(const_cast<unsigned char*>(m->Resources.Bytes().data() + entry));
}

HGLOBAL LoadResource(HMODULE module, HRSRC res)
{
  if (!res) return nullptr;
  std::size_t offset = 0;
  TModule* m = ModuleOfResource(module, res, offset);
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (!m || !m->Resources.Data(offset, data, size)) return nullptr;
  const std::size_t at = static_cast<std::size_t>(data - m->Resources.Bytes().data());
  std::size_t& known = m->Loaded[at];
  known = std::max(known, size);
  return const_cast<unsigned char*>(data);
}

std::size_t ResourceBytesAvailable(const void* p)
{
  for (TModule* m : Modules()) {
    const std::size_t off = HandleOffset(m, p);
    if (off == TPeResources::npos) continue;
    auto it = m->Loaded.upper_bound(off);
    if (it == m->Loaded.begin()) return 0;
    --it;
    return off - it->first < it->second ? it->second - (off - it->first) : 0;
  }
  return 0;
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC res)
{
  if (!res) return 0;
  std::size_t offset = 0;
  TModule* m = ModuleOfResource(module, res, offset);
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (!m || !m->Resources.Data(offset, data, size)) return 0;
  return static_cast<DWORD>(size);
}

// Resource data lives as long as its module; there is nothing to release.
BOOL FreeResource(HGLOBAL data) { return FALSE; }

int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int bufferMax)
{
  if (!buffer || bufferMax <= 0) return 0;
  buffer[0] = '\0';
  // Each block of the string table holds 16 strings: block n + 1 holds ids 16n to 16n + 15.
  const UINT block = id / 16 + 1;
  if (block > 0xFFFF) return 0;
  TModule* m = FindModule(instance);
  if (!m) return 0;
  const std::size_t entry = m->Resources.Find(TPeResources::TKey::FromId(6),
                                              TPeResources::TKey::FromId(static_cast<Word>(block)));
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (entry == TPeResources::npos || !m->Resources.Data(entry, data, size)) return 0;

  // Each string: a count of UTF-16 units, then the units; an empty string is a count of 0.
  std::size_t pos = 0;
  for (UINT i = 0;; ++i) {
    if (size - pos < 2) return 0;
    const std::size_t units = static_cast<std::size_t>(data[pos] | (data[pos + 1] << 8));
    pos += 2;
    if (units > (size - pos) / 2) return 0;
    if (i == id % 16) {
      const AnsiString text = Utf16ToAnsi(data + pos, units);
      const std::size_t n = std::min(text.size(), static_cast<std::size_t>(bufferMax - 1));
      text.copy(buffer, n);
      buffer[n] = '\0';
      return static_cast<int>(n);
    }
    pos += units * 2;
  }
}
