// Checks the game folder that the content build laid out: the catalogue, every data file
// byte by byte, the pictures, the resource module, the cursors and the font. It reads the
// files directly, independent of the game's own readers, so a fault in the builder and a
// fault in a reader cannot hide each other.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<std::uint8_t>;

// The game folder: $TAZMERIN_GAME_DIR, else build/game beside the folder of this program.
fs::path GameDir()
{
  if (const char* env = std::getenv("TAZMERIN_GAME_DIR"))
    return env;
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

// A file that cannot be opened gives an empty vector, not an error; the callers find out by a size
// check or a failed read.
TBytes ReadFile(const fs::path& p)
{
  std::ifstream f(p, std::ios::binary);
  return TBytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// Reads n bytes, at most four, as a little-endian number, from the highest byte down: 2C 01 gives
// 0x012C = 300. at() throws std::out_of_range past the end, which ReadResources relies on to
// reject a broken file.
std::uint32_t Le(const TBytes& b, size_t at, int n)
{
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i)
    v = (v << 8) | b.at(at + i);
  return v;
}

// A reader that fails the test, instead of reading past the end, when the file is short.
class TReader {
public:
  explicit TReader(const TBytes& b) : FBytes(b) {}
  bool Ok() const { return FOk; }
  size_t Left() const { return FBytes.size() - FPos; }
  std::uint8_t Byte()
  {
    if (!Need(1))
      return 0;
    return FBytes[FPos++];
  }
  std::int32_t Int32()
  {
    if (!Need(4))
      return 0;
    auto v = static_cast<std::int32_t>(Le(FBytes, FPos, 4));
    FPos += 4;
    return v;
  }
  std::string Bytes(std::int64_t n)
  {
    if (n < 0 || !Need(static_cast<size_t>(n)))
      return {};
    std::string s(FBytes.begin() + static_cast<long>(FPos),
                  FBytes.begin() + static_cast<long>(FPos + n));
    FPos += static_cast<size_t>(n);
    return s;
  }

private:
  // A failure is final: after one short read every later read fails too and gives zero or an empty
  // string, even one that would fit. A caller can therefore make a run of reads and ask Ok once.
  bool Need(size_t n)
  {
    if (FOk && Left() >= n)
      return true;
    FOk = false;
    return false;
  }
  // A reference, so the bytes must outlive the reader.
  const TBytes& FBytes;
  size_t FPos = 0;
  bool FOk = true;
};

struct TSection {
  std::string Name;
  // A list of pairs keeps the order and any repeated key, both of which a map would hide from the
  // checks.
  std::vector<std::pair<std::string, std::string>> Keys;
};

// The catalogue as written: CR LF lines, sections, key=value lines, blank separators.
std::vector<TSection> ReadCatalogue(const TBytes& bytes, std::string& fault)
{
  std::vector<TSection> sections;
  std::string text(bytes.begin(), bytes.end());
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find("\r\n", pos);
    if (end == std::string::npos) {
      fault = "the last line has no CR LF";
      return sections;
    }
    std::string line = text.substr(pos, end - pos);
    pos = end + 2;
    if (line.find_first_of("\r\n") != std::string::npos) {
      fault = "a line holds a bare CR or LF";
      return sections;
    }
    if (line.empty())
      continue;
    if (line.front() == '[' && line.back() == ']') {
      sections.push_back({line.substr(1, line.size() - 2), {}});
      continue;
    }
    // The first = splits the line, so "Name=a=b" has the value a=b. A key before the first section
    // has no section to go into and is a fault.
    size_t eq = line.find('=');
    if (eq == std::string::npos || sections.empty()) {
      fault = "unexpected line: " + line;
      return sections;
    }
    sections.back().Keys.emplace_back(line.substr(0, eq), line.substr(eq + 1));
  }
  return sections;
}

class ContentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Dir = GameDir();
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can take the folder
    // and a well-formed list.lst for granted.
    ASSERT_TRUE(fs::is_directory(Dir)) << Dir << " is missing: build the content first";
    ASSERT_TRUE(fs::is_regular_file(Dir / "list.lst")) << "no list.lst in " << Dir;
    std::string fault;
    Catalogue = ReadCatalogue(ReadFile(Dir / "list.lst"), fault);
    ASSERT_EQ(fault, "") << "list.lst";
  }

  std::string Value(const TSection& s, const char* key)
  {
    for (const auto& [k, v] : s.Keys)
      if (k == key)
        return v;
    return {};
  }

  fs::path Dir;
  std::vector<TSection> Catalogue;
};

TEST_F(ContentTest, CatalogueSectionsAreCompleteAndTheirFilesExist)
{
  std::set<long> ids;
  std::pair<std::string, long> last{"", -1};  // difficulty and id of the section before
  for (const TSection& s : Catalogue) {
    SCOPED_TRACE("section [" + s.Name + "]");
    char* end = nullptr;
    // strtol stops at the first character that is not a digit, so *end shows whether the whole
    // name was a number: 12a leaves end at the a.
    long id = std::strtol(s.Name.c_str(), &end, 10);
    EXPECT_TRUE(!s.Name.empty() && *end == '\0' && id >= 0 && id <= 65535);
    // The order check below compares difficulty first and would accept 5 once as easy and again as
    // hard, so the ids need a set of their own.
    EXPECT_TRUE(ids.insert(id).second) << "the id is used twice";
    ASSERT_EQ(s.Keys.size(), 4u);
    EXPECT_EQ(s.Keys[0].first, "Difficult");
    EXPECT_EQ(s.Keys[1].first, "Name");
    EXPECT_EQ(s.Keys[2].first, "ImageFN");
    EXPECT_EQ(s.Keys[3].first, "DataFN");
    const std::string d = Value(s, "Difficult");
    EXPECT_TRUE(d == "0" || d == "1" || d == "2") << d;
    // The collection screen shows the sections in file order: from easy to hard, then by id.
    EXPECT_LT(last, std::pair(d, id)) << "after [" << last.second << "]";
    last = {d, id};
    EXPECT_FALSE(Value(s, "Name").empty());
    EXPECT_TRUE(fs::is_regular_file(Dir / "Images" / Value(s, "ImageFN")));
    EXPECT_TRUE(fs::is_regular_file(Dir / "Data" / Value(s, "DataFN")));
  }
}

// The paragraphs of a text: CR LF between them, no other control bytes, no unassigned byte.
void ExpectText(const std::string& t, const char* what)
{
  EXPECT_FALSE(t.empty()) << what << " is empty";
  for (size_t i = 0; i < t.size(); ++i) {
    const auto c = static_cast<unsigned char>(t[i]);
    if (c == '\r') {
      EXPECT_TRUE(i + 1 < t.size() && t[i + 1] == '\n') << what << ": bare CR at " << i;
      // Steps over the LF of the pair. An LF that the loop itself reaches fails below as a control
      // byte.
      ++i;
      continue;
    }
    EXPECT_FALSE(c < 0x20 || c == 0x7F || c == 0x98) << what << ": byte " << int(c) << " at " << i;
  }
}

// A start at or past the end is true with nothing to test: a list of seven numbers ends at 4 + 4 *
// 7 = 32, the size of the block.
bool ZeroFrom(const std::string& block, size_t from)
{
  for (size_t i = from; i < block.size(); ++i)
    if (block[i] != 0)
      return false;
  return true;
}

TEST_F(ContentTest, DataFilesFollowTheFormatAndEndAfterTheSolution)
{
  for (const TSection& s : Catalogue) {
    const fs::path path = Dir / "Data" / Value(s, "DataFN");
    SCOPED_TRACE(path.string());
    const TBytes bytes = ReadFile(path);
    TReader r(bytes);
    // The reads from here on must keep the order of the file: mark, text, kind, answer block,
    // entries, solution. Each part starts where the one before it ended, so a wrong length shows
    // in those that follow.
    EXPECT_EQ(r.Byte(), 'M');
    const std::string text = r.Bytes(r.Int32());
    ExpectText(text, "text");
    const int kind = r.Byte();
    const std::string block = r.Bytes(32);
    const int count = r.Byte();
    std::vector<std::string> items;
    for (int i = 0; i < count && r.Ok(); ++i) {
      const int size = r.Byte();
      const std::string entry = r.Bytes(size);
      ASSERT_TRUE(r.Ok());
      ASSERT_GE(size, 1);
      // An entry has two lengths, one before it and one as its first byte, which leaves itself
      // out: ABC is stored as 4, 3, A, B, C.
      EXPECT_EQ(static_cast<unsigned char>(entry[0]) + 1, size) << "entry " << i;
      items.push_back(entry.substr(1));
    }
    const std::string solution = r.Bytes(r.Int32());
    // Stops before the block is indexed, as a short file could have left it empty.
    ASSERT_TRUE(r.Ok()) << "the file ends early";
    EXPECT_EQ(r.Left(), 0u) << "bytes after the solution";
    ExpectText(solution, "solution");
    ASSERT_GE(items.size(), 1u) << "no question line";
    EXPECT_FALSE(items[0].empty());

    const auto b = [&](size_t i) { return static_cast<unsigned char>(block[i]); };
    const size_t extra = items.size() - 1;
    switch (kind) {
    case 0:  // integer
    case 2:  // time
      EXPECT_EQ(extra, 0u);
      EXPECT_TRUE(ZeroFrom(block, kind == 0 ? 4 : 8));
      if (kind == 2) {
        double t;
        std::memcpy(&t, block.data(), 8);
        ASSERT_TRUE(t >= 0 && t < 1) << t;
        // A whole second of the day, encoded exactly as a reply would be.
        const double ms = std::round(t * 86400000.0);
        EXPECT_EQ(std::fmod(ms, 1000.0), 0.0);
        // Noon is 0.5, or 43200000 ms, a whole thousand. The comparison is exact: a value off in
        // its last bit rounds to the same ms but is not equal to ms / 86400000.
        EXPECT_EQ(t, ms / 86400000.0);
      }
      break;
    case 1:  // text
    case 3:  // choice
    {
      const size_t n = b(0);
      EXPECT_TRUE(n >= 1 && n <= 12) << n;
      EXPECT_TRUE(ZeroFrom(block, 1 + n));
      const std::string answer = block.substr(1, n);
      if (kind == 1) {
        EXPECT_EQ(extra, 0u);
      } else {
        EXPECT_TRUE(extra >= 2 && extra <= 8) << extra;
        size_t matches = 0;
        for (size_t i = 1; i < items.size(); ++i) {
          EXPECT_TRUE(!items[i].empty() && items[i].size() <= 12) << items[i];
          matches += items[i] == answer;
        }
        EXPECT_EQ(matches, 1u) << "the answer is not exactly one of the choices";
      }
      break;
    }
    case 4:  // list
    {
      const size_t n = b(0);
      EXPECT_TRUE(n >= 1 && n <= 7) << n;
      EXPECT_EQ(extra, n) << "one value name per number";
      // The count has three zero bytes after it, which puts the numbers at offset 4, four bytes
      // each.
      EXPECT_TRUE(b(1) == 0 && b(2) == 0 && b(3) == 0);
      EXPECT_TRUE(ZeroFrom(block, 4 + 4 * n));
      break;
    }
    default:
      ADD_FAILURE() << "unknown answer kind " << kind;
    }
  }
}

TEST_F(ContentTest, PicturesAreJpegsOf440By460)
{
  for (const TSection& s : Catalogue) {
    const fs::path path = Dir / "Images" / Value(s, "ImageFN");
    QImageReader reader(QString::fromStdString(path.string()));
    // These checks do not stop the test, so one run names every bad picture; an unreadable one has
    // an empty size and fails there too.
    EXPECT_EQ(reader.format(), "jpeg") << path;
    const QImage image = reader.read();
    EXPECT_FALSE(image.isNull()) << path << ": " << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), QSize(440, 460)) << path;
  }
}

// The resources of a PE file: type -> name ("#12" for a number, else upper case) -> data.
using TResources = std::map<std::string, std::map<std::string, TBytes>>;

std::optional<TResources> ReadResources(const TBytes& f)
{
  // The offsets below come from the file itself. Le throws when one leads past the end and the
  // catch turns that into no result, so its reads need no check of their own.
  try {
    if (f.size() < 64 || f[0] != 'M' || f[1] != 'Z')
      return std::nullopt;
    const size_t pe = Le(f, 0x3C, 4);
    if (Le(f, pe, 4) != 0x00004550)
      return std::nullopt;
    const size_t coff = pe + 4;
    const unsigned sections = Le(f, coff + 2, 2);
    const size_t opt = coff + 20;
    const unsigned magic = Le(f, opt, 2);
    // The data directories begin 112 bytes into the optional header of a 64-bit file (0x20B) and
    // 96 in a 32-bit one; entry 2, at eight bytes each, is the resource directory.
    const size_t dirs = opt + (magic == 0x20B ? 112 : 96);
    const std::uint32_t rsrcRva = Le(f, dirs + 2 * 8, 4);
    if (rsrcRva == 0)
      return std::nullopt;
    const size_t table = opt + Le(f, coff + 16, 2);
    // Turns an address in the loaded module into a file offset through the section that holds it:
    // with a section at 0x3000 stored at 0x600, 0x3010 becomes 0x610.
    auto offset = [&](std::uint32_t rva) -> size_t {
      for (unsigned i = 0; i < sections; ++i) {
        const size_t s = table + 40 * i;
        const std::uint32_t va = Le(f, s + 12, 4), size = Le(f, s + 16, 4);
        if (rva >= va && rva < va + size)
          return Le(f, s + 20, 4) + (rva - va);
      }
      throw std::out_of_range("rva");
    };
    const size_t root = offset(rsrcRva);
    // With the top bit set the rest is an offset from root to a counted UTF-16 name; otherwise it
    // is a plain number, and 2 becomes #2.
    auto name = [&](std::uint32_t id) {
      if (!(id & 0x80000000u))
        return "#" + std::to_string(id);
      const size_t at = root + (id & 0x7FFFFFFFu);
      std::string s;
      for (unsigned i = 0, n = Le(f, at, 2); i < n; ++i)
        s += static_cast<char>(std::toupper(static_cast<int>(Le(f, at + 2 + 2 * i, 2) & 0x7F)));
      return s;
    };
    auto entries = [&](size_t dir) {
      std::vector<std::pair<std::uint32_t, std::uint32_t>> e;
      const unsigned n = Le(f, dir + 12, 2) + Le(f, dir + 14, 2);
      for (unsigned i = 0; i < n; ++i)
        e.emplace_back(Le(f, dir + 16 + 8 * i, 4), Le(f, dir + 20 + 8 * i, 4));
      return e;
    };
    TResources res;
    // The tree has three levels: type, name, language. The top bit of an offset marks a
    // subdirectory and is masked off. The language is not kept, so of two languages the later one
    // stays.
    for (auto [type, typeDir] : entries(root))
      for (auto [id, nameDir] : entries(root + (typeDir & 0x7FFFFFFFu)))
        for (auto [lang, data] : entries(root + (nameDir & 0x7FFFFFFFu))) {
          const size_t d = root + data;
          // Offsets in the tree count from root, but the data itself is given by module address
          // and goes through offset().
          const size_t at = offset(Le(f, d, 4)), size = Le(f, d + 4, 4);
          if (at + size > f.size())
            return std::nullopt;
          res[name(type)][name(id)] = TBytes(f.begin() + static_cast<long>(at),
                                             f.begin() + static_cast<long>(at + size));
        }
    return res;
  } catch (const std::out_of_range&) {
    return std::nullopt;
  }
}

TEST_F(ContentTest, MediaModuleHoldsEveryResourceTheGameLoads)
{
  const TBytes dll = ReadFile(Dir / "Media.dll");
  ASSERT_FALSE(dll.empty()) << "no Media.dll";
  const auto res = ReadResources(dll);
  ASSERT_TRUE(res) << "Media.dll is not a PE file with a resource directory";

  for (const char* wave : {"CLICK", "ERROR", "LEVELUP", "TRUEANSWER", "FALSEANSWER"}) {
    SCOPED_TRACE(wave);
    ASSERT_TRUE(res->count("WAVE") && res->at("WAVE").count(wave));
    const TBytes& w = res->at("WAVE").at(wave);
    ASSERT_GE(w.size(), 44u);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    // The RIFF size leaves out the first 8 bytes and the data size the 44-byte header: a file of
    // 1044 bytes holds 1036 and 1000.
    EXPECT_EQ(Le(w, 4, 4) + 8, w.size()) << "RIFF size";
    EXPECT_EQ(Le(w, 20, 2), 1u) << "PCM";
    EXPECT_EQ(Le(w, 22, 2), 1u) << "mono";
    EXPECT_EQ(Le(w, 24, 4), 22050u);
    EXPECT_EQ(Le(w, 34, 2), 16u);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(Le(w, 40, 4) + 44, w.size()) << "data size";
  }

  // Bitmaps at the sizes the windows draw them: a message box picture larger than 50 x 50
  // would be cut off, a band of another size would tile.
  const std::map<std::string, std::pair<int, int>> bitmaps = {
      {"STARTSCREEN", {800, 600}}, {"GAMEPANEL", {800, 75}},    {"LISTPANEL", {800, 75}},
      {"TEXTURE", {128, 128}},     {"QUESTION", {50, 50}},      {"TRUEANSWERB", {50, 50}},
      {"FALSEANSWERB", {50, 50}},  {"LEVELUP", {50, 50}},       {"DIFF1", {50, 50}},
      {"DIFF2", {50, 50}},         {"DIFF3", {50, 50}},         {"COST10", {50, 50}},
      {"COST20", {50, 50}},        {"COST30", {50, 50}},        {"COST40", {50, 50}},
      {"PRICE", {24, 24}},         {"MDIFF1", {22, 22}},        {"MDIFF2", {22, 22}},
      {"MDIFF3", {22, 22}},        {"S1", {22, 22}},            {"S2", {22, 22}},
      {"#1", {50, 50}},            {"#2", {50, 50}},            {"#3", {50, 50}},
      {"#4", {50, 50}},            {"#5", {50, 50}}};
  ASSERT_TRUE(res->count("#2")) << "no bitmaps";
  for (const auto& [name, size] : bitmaps) {
    SCOPED_TRACE("bitmap " + name);
    ASSERT_TRUE(res->at("#2").count(name));
    const TBytes& b = res->at("#2").at(name);
    ASSERT_GE(b.size(), 40u);
    EXPECT_EQ(Le(b, 0, 4), 40u) << "BITMAPINFOHEADER";
    EXPECT_EQ(static_cast<int>(Le(b, 4, 4)), size.first);
    EXPECT_EQ(static_cast<int>(Le(b, 8, 4)), size.second);
    EXPECT_EQ(Le(b, 14, 2), 24u) << "bits per pixel";
    // Rows are padded to a multiple of four bytes: 50 pixels take 150, rounded up to 152, so a 50
    // x 50 picture has 40 + 152 * 50 = 7640 bytes.
    const size_t stride = (size.first * 3 + 3) & ~3u;
    EXPECT_EQ(b.size(), 40 + stride * size.second);
  }

  // Strings 1..5 live in block 1 of the string table: 16 counted UTF-16 strings.
  ASSERT_TRUE(res->count("#6") && res->at("#6").count("#1")) << "no string block 1";
  const TBytes& block = res->at("#6").at("#1");
  size_t at = 0;
  for (int id = 0; id < 16; ++id) {
    const unsigned n = Le(block, at, 2);
    if (id >= 1 && id <= 5) {
      EXPECT_TRUE(n >= 1 && n <= 255) << "string " << id;
    }
    // An empty string still takes its two count bytes. at can pass the end through the last
    // string, whose characters are not read; the check after the loop catches that.
    at += 2 + 2 * n;
  }
  EXPECT_LE(at, block.size());
}

TEST_F(ContentTest, CursorsAreOne32BitImageWithAHotSpotInside)
{
  for (const char* file : {"cursor.cur", "hand.cur"}) {
    SCOPED_TRACE(file);
    const TBytes c = ReadFile(Dir / file);
    // 6 bytes of file header, 16 of one directory entry, then the 40-byte bitmap header.
    ASSERT_GE(c.size(), 22u + 40u);
    EXPECT_EQ(Le(c, 0, 2), 0u);
    EXPECT_EQ(Le(c, 2, 2), 2u) << "type: cursor";
    EXPECT_EQ(Le(c, 4, 2), 1u) << "one image";
    EXPECT_EQ(c[6], 32);
    EXPECT_EQ(c[7], 32);
    EXPECT_LT(Le(c, 10, 2), 32u) << "hot spot x";
    EXPECT_LT(Le(c, 12, 2), 32u) << "hot spot y";
    const std::uint32_t size = Le(c, 14, 4), offset = Le(c, 18, 4);
    EXPECT_EQ(offset + size, c.size());
    // The header counts the colour rows and the mask rows together, 32 + 32.
    EXPECT_EQ(Le(c, offset + 8, 4), 64u) << "colour image and mask";
    EXPECT_EQ(Le(c, offset + 14, 2), 32u) << "bits per pixel";
    // Four bytes a pixel and one mask bit a pixel: 40 + 4096 + 128 = 4264.
    EXPECT_EQ(size, 40u + 32 * 32 * 4 + 32 * 4);
    const QImage image(QString::fromStdString((Dir / file).string()));
    EXPECT_EQ(image.size(), QSize(32, 32));
  }
}

TEST_F(ContentTest, FontWritesRussianAndComesWithItsLicence)
{
  const QRawFont font(QString::fromStdString((Dir / "Fonts" / "comic.ttf").string()), 16);
  ASSERT_TRUE(font.isValid());
  // The literal ends in a zero character, which the loop reaches as well; the if leaves it out.
  for (char32_t c : U"АБВЯабвяЁё«»—№?")
    if (c) {
      EXPECT_TRUE(font.supportsCharacter(static_cast<uint>(c))) << "U+" << std::hex << int(c);
    }
  EXPECT_TRUE(fs::is_regular_file(Dir / "Fonts" / "LICENSE"));
}

}  // namespace
