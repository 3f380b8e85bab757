// The file behind TRegistry: the current user's keys, kept in the registry export text format.
// Internal to the platform layer.
//
// The store file is $XDG_CONFIG_HOME/tazmerin/registry.reg (XDG_CONFIG_HOME defaults to
// ~/.config), UTF-8:
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Brenvoll]
//   "Name"="text"                      quotes and backslashes escaped with a backslash
//   "Scores"=dword:0000001e
//   "Info"=hex:0a,00,0b,00             a long list may go on over lines ending in ",\"
//   @="default value"
//
// A string holding line breaks or other control characters is written as hex(1): (its UTF-16
// bytes), so that every value survives the line-based format. Other typed values of the
// export format, hex(N):, are kept as they are.
//
// Keys and value names compare without regard to case, over the 1251 alphabet as the game's
// names do. Keys and values keep their order of creation. The keys above a key always exist;
// the writer lists them explicitly, each before the keys below it.
//
// Every change is saved by Commit: under an exclusive lock on a lock file beside the store,
// the file is read afresh, the changes are replayed onto what it holds now, and the result
// replaces the file atomically (temporary file, fsync, rename, fsync of the folder). So a
// crash leaves the old or the new file, and two programs saving different keys keep both.
// A store file that cannot be read as a store is moved aside (registry.reg.bad-<time>) with a
// note on standard error, and a fresh store starts: nothing of it is lost or overwritten.
//
// A store file that is damaged (cut off, as a full disk or an interrupted copy leaves it, or
// holding a line the writer could not have written) is kept aside byte for byte under the
// same kind of name, with a note, and its whole records go on as the new store: see Read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace RegStore {

// Value types, numbered as the registry numbers them.
enum : std::uint32_t {
  kString = 1,        // Data: the text, UTF-8
  kExpandString = 2,  // Data: the text, UTF-8
  kBinary = 3,        // Data: the bytes
  kDword = 4,         // Data: 4 bytes, little-endian
};

struct TValue {
  std::string Name;  // UTF-8; empty for the key's default value
  std::uint32_t Type = kBinary;
  std::string Data;
  std::string Fold;  // Name folded for comparison
};

struct TKey {
  std::string Path;  // UTF-8, from the hive: "HKEY_CURRENT_USER\Software\..."
  std::vector<TValue> Values;
  std::string Fold;  // Path folded for comparison
};

// The name folded so that two names are equal without regard to case exactly when their
// folds are equal: letters that Windows-1251 holds are mapped to upper case in it, any other
// character is kept.
std::string FoldName(std::string_view utf8);

// How a store file's text reads.
enum class TParse {
  Whole,       // the store is what the text holds
  Damaged,     // the store holds the text's whole records; the damaged ones are kept out
  Unreadable,  // not a store file at all (another format, not UTF-8): the store is unchanged
};

class TStore {
public:
  bool Empty() const { return FKeys.empty(); }
  const std::vector<TKey>& Keys() const { return FKeys; }

  // A hive ("HKEY_CURRENT_USER") always exists; a key exists when it or a key below it is
  // stored.
  bool KeyExists(std::string_view path) const;
  // Creates the key and the keys above it that are missing, at the end of the store.
  TKey& EnsureKey(std::string_view path);
  // Removes the key with all keys below it; true when it existed.
  bool DeleteTree(std::string_view path);
  // Names of the keys directly below path, in store order.
  std::vector<std::string> SubkeyNames(std::string_view path) const;

  const TKey* FindKey(std::string_view path) const;
  const TValue* FindValue(std::string_view path, std::string_view name) const;
  // Replaces the value of the same name, keeping its place, or adds it; creates the key.
  void SetValue(std::string_view path, std::uint32_t type, std::string_view name,
                std::string data);
  bool DeleteValue(std::string_view path, std::string_view name);

  // The store as file text.
  std::string Serialize() const;
  // Reads file text record by record, a record being a key line and the values below it.
  // A record is damaged when one of its lines is not of the format (a key line without its
  // bracket, a text without its closing quote, ...), holds what the writer never writes (a
  // dword of other than eight hex digits, a byte of other than two), or is the file's last
  // line and has no line break: the file was cut off there, and what is left of the line,
  // though it may read, cannot be told whole. A cut-off blank line or comment damages
  // nothing. why names the first damaged record by its line; for an unreadable text, why
  // says what it is not.
  TParse Read(std::string_view text, std::string& why);
  // As Read, for a whole text only: otherwise false with the reason, the store unchanged.
  bool Parse(std::string_view text, std::string& error);

private:
  TKey* Find(std::string_view path);
  TKey& AddKey(std::string_view path, std::string fold);
  static void PutValue(TKey& key, std::uint32_t type, std::string_view name, std::string data);
  std::vector<TKey> FKeys;
  std::unordered_map<std::string, size_t> FIndex;  // fold of a path -> its place in FKeys
};

// One change, replayed onto the fresh store content at commit.
struct TOp {
  enum TKind { CreateKey, SetValue, DeleteValue, DeleteKey };
  TKind Kind = CreateKey;
  std::string Path;  // as TKey::Path
  std::string Name;  // SetValue, DeleteValue
  std::uint32_t Type = kBinary;
  std::string Data;
};

// Applies one change; for DeleteKey and DeleteValue, true when there was something to delete.
bool Apply(TStore& store, const TOp& op);

// The store file and its folder, from the environment as it is now.
std::filesystem::path StoreFolder();
std::filesystem::path StoreFile();

// The store as the file holds it now; no file is an empty store. A file that cannot be
// parsed is moved aside (see above). A damaged file is kept aside and its whole records are
// written in its place at once; where that fails, they are what this read gives (and the
// next save tries again). A file that cannot be read gives an empty store and a note on
// standard error.
TStore Load();

// Drops the store kept from the last read or save (each read compares the file's text with
// it and reuses it when equal). Only tools that must see every read parse afresh, or free
// everything between runs, need this.
void ForgetLastStore();

// Saves the changes as described above. results (if given) receives Apply's answer for each
// change, as found on the fresh content. On failure returns false with the reason; the file
// is then as it was. Changes that leave the store as it is write nothing. A damaged file is
// kept aside before anything replaces it; if it cannot be, the save fails.
bool Commit(const std::vector<TOp>& ops, std::vector<bool>* results, std::string& error);

}  // namespace RegStore
