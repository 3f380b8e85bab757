/*
 * Turns a game path into a file-system path by splitting it into components and walking down from
 * the root or the current folder, taking the exact name where it exists and otherwise scanning the
 * folder for one that AnsiCompareText finds equal.
 */
#include "FilePaths.h"

#include <system_error>
#include <vector>

namespace fs = std::filesystem;

std::filesystem::path MapPath(const AnsiString& gamePath)
{
  std::string utf8 = AnsiToUtf8(gamePath);
  bool absolute = !utf8.empty() && (utf8[0] == '/' || utf8[0] == '\\');
  std::vector<std::string> parts;
  std::string cur;
  for (char c : utf8) {
    if (c == '/' || c == '\\') {
      // Repeated separators give no empty component.
      if (!cur.empty()) parts.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  if (!cur.empty()) parts.push_back(cur);

  fs::path result = absolute ? fs::path("/") : fs::path();
  std::error_code ec;
  bool searching = true;  // stop looking once a folder is missing altogether
  for (const std::string& part : parts) {
    if (part == "." || part == "..") {
      result /= part;
      continue;
    }
    fs::path direct = result / part;
    // The status is that of the entry itself, so a link with no target still counts as present.
    if (!searching || fs::symlink_status(direct, ec).type() != fs::file_type::not_found) {
      result = direct;
      continue;
    }
    AnsiString want = Utf8ToAnsi(part);
    bool found = false;
    fs::path dir = result.empty() ? fs::path(".") : result;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      // A name that cannot be expressed in ANSI cannot match the wanted text.
      if (IsAnsiRepresentable(name) && AnsiCompareText(Utf8ToAnsi(name), want) == 0) {
        result /= name;
        found = true;
        break;
      }
    }
    if (!found) {
      result = direct;
      searching = false;
    }
  }
  return result;
}

AnsiString PathToAnsi(const std::filesystem::path& path) { return Utf8ToAnsi(path.string()); }
