// The bytes as the registry store file. Whatever the file holds:
//  - a file that parses writes out as text that parses back to the same store;
//  - a file that is not a store file is moved aside whole, and the program goes on with an
//    empty store;
//  - a damaged file is kept aside byte for byte, and its whole records, as the text they
//    write out, replace it; a file that ends inside a line of a record is always damaged,
//    and so is a whole file cut off inside its last record line;
//  - every key can be walked and every value read as its own type, and reading it as another
//    type raises ERegistryException;
//  - every player below the players' key loads, or fails with one of the errors the player
//    record allows (EInternalError, ERegistryException, ERangeError, EResNotFound for a logo
//    the media module lacks); a loaded player saves and loads back the same.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "FuzzUtil.h"
#include "MyGameClasses.h"
#include "Registry.h"
#include "RegistryStore.h"

namespace fs = std::filesystem;

namespace {

const char kName[] = "fuzz_store";
// Bounds on the walk, so that one input costs milliseconds: every open reads the store
// afresh, as the program's own opens do.
constexpr int kMaxKeys = 16;
constexpr int kMaxValues = 32;
constexpr int kMaxPlayers = 8;

fs::path ConfigDir() { return fuzz::ScratchDir() / "config"; }
fs::path StoreDir() { return ConfigDir() / "tazmerin"; }

template <class F>
bool Raises(F&& f)
{
  try {
    f();
  } catch (const ERegistryException&) {
    return true;
  }
  return false;
}

void ReadValues(TRegistry& reg)
{
  TStringList names;
  reg.GetValueNames(&names);
  for (int i = 0; i < names.Count() && i < kMaxValues; ++i) {
    const AnsiString name = names.Get(i);
    // A name that 1251 cannot spell comes back with '?' and may name no value, or another.
    if (!reg.ValueExists(name)) continue;
    const TRegDataType type = reg.GetDataType(name);
    const Integer size = reg.GetDataSize(name);
    fuzz::Check(size >= 0, kName, "an existing value has a size");
    const bool text = type == rdString || type == rdExpandString;
    const bool bytes = type == rdBinary || type == rdUnknown;
    fuzz::Check(Raises([&] { reg.ReadString(name); }) == !text, kName, "ReadString takes only text");
    fuzz::Check(Raises([&] { reg.ReadInteger(name); }) == (type != rdInteger), kName,
                "ReadInteger takes only 32-bit integers");
    std::vector<unsigned char> buf(static_cast<std::size_t>(size) + 1);
    Integer got = -1;
    fuzz::Check(Raises([&] { got = reg.ReadBinaryData(name, buf.data(), size); }) == !bytes, kName,
                "ReadBinaryData takes only bytes");
    if (bytes) fuzz::Check(got == size, kName, "ReadBinaryData reads the whole value");
  }
}

void Walk(TRegistry& reg, const AnsiString& path, int& visited)
{
  if (visited >= kMaxKeys) return;
  // "\" alone opens the hive itself, so that its values are read from one view too.
  if (!reg.OpenKeyReadOnly("\\" + path)) return;
  ++visited;
  ReadValues(reg);
  TStringList subkeys;
  reg.GetKeyNames(&subkeys);
  reg.CloseKey();
  for (int i = 0; i < subkeys.Count(); ++i) Walk(reg, path.empty() ? subkeys.Get(i) : path + "\\" + subkeys.Get(i), visited);
}

bool SameUser(const TUser& a, const TUser& b)
{
  return a.FName == b.FName && a.FScores == b.FScores && a.FLevel == b.FLevel &&
         a.FLabelIndex == b.FLabelIndex && a.FLD == b.FLD && a.FMD == b.FMD && a.FHD == b.FHD &&
         a.FLU == b.FLU && a.FMU == b.FMU && a.FHU == b.FHU &&
         a.FUsedProblems->FCount == b.FUsedProblems->FCount &&
         std::memcmp(a.FUsedProblems->FIds, b.FUsedProblems->FIds, sizeof a.FUsedProblems->FIds) == 0 &&
         a.FProblemsOnLevel->FCount == b.FProblemsOnLevel->FCount &&
         std::memcmp(a.FProblemsOnLevel->FItems, b.FProblemsOnLevel->FItems, sizeof a.FProblemsOnLevel->FItems) == 0;
}

// The player at the key path, or null when the record does not allow a load.
TUser* LoadPlayer(const AnsiString& keyPath)
{
  try {
    TUser* user = TUser::CreateFromRegistry(keyPath);
    fuzz::Count("player loaded");
    return user;
  } catch (const EInternalError&) {
    fuzz::Count("player EInternalError");
  } catch (const ERegistryException&) {
    fuzz::Count("player ERegistryException");
  } catch (const ERangeError&) {
    fuzz::Count("player ERangeError");
  } catch (const EResNotFound&) {
    fuzz::Count("player EResNotFound");
  }
  return nullptr;
}

void LoadPlayers()
{
  TStringList names;
  {
    TRegistry reg;
    if (!reg.OpenKeyReadOnly(UsersInfoKey)) return;
    reg.GetKeyNames(&names);
  }
  for (int i = 0; i < names.Count() && i < kMaxPlayers; ++i) {
    std::unique_ptr<TUser> user(LoadPlayer(UsersInfoKey + names.Get(i) + "\\"));
    if (!user) continue;
    fuzz::Check(user->FUsedProblems->FCount <= TUsedIdList::Capacity() &&
                    user->FProblemsOnLevel->FCount <= TProblemsList::Capacity(),
                kName, "a loaded player's lists are inside their capacity");
    fuzz::Check(user->FPicture && !user->FPicture->Empty(), kName, "a loaded player has a logo");
    // The record saved goes to the key of the stored name, which need not be a key the
    // store can hold; where it can, it must load back the same.
    user->SaveToRegistry();
    const AnsiString savedAt = UsersInfoKey + user->FName + "\\";
    bool reachable = false;
    {
      TRegistry reg;
      reachable = reg.OpenKeyReadOnly(savedAt);
    }
    if (!reachable) continue;
    std::unique_ptr<TUser> again(LoadPlayer(savedAt));
    fuzz::Check(again != nullptr, kName, "a saved player loads back");
    fuzz::Check(SameUser(*user, *again), kName, "a saved player loads back the same");
    fuzz::Count("player saved and loaded back");
  }
}

// The last line of the text that holds something of a record (not blank, not a comment, not
// the header line): its start, its first character that is not blank, and its end (its line
// break, or the end of the text). False when there is none.
bool LastRecordLine(std::string_view text, std::size_t& start, std::size_t& first, std::size_t& end)
{
  end = text.size();
  while (end > 0) {
    start = text.rfind('\n', end - 1);
    if (start == std::string_view::npos) return false;  // the first line is the header
    ++start;
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    first = line.find_first_not_of(" \t");
    if (first != std::string_view::npos && line[first] != ';' &&
        line.find_first_not_of(" \t\r") != std::string_view::npos) {
      first += start;
      end = start + line.size();
      return true;
    }
    end = start - 1;
  }
  return false;
}

std::string ReadAll(const fs::path& path)
{
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
  fuzz::Log();
  setenv("XDG_CONFIG_HOME", ConfigDir().c_str(), 1);
  // A module with the five logos, 1 to 5, so that a player's picture can load.
  const std::string media = (fuzz::SourceDir() / "data" / "media.dll").string();
  MediaModule = LoadLibraryA(media.c_str());
  if (!MediaModule) {
    std::fprintf(fuzz::Log(), "%s: cannot load %s\n", kName, media.c_str());
    std::abort();
  }
  return 0;
}

namespace {

void TestOne(const std::uint8_t* data, std::size_t size);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  TestOne(data, size);
  // Nothing of one input lives on into the next, so the engine's leak check sees each
  // input's allocations balance.
  RegStore::ForgetLastStore();
  return 0;
}

namespace {

void TestOne(const std::uint8_t* data, std::size_t size)
{
  std::error_code ec;
  fs::remove_all(StoreDir(), ec);  // what the last input left: copies moved aside, the lock
  fs::create_directories(StoreDir(), ec);
  fuzz::WriteFile(StoreDir() / "registry.reg", data, size);
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  try {
    using RegStore::TParse;
    RegStore::TStore store;
    std::string why;
    const TParse read = store.Read(text, why);
    fuzz::Count(read == TParse::Whole     ? "store whole"
                : read == TParse::Damaged ? "store damaged, whole records kept"
                                          : "store moved aside");
    std::size_t start = 0, first = 0, end = 0;
    const bool recordLine = LastRecordLine(text, start, first, end);
    if (recordLine && end == text.size())
      fuzz::Check(read != TParse::Whole, kName, "a file that ends inside a record line is not whole");
    std::string written;
    if (read != TParse::Unreadable) {
      // Each key is stored once and is found by its own path.
      for (const RegStore::TKey& key : store.Keys())
        fuzz::Check(store.FindKey(key.Path) == &key, kName, "a stored key is found by its path");
      written = store.Serialize();
      RegStore::TStore again;
      fuzz::Check(again.Read(written, why) == TParse::Whole, kName,
                  "a read store writes out as text that reads whole");
      fuzz::Check(again.Serialize() == written, kName, "a written store reads back the same");
    }
    if (read == TParse::Whole && recordLine) {
      // Cut off inside its last record line (or just before its line break), it is damaged,
      // and keeps no key the whole file lacks.
      const std::size_t cut = first + 1 + size % (end - first);
      RegStore::TStore part;
      fuzz::Check(part.Read(text.substr(0, cut), why) == TParse::Damaged, kName,
                  "a whole file cut off inside a record line is damaged");
      for (const RegStore::TKey& key : part.Keys())
        fuzz::Check(store.FindKey(key.Path) != nullptr, kName, "a cut-off file keeps only keys it had");
    }

    TRegistry reg;
    int visited = 0;
    Walk(reg, "", visited);
    int copies = 0;
    for (const auto& entry : fs::directory_iterator(StoreDir(), ec)) {
      if (entry.path().filename().string().rfind("registry.reg.bad-", 0) != 0) continue;
      ++copies;
      fuzz::Check(ReadAll(entry.path()) == text, kName, "a bad store is kept byte for byte");
    }
    fuzz::Check(copies == (read == TParse::Whole ? 0 : 1), kName, "a bad store is kept aside once");
    if (read == TParse::Unreadable) {
      // Nothing of a store that cannot be read is lost: it is moved aside whole.
      fuzz::Check(!fs::exists(StoreDir() / "registry.reg"), kName, "a bad store is moved out of the way");
      return;
    }
    fuzz::Check(ReadAll(StoreDir() / "registry.reg") == (read == TParse::Whole ? std::string(text) : written),
                kName, "a damaged store is replaced by its whole records, a whole one is left as it is");
    LoadPlayers();
  } catch (const std::exception& e) {
    fuzz::Unexpected(kName, e);
  } catch (...) {
    fuzz::UnexpectedUnknown(kName);
  }
}

}  // namespace
