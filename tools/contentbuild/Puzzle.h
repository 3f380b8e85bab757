// One puzzle source (content/puzzles/<id>.txt): parsing, checking and the binary data file.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace cb {

enum class TKind : std::uint8_t { Integer = 0, Text = 1, Time = 2, Choice = 3, List = 4 };

struct TPuzzle {
  QString SourcePath;        // for messages
  int Id = 0;
  int Difficulty = 0;        // 0 easy, 1 medium, 2 hard
  TKind Kind = TKind::Integer;
  std::string Name;          // 1251 bytes
  std::string Question;      // 1251 bytes, item 0 of the strings
  std::vector<std::string> Items;  // choices or value names, 1251 bytes
  std::array<std::uint8_t, 32> Answer{};  // the stored answer block, unused bytes zero
  QString Picture;           // file name inside pictures/
  std::string Text;          // paragraphs joined by CR LF, 1251 bytes
  std::string Solution;      // the same
};

// Parses and checks one source file. On failure returns nothing and appends messages of
// the form "path:line: text" to `errors`.
std::optional<TPuzzle> ParsePuzzle(const QString& path, const QByteArray& bytes,
                                   QStringList& errors);

// The data file: signature, text, answer kind and block, strings, solution.
std::string EncodeDataFile(const TPuzzle& p);

// A time of day as the game's answer dialog encodes it: the double nearest to the
// exact fraction of a day.
double EncodeTime(int hours, int minutes, int seconds);

}  // namespace cb
