/*
 * Turns the text of one puzzle source into a checked TPuzzle, and a TPuzzle into the bytes of its
 * data file. Parsing runs in two passes: the lines are first sorted into header keys, repeatable
 * lines and sections, then the values are checked and encoded to Windows-1251. Faults go through
 * one TReport, so a single run can list several of them, and a puzzle is returned only if none was
 * reported. The answer is packed into a fixed 32-byte block whose layout depends on the kind.
 * EncodeDataFile checks nothing itself: it relies on the limits ParsePuzzle has enforced.
 */
#include "Puzzle.h"

#include "Cp1251.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cstring>
#include <limits>
#include <map>

namespace cb {

namespace {

constexpr int kMaxReply = 12;      // the answer dialog takes at most 12 characters
constexpr int kMaxItem = 254;      // a string entry's count byte leaves room for 254
constexpr int kMinChoices = 2, kMaxChoices = 8;
constexpr int kMaxListValues = 7;  // the answer block holds seven numbers

struct TLine {
  int No;
  QString Text;
};

// Collects the faults of one source file. It keeps a reference to the caller's list, so it must
// not outlive that list. The list may already hold messages from elsewhere, which is why failure
// is tracked in a flag of its own and not read from the list.
class TReport {
public:
  TReport(const QString& path, QStringList& errors) : FPath(path), FErrors(errors) {}
  void Error(int line, const QString& msg)
  {
    // Lines count from 1, so 0 marks a fault of the whole file and leaves the number out of the
    // message.
    FErrors << (line > 0 ? QStringLiteral("%1:%2: %3").arg(FPath).arg(line).arg(msg)
                         : QStringLiteral("%1: %2").arg(FPath, msg));
    FFailed = true;
  }
  bool Failed() const { return FFailed; }

private:
  QString FPath;
  QStringList& FErrors;
  bool FFailed = false;
};

QString Describe(char32_t cp)
{
  // The hex digits are padded to four but not cut: 0x451 becomes U+0451, while a code point above
  // U+FFFF keeps its five or six digits.
  return QStringLiteral("'%1' (U+%2)")
      .arg(QString::fromUcs4(&cp, 1),
           QString::number(static_cast<uint>(cp), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

bool HasControl(const QString& s, char32_t& bad)
{
  // Going through UCS-4 treats a surrogate pair as one character. `bad` is set only when the
  // result is true. A tab is 0x09 and so counts as a control character.
  for (char32_t cp : s.toUcs4())
    if (cp < 0x20 || cp == 0x7F) {
      bad = cp;
      return true;
    }
  return false;
}

// The 1251 bytes of one value, or a message naming what does not fit.
std::optional<std::string> Encode(TReport& r, int line, const QString& what, const QString& s)
{
  char32_t ctl;
  if (HasControl(s, ctl)) {
    r.Error(line, QStringLiteral("%1 holds a control character (U+%2)")
                      .arg(what)
                      .arg(static_cast<uint>(ctl), 4, 16, QLatin1Char('0')));
    return std::nullopt;
  }
  TEncoded e = ToCp1251(s);
  if (e.Bad) {
    r.Error(line, QStringLiteral("%1: character %2 is not in Windows-1251")
                      .arg(what, Describe(*e.Bad)));
    return std::nullopt;
  }
  return e.Bytes;
}

// Stores the value in little-endian order whatever the host: 300 becomes 2C 01 00 00. The shift
// works on the unsigned form, so -1 gives four FF bytes.
void PutInt32(std::uint8_t* p, std::int32_t v)
{
  auto u = static_cast<std::uint32_t>(v);
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<std::uint8_t>(u >> (8 * i));
}

void AppendInt32(std::string& out, std::int32_t v)
{
  std::uint8_t b[4];
  PutInt32(b, v);
  out.append(reinterpret_cast<const char*>(b), 4);
}

std::optional<std::int32_t> ParseInt32(const QString& s)
{
  // Ten digits at most keep toLongLong clear of overflow, and the range test below then does the
  // real limiting: 2147483648 matches the pattern but is refused there. Blanks, a plus sign and an
  // empty string do not match.
  static const QRegularExpression re(QStringLiteral("^-?[0-9]{1,10}$"));
  if (!re.match(s).hasMatch())
    return std::nullopt;
  bool ok = false;
  qlonglong v = s.toLongLong(&ok);
  if (!ok || v < std::numeric_limits<std::int32_t>::min() ||
      v > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(v);
}

// One minus sign and one ellipsis throughout the puzzles: a hyphen between blanks is a
// minus or a dash typed wrong, three full stops an ellipsis typed wrong.
void CheckTypography(TReport& r, int line, const QString& what, const QString& s)
{
  // Both tests need the exact sequence, so a hyphen inside a word, or one that starts a line,
  // passes.
  if (s.contains(QLatin1String(" - ")))
    r.Error(line, QStringLiteral("%1: write a minus as '\u2013' (en dash) and a dash as "
                                 "'\u2014', not ' - '").arg(what));
  if (s.contains(QLatin1String("...")))
    r.Error(line, QStringLiteral("%1: write the ellipsis as '\u2026', not '...'").arg(what));
}

// Paragraphs of a section: outer empty lines dropped, each line without trailing blanks.
std::optional<std::string> EncodeSection(TReport& r, const QString& name,
                                         std::vector<TLine> lines)
{
  // Trailing blanks go first so that a line of nothing but blanks counts as empty in the trimming
  // below. Leading blanks stay, and so do empty lines between paragraphs.
  for (auto& l : lines) {
    int n = l.Text.size();
    while (n > 0 && (l.Text[n - 1] == QLatin1Char(' ') || l.Text[n - 1] == QLatin1Char('\t')))
      --n;
    l.Text.truncate(n);
  }
  while (!lines.empty() && lines.back().Text.isEmpty())
    lines.pop_back();
  while (!lines.empty() && lines.front().Text.isEmpty())
    lines.erase(lines.begin());
  if (lines.empty()) {
    r.Error(0, QStringLiteral("the section '== %1' is empty").arg(name));
    return std::nullopt;
  }
  std::string out;
  bool ok = true;
  for (size_t i = 0; i < lines.size(); ++i) {
    CheckTypography(r, lines[i].No, QStringLiteral("%1 line").arg(name), lines[i].Text);
    // Lines are encoded one by one because Encode refuses control characters; the CR LF pairs are
    // added afterwards. A bad line does not end the loop, so the other lines are still checked.
    auto e = Encode(r, lines[i].No, QStringLiteral("%1 line").arg(name), lines[i].Text);
    if (!e) {
      ok = false;
      continue;
    }
    // The break goes between lines and not after the last: "a", "" and "b" give "a", two CR LF
    // pairs, then "b".
    if (i > 0)
      out += "\r\n";
    out += *e;
  }
  if (!ok)
    return std::nullopt;
  return out;
}

}  // namespace

double EncodeTime(int hours, int minutes, int seconds)
{
  // The LL constants make the sum 64-bit. For example, 18:00:00 is 64800000 ms, and divided by the
  // 86400000 ms of a day that gives 0.75.
  const std::int64_t ms = hours * 3600000LL + minutes * 60000LL + seconds * 1000LL;
  // Both operands are exact in a double, so the quotient is the correctly rounded value.
  return static_cast<double>(ms) / 86400000.0;
}

std::optional<TPuzzle> ParsePuzzle(const QString& path, const QByteArray& bytes,
                                   QStringList& errors)
{
  TReport r(path, errors);
  TPuzzle p;
  p.SourcePath = path;

  // Stateless makes a sequence cut off at the end of the file an error; otherwise the decoder
  // would hold it back for a following call. The error flag means something only after the
  // decoding.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString all = utf8.decode(bytes);
  if (utf8.hasError()) {
    r.Error(0, QStringLiteral("the file is not valid UTF-8"));
    return std::nullopt;
  }
  // A byte order mark left in place would keep the first header line from matching keyRe.
  if (all.startsWith(QChar(0xFEFF)))
    all.remove(0, 1);
  // A file that ends in a line feed yields one empty piece after it, which is not a line of the
  // source.
  QStringList raw = all.split(QLatin1Char('\n'));
  if (!raw.isEmpty() && raw.back().isEmpty())
    raw.pop_back();

  // Header keys: single ones by name, repeatable ones in order.
  std::map<QString, TLine> single;
  std::vector<TLine> choices, values;
  std::map<QString, std::vector<TLine>> sections;
  QString section;  // empty while in the header

  static const QRegularExpression sectionRe(QStringLiteral("^==\\s*(\\S+)\\s*$"));
  static const QRegularExpression keyRe(QStringLiteral("^([A-Za-z]+)\\s*:\\s*(.*)$"));
  // A trailing comment needs a blank before its '#', so "5 # note" becomes "5" while "C#" keeps
  // its sign.
  static const QRegularExpression commentRe(QStringLiteral("\\s+#.*$"));
  static const QStringList singleKeys = {"id", "difficulty", "name", "kind",
                                         "question", "answer", "picture"};

  for (int i = 0; i < raw.size(); ++i) {
    TLine line{i + 1, raw[i]};
    if (line.Text.endsWith(QLatin1Char('\r')))
      line.Text.chop(1);
    // Section headings are looked for on each line, inside sections too, so a text line of the
    // form '== word' cannot be plain text. Other section lines are stored untouched: there '#' and
    // 'key:' have no special meaning.
    auto sm = sectionRe.match(line.Text);
    if (sm.hasMatch()) {
      section = sm.captured(1);
      if (section != QLatin1String("text") && section != QLatin1String("solution")) {
        r.Error(line.No, QStringLiteral("unknown section '== %1' (expected '== text' or "
                                        "'== solution')").arg(section));
        return std::nullopt;
      }
      if (sections.count(section)) {
        r.Error(line.No, QStringLiteral("the section '== %1' appears twice").arg(section));
        return std::nullopt;
      }
      // Creates the entry even if no line follows, so the duplicate and missing-section tests can
      // see it. EncodeSection reports a section that stays empty.
      sections[section];
      continue;
    }
    if (!section.isEmpty()) {
      sections[section].push_back(line);
      continue;
    }
    QString t = line.Text.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char('#')))
      continue;
    auto km = keyRe.match(t);
    if (!km.hasMatch()) {
      r.Error(line.No, QStringLiteral("expected a header line 'key: value'"));
      continue;
    }
    // Keys are matched without regard to case; values keep theirs.
    QString key = km.captured(1).toLower();
    QString value = km.captured(2);
    value.remove(commentRe);
    value = value.trimmed();
    TLine v{line.No, value};
    if (key == QLatin1String("choice"))
      choices.push_back(v);
    else if (key == QLatin1String("value"))
      values.push_back(v);
    else if (singleKeys.contains(key)) {
      if (single.count(key))
        r.Error(line.No, QStringLiteral("the key '%1' appears twice").arg(key));
      else
        single[key] = v;
    } else
      r.Error(line.No, QStringLiteral("unknown key '%1'").arg(key));
  }

  for (const QString& k : singleKeys)
    if (!single.count(k))
      r.Error(0, QStringLiteral("missing key '%1'").arg(k));
  for (const char* s : {"text", "solution"})
    if (!sections.count(QLatin1String(s)))
      r.Error(0, QStringLiteral("missing section '== %1'").arg(QLatin1String(s)));
  // Past this point each single key and both sections exist, so the single["..."] lookups below
  // find real entries with their line numbers and do not insert blank ones.
  if (r.Failed())
    return std::nullopt;

  // id: a 16-bit number, the same as the file's name.
  {
    const TLine& v = single["id"];
    static const QRegularExpression re(QStringLiteral("^[0-9]{1,5}$"));
    // toInt gives 0 for text that is no number, so the pattern decides validity. Leading zeros are
    // accepted: "007" in 007.txt gives id 7.
    bool ok = re.match(v.Text).hasMatch();
    int id = v.Text.toInt();
    if (!ok || id > 65535)
      r.Error(v.No, QStringLiteral("id '%1' is not a number from 0 to 65535").arg(v.Text));
    else if (QFileInfo(path).completeBaseName() != v.Text)
      r.Error(v.No, QStringLiteral("id %1 does not match the file name (expected %1.txt)")
                        .arg(v.Text));
    p.Id = id;
  }
  {
    const TLine& v = single["difficulty"];
    static const QStringList names = {"easy", "medium", "hard"};
    // The position in the list is the stored number, so "medium" gives 1. Reordering the names
    // would change the catalogue and its sorting.
    p.Difficulty = names.indexOf(v.Text);
    if (p.Difficulty < 0)
      r.Error(v.No, QStringLiteral("unknown difficulty '%1' (easy, medium or hard)").arg(v.Text));
  }
  {
    const TLine& v = single["name"];
    if (v.Text.isEmpty())
      r.Error(v.No, QStringLiteral("the name is empty"));
    else if (v.Text.size() > 1 && v.Text.startsWith(QLatin1Char('"')) &&
             v.Text.endsWith(QLatin1Char('"')))
      // The catalogue reader would take the quotes off.
      r.Error(v.No, QStringLiteral("the name must not be wrapped in double quotes"));
    else if (auto e = Encode(r, v.No, QStringLiteral("name"), v.Text))
      p.Name = *e;
  }
  {
    const TLine& v = single["question"];
    CheckTypography(r, v.No, QStringLiteral("question"), v.Text);
    if (v.Text.isEmpty())
      r.Error(v.No, QStringLiteral("the question is empty"));
    else if (auto e = Encode(r, v.No, QStringLiteral("question"), v.Text)) {
      // The length is measured on the encoded bytes because it has to fit a count byte. The
      // question shares the limit of the other items, being stored as the first of them.
      if (static_cast<int>(e->size()) > kMaxItem)
        r.Error(v.No, QStringLiteral("the question is longer than %1 characters").arg(kMaxItem));
      p.Question = *e;
    }
  }
  {
    const TLine& v = single["picture"];
    // Refusing slashes keeps the picture directly inside pictures/. The suffix test is
    // case-sensitive, so ".SVG" is refused; whether the file exists is checked by BuildPuzzles.
    if (v.Text.isEmpty() || v.Text.contains(QLatin1Char('/')) ||
        v.Text.contains(QLatin1Char('\\')) || !v.Text.endsWith(QLatin1String(".svg")))
      r.Error(v.No, QStringLiteral("picture '%1' must be the name of an .svg file in "
                                   "pictures/").arg(v.Text));
    p.Picture = v.Text;
  }

  // The kind, its answer and its items.
  const TLine& kindLine = single["kind"];
  const TLine& ans = single["answer"];
  // The order must match the values of TKind, since the index is cast to it below: "time" is at 2,
  // which is TKind::Time.
  static const QStringList kinds = {"integer", "text", "time", "choice", "list"};
  int kind = kinds.indexOf(kindLine.Text);
  if (kind < 0) {
    r.Error(kindLine.No, QStringLiteral("unknown kind '%1' (integer, text, time, choice or "
                                        "list)").arg(kindLine.Text));
    return std::nullopt;
  }
  p.Kind = static_cast<TKind>(kind);
  if (p.Kind != TKind::Choice)
    for (const TLine& c : choices)
      r.Error(c.No, QStringLiteral("'choice:' lines belong to kind choice only"));
  if (p.Kind != TKind::List)
    for (const TLine& c : values)
      r.Error(c.No, QStringLiteral("'value:' lines belong to kind list only"));

  // The block starts as zeros and each kind writes just its own part, which leaves the unused
  // bytes zero.
  auto& a = p.Answer;
  switch (p.Kind) {
  case TKind::Integer: {
    auto n = ParseInt32(ans.Text);
    if (!n)
      r.Error(ans.No, QStringLiteral("answer '%1' is not a 32-bit whole number").arg(ans.Text));
    else
      PutInt32(a.data(), *n);
    break;
  }
  case TKind::Text: {
    if (ans.Text.isEmpty() || ans.Text.size() > kMaxReply) {
      r.Error(ans.No, QStringLiteral("a text answer has 1 to %1 characters, '%2' has %3")
                          .arg(kMaxReply).arg(ans.Text).arg(ans.Text.size()));
      break;
    }
    // Stored as a count byte and then the characters: "abc" gives 03 61 62 63. With at most 12
    // characters of one byte each, 13 of the 32 bytes are used.
    if (auto e = Encode(r, ans.No, QStringLiteral("answer"), ans.Text)) {
      a[0] = static_cast<std::uint8_t>(e->size());
      std::memcpy(a.data() + 1, e->data(), e->size());
    }
    break;
  }
  case TKind::Time: {
    static const QRegularExpression re(QStringLiteral("^([0-9]{1,2}):([0-9]{2}):([0-9]{2})$"));
    auto m = re.match(ans.Text);
    // Without a match the captures are empty and convert to 0, so they can be read before hasMatch
    // is tested. Hours may have one digit, as in 9:05:00; minutes and seconds need two.
    int h = m.captured(1).toInt(), mi = m.captured(2).toInt(), s = m.captured(3).toInt();
    if (!m.hasMatch() || h > 23 || mi > 59 || s > 59) {
      r.Error(ans.No, QStringLiteral("answer '%1' is not a time hh:mm:ss from 00:00:00 to "
                                     "23:59:59").arg(ans.Text));
      break;
    }
    double t = EncodeTime(h, mi, s);
    std::memcpy(a.data(), &t, 8);  // the block is little-endian, as is this machine
    break;
  }
  case TKind::Choice: {
    if (static_cast<int>(choices.size()) < kMinChoices ||
        static_cast<int>(choices.size()) > kMaxChoices)
      r.Error(kindLine.No, QStringLiteral("a choice puzzle has %1 to %2 'choice:' lines, this "
                                          "one has %3").arg(kMinChoices).arg(kMaxChoices)
                               .arg(choices.size()));
    QStringList seen;
    for (const TLine& c : choices) {
      if (c.Text.isEmpty() || c.Text.size() > kMaxReply) {
        r.Error(c.No, QStringLiteral("a choice has 1 to %1 characters, '%2' has %3")
                          .arg(kMaxReply).arg(c.Text).arg(c.Text.size()));
        continue;
      }
      if (seen.contains(c.Text))
        r.Error(c.No, QStringLiteral("the choice '%1' appears twice").arg(c.Text));
      seen << c.Text;
      if (auto e = Encode(r, c.No, QStringLiteral("choice"), c.Text))
        p.Items.push_back(*e);
    }
    // `seen` holds just choices of 1 to 12 characters, so an answer found there has a length that
    // fits the block. The comparison is exact, including case.
    if (!seen.contains(ans.Text)) {
      r.Error(ans.No, QStringLiteral("answer '%1' is not one of the choices").arg(ans.Text));
      break;
    }
    if (auto e = Encode(r, ans.No, QStringLiteral("answer"), ans.Text)) {
      a[0] = static_cast<std::uint8_t>(e->size());
      std::memcpy(a.data() + 1, e->data(), e->size());
    }
    break;
  }
  case TKind::List: {
    QStringList parts = ans.Text.split(QLatin1Char(','));
    // Splitting an empty string still gives one part, so emptiness needs a test of its own. An
    // empty part, as in "1,,3", is refused by ParseInt32.
    if (ans.Text.isEmpty() || parts.size() > kMaxListValues) {
      r.Error(ans.No, QStringLiteral("a list answer has 1 to %1 numbers separated by commas")
                          .arg(kMaxListValues));
      break;
    }
    // The count sits in byte 0, bytes 1 to 3 stay zero and the numbers start at byte 4. "3, 5"
    // gives 02 00 00 00, 03 00 00 00, 05 00 00 00; seven numbers end exactly at byte 32.
    a[0] = static_cast<std::uint8_t>(parts.size());
    for (int i = 0; i < parts.size(); ++i) {
      auto n = ParseInt32(parts[i].trimmed());
      if (!n)
        r.Error(ans.No, QStringLiteral("'%1' in the answer is not a 32-bit whole number")
                            .arg(parts[i].trimmed()));
      else
        PutInt32(a.data() + 4 + 4 * i, *n);
    }
    if (values.size() != static_cast<size_t>(parts.size()))
      r.Error(ans.No, QStringLiteral("the answer has %1 numbers but there are %2 'value:' "
                                     "lines").arg(parts.size()).arg(values.size()));
    for (const TLine& v : values) {
      if (v.Text.isEmpty()) {
        r.Error(v.No, QStringLiteral("a value name is empty"));
        continue;
      }
      if (auto e = Encode(r, v.No, QStringLiteral("value name"), v.Text)) {
        if (static_cast<int>(e->size()) > kMaxItem)
          r.Error(v.No, QStringLiteral("a value name is longer than %1 characters").arg(kMaxItem));
        p.Items.push_back(*e);
      }
    }
    break;
  }
  }

  if (auto t = EncodeSection(r, QStringLiteral("text"), sections["text"]))
    p.Text = *t;
  if (auto s = EncodeSection(r, QStringLiteral("solution"), sections["solution"]))
    p.Solution = *s;

  if (r.Failed())
    return std::nullopt;
  return p;
}

// Writes 'M', the text with a 32-bit byte length before it, the kind byte, the 32 answer bytes, a
// count byte with the strings, and the solution with its length. The lengths count encoded bytes,
// so a text "ab" is stored as 02 00 00 00 61 62.
std::string EncodeDataFile(const TPuzzle& p)
{
  std::string out;
  out += 'M';
  AppendInt32(out, static_cast<std::int32_t>(p.Text.size()));
  out += p.Text;
  out += static_cast<char>(p.Kind);
  out.append(reinterpret_cast<const char*>(p.Answer.data()), p.Answer.size());
  // The question comes first, so the choices or value names start at index 1. The pointers refer
  // into `p` and are used only during this call. With at most eight choices or seven value names,
  // the count stays at nine or below.
  std::vector<const std::string*> items{&p.Question};
  for (const auto& i : p.Items)
    items.push_back(&i);
  out += static_cast<char>(items.size());
  for (const std::string* s : items) {
    // "Hi" is written as 03 02 48 69. The longest item, 254 bytes, gives FF FE; one byte more
    // would wrap the size byte to 0.
    out += static_cast<char>(s->size() + 1);  // size byte L = n + 1
    out += static_cast<char>(s->size());      // count byte n
    out += *s;
  }
  AppendInt32(out, static_cast<std::int32_t>(p.Solution.size()));
  out += p.Solution;
  return out;
}

}  // namespace cb
