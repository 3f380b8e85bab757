// The resource module: a real DLL made by the resource compiler and linker, looked up through
// the API the game calls, and broken copies of it that must fail cleanly.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "FilePaths.h"
#include "Graphics.h"
#include "MediaFixture.h"
#include "PeResources.h"
#include "ResourceExtent.h"
#include "SysUtils.h"
#include "TestUtil.h"
#include "Windows.h"

namespace fs = std::filesystem;

namespace {

// Exercises resource lookup at two levels: through the Windows-style calls and bitmap loaders, and
// directly on the TPeResources reader. LayoutOf walks the intact module on its own and yields file
// offsets; the corrupt-field cases patch those offsets in a copy, and Probe opens the copy and
// compares whatever it still finds with the intact module's data. The ModuleTest fixture loads the
// module before a test and frees it afterwards, while the other tests manage their own handles.
// The media from TestMedia() is shared, so tests damage copies of its bytes and leave the original
// alone.
AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

// Reads little-endian: bytes 78 56 34 12 give 0x12345678. The widening before the shift keeps a
// top byte of 0x80 or more from overflowing a signed int. The caller must keep at + 3 inside the
// buffer.
unsigned long Get32(const Bytes& b, std::size_t at)
{
  return static_cast<unsigned long>(b[at]) | (static_cast<unsigned long>(b[at + 1]) << 8) |
         (static_cast<unsigned long>(b[at + 2]) << 16) | (static_cast<unsigned long>(b[at + 3]) << 24);
}
unsigned Get16(const Bytes& b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
// Stores the low 32 bits of v, lowest byte first, even where unsigned long is 64 bits wide;
// 0x80000000 becomes 00 00 00 80.
void Set32(Bytes& b, std::size_t at, unsigned long v)
{
  for (int k = 0; k < 4; ++k) b[at + k] = (v >> (8 * k)) & 0xFF;
}
void Set16(Bytes& b, std::size_t at, unsigned v)
{
  b[at] = v & 0xFF;
  b[at + 1] = (v >> 8) & 0xFF;
}

// Where things are in the test module, found by walking it here, apart from the reader.
struct TLayout {
  // File offsets into the byte vector, not RVAs, and 0 where the walk found nothing. RsrcSection
  // is the section's header in the section table, not its data.
  std::size_t Pe, Coff, Opt, ResDirEntry, Table, RsrcSection;
  std::size_t Root;            // the root resource directory
  // An entry is 8 bytes: the name or id at +0 and the offset of its child at +4. Patches add 4 to
  // redirect the child.
  std::size_t WaveTypeEntry;   // the root's entry for type "WAVE"
  std::size_t WaveNames;       // its name directory
  std::size_t ClickEntry;      // the name directory's entry for "CLICK"
  std::size_t ClickLanguages;  // its language directory
  // This record holds the sound's RVA at +0 and its size at +4; it is not the sound itself.
  std::size_t ClickData;       // the data entry
};

// Expects an intact PE32 image: the walk does no bounds checks and uses PE32 offsets, so run it on
// the full module and apply the results to damaged copies of the same length.
TLayout LayoutOf(const Bytes& b)
{
  TLayout l{};
  l.Pe = Get32(b, 0x3C);
  // The PE signature takes 4 bytes and the COFF header after it 20.
  l.Coff = l.Pe + 4;
  l.Opt = l.Coff + 20;
  // In PE32 the data directories start 96 bytes into the optional header, 8 bytes each. Resources
  // are index 2, hence Opt + 112.
  l.ResDirEntry = l.Opt + 96 + 2 * 8;
  // The optional header's size is stored at Coff + 16, so the section table has to be located from
  // that field.
  l.Table = l.Opt + Get16(b, l.Coff + 16);
  const unsigned long rva = Get32(b, l.ResDirEntry);
  for (unsigned i = 0; i < Get16(b, l.Coff + 2); ++i) {
    const std::size_t s = l.Table + 40 * i;
    // In a 40-byte section header, +12 is the virtual address, +16 the raw size and +20 the raw
    // data's file position.
    const unsigned long va = Get32(b, s + 12), raw = Get32(b, s + 16);
    if (rva >= va && rva < va + raw) {
      l.RsrcSection = s;
      // Turns the RVA into a file offset. With va 0x3000, raw data at 0x800 and rva 0x3010, the
      // root is at 0x810.
      l.Root = Get32(b, s + 20) + (rva - va);
    }
  }
  // Child offsets count from the root directory, and the top bit marks a subdirectory, so
  // 0x80000018 means Root + 0x18. Root must be set before this is called.
  auto sub = [&](std::size_t entry) { return l.Root + (Get32(b, entry + 4) & 0x7FFFFFFF); };
  // Named entries are counted at +12 and numbered ones at +14; the entries follow the 16-byte
  // directory header.
  const std::size_t count = Get16(b, l.Root + 12) + Get16(b, l.Root + 14);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = l.Root + 16 + 8 * i;
    const unsigned long name = Get32(b, e);
    // A set top bit means the entry has a text name; numbered types such as bitmaps are passed
    // over.
    if (!(name & 0x80000000)) continue;
    const std::size_t s = l.Root + (name & 0x7FFFFFFF);
    // A stored name is a 16-bit length in UTF-16 units, then the units. For "WAVE" the length is 4
    // and the low bytes of the letters are at +2, +4, +6 and +8.
    if (Get16(b, s) == 4 && b[s + 2] == 'W' && b[s + 4] == 'A' && b[s + 6] == 'V' && b[s + 8] == 'E')
      l.WaveTypeEntry = e;
  }
  l.WaveNames = sub(l.WaveTypeEntry);
  // Takes the first name under WAVE to be CLICK. CorruptFieldsFailCleanly confirms this by
  // comparing the data size before it patches anything.
  l.ClickEntry = l.WaveNames + 16;
  l.ClickLanguages = sub(l.ClickEntry);
  // Takes the first language entry. Its child field is used unmasked because at this level it
  // leads to a data entry, with the directory bit clear.
  l.ClickData = l.Root + Get32(b, l.ClickLanguages + 16 + 4);
  return l;
}

// The resources that the broken copies are probed for.
struct TProbe {
  const char* Label;
  TPeResources::TKey Type, Name;
};
// The order fixes the bits that Probe returns, and WAVE must stay at bit 0 for kAllButWave to
// hold. Types 2 and 6 are RT_BITMAP and RT_STRING. The names differ in case from the stored ones,
// so the probes also rely on case-blind matching.
const TProbe kProbes[] = {
    {"WAVE click", TPeResources::TKey::FromName("Wave"), TPeResources::TKey::FromName("click")},
    {"bitmap StartScreen", TPeResources::TKey::FromId(2), TPeResources::TKey::FromName("startscreen")},
    {"bitmap 1", TPeResources::TKey::FromId(2), TPeResources::TKey::FromId(1)},
    {"string block 1", TPeResources::TKey::FromId(6), TPeResources::TKey::FromId(1)},
};
// One bit for each of the four probes; adding a probe means widening both masks.
constexpr unsigned kAll = 0xF;
// Binary 1110: bit 0, the WAVE probe, is clear.
constexpr unsigned kAllButWave = 0xE;

// Returns an empty vector both when the entry is not found and when its data is refused. Copying
// touches the whole reported range, so a range that is too long shows up under the sanitizer.
Bytes DataOf(const TPeResources& r, const TProbe& p)
{
  const std::size_t entry = r.Find(p.Type, p.Name);
  const unsigned char* data = nullptr;
  std::size_t size = 0;
  if (entry == TPeResources::npos || !r.Data(entry, data, size)) return {};
  return Bytes(data, data + size);
}

// Which probes the image answers (bit i for kProbes[i]); every answer must be the intact
// module's data. -1 when the image does not open.
int Probe(const Bytes& image, const TPeResources& intact)
{
  TPeResources r;
  if (!r.Open(image)) return -1;
  int found = 0;
  for (std::size_t i = 0; i < std::size(kProbes); ++i) {
    const std::size_t entry = r.Find(kProbes[i].Type, kProbes[i].Name);
    if (entry == TPeResources::npos) continue;
    // The bit depends on Find alone. If Find accepts an entry whose data is then refused, DataOf
    // gives an empty vector and the comparison below fails, so a damaged entry has to be rejected
    // by Find itself.
    found |= 1 << i;
    EXPECT_EQ(DataOf(r, kProbes[i]), DataOf(intact, kProbes[i])) << kProbes[i].Label;
  }
  return found;
}

// Switches the working directory, which the whole process shares, for one scope. The old path is
// saved in the initializer, before the constructor body changes it.
class CurrentDir {
public:
  explicit CurrentDir(const fs::path& dir) : FOld(fs::current_path()) { fs::current_path(dir); }
  ~CurrentDir() { fs::current_path(FOld); }

private:
  fs::path FOld;
};

class ModuleTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // A fatal assertion here makes gtest skip the test body, so tests can use Module without
    // checking it.
    ASSERT_FALSE(TestMedia().Dll.empty()) << "the test resource module could not be built";
    Module = LoadLibraryA(PathToAnsi(TestMedia().Dll).c_str());
    ASSERT_NE(Module, nullptr);
  }
  void TearDown() override
  {
    // TearDown runs even after SetUp has failed, when Module may still be null.
    if (Module) {
      EXPECT_EQ(FreeLibrary(Module), TRUE);
    }
  }
  // Allocates one char more than it tells LoadStringA about, as a guard. With bufferMax 5, "Лиса"
  // fills 0 to 3, the terminator is at 4 and the guard at 5. bufferMax must be at least 1, since
  // the terminator is expected; size 0 is tested without this helper.
  AnsiString String(UINT id, int bufferMax = 256)
  {
    std::vector<char> buf(static_cast<std::size_t>(bufferMax) + 1, 'X');
    const int n = LoadStringA(Module, id, buf.data(), bufferMax);
    EXPECT_EQ(buf[static_cast<std::size_t>(n)], '\0');
    EXPECT_EQ(buf[static_cast<std::size_t>(bufferMax)], 'X');  // nothing written past the buffer
    return AnsiString(buf.data(), static_cast<std::size_t>(n));
  }

  // Owned by the fixture: a test that freed it would make the check in TearDown fail.
  HMODULE Module = nullptr;
};

}  // namespace

TEST_F(ModuleTest, NamedBitmapsIgnoreCase)
{
  HRSRC start = FindResourceA(Module, "StartScreen", RT_BITMAP);
  ASSERT_NE(start, nullptr);
  // Comparing handles shows that the spellings reach the same entry, not merely some entry.
  for (const char* name : {"STARTSCREEN", "startscreen", "sTARTsCREEN"})
    EXPECT_EQ(FindResourceA(Module, name, RT_BITMAP), start) << name;
  for (const char* name : {"TEXTURE", "texture", "MDIFF1", "mdiff1"})
    EXPECT_NE(FindResourceA(Module, name, RT_BITMAP), nullptr) << name;

  TBitmap bmp;
  bmp.LoadFromResourceName(Module, "startscreen");
  EXPECT_EQ(bmp.PixelFormat(), pf24bit);
  EXPECT_TRUE(HasPattern(bmp, kRgb24));
  // Loading into the same bitmap must replace the first picture, format included.
  bmp.LoadFromResourceName(Module, "Texture");
  EXPECT_TRUE(HasPattern(bmp, kPal8));
}

TEST_F(ModuleTest, NumberedBitmapsKeepTheirDepthAndOrientation)
{
  struct TCase {
    int Id;
    const TDibLayout* Layout;
    TPixelFormat Format;
  };
  // Ids 4 and 6 share pf24bit, so the format check cannot tell them apart; the pattern check has
  // to catch rows in the wrong order.
  const TCase cases[] = {
      {1, &kMono1, pf1bit}, {2, &kPal4, pf4bit},   {3, &kPal8, pf8bit},
      {4, &kRgb24, pf24bit}, {5, &kBgrx32, pf32bit}, {6, &kTopDown24, pf24bit},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    TBitmap bmp;
    bmp.LoadFromResourceID(Module, c.Id);
    EXPECT_EQ(bmp.PixelFormat(), c.Format);
    EXPECT_TRUE(HasPattern(bmp, *c.Layout));
    // "#n" names the number n, for the name and for the type.
    const std::string hash = "#" + std::to_string(c.Id);
    // Two null handles would also compare equal, but the load above throws EResNotFound for an
    // absent id, so reaching this line means the bitmap exists.
    EXPECT_EQ(FindResourceA(Module, hash.c_str(), "#2"), FindResourceA(Module, MAKEINTRESOURCE(c.Id), RT_BITMAP));
  }
}

TEST_F(ModuleTest, MissingResourcesAreNotFound)
{
  EXPECT_EQ(FindResourceA(Module, "NoSuchName", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceA(Module, "Click", RT_BITMAP), nullptr);      // a name of another type
  EXPECT_EQ(FindResourceA(Module, "StartScreen", "WAVE"), nullptr);
  EXPECT_EQ(FindResourceA(Module, MAKEINTRESOURCE(99), RT_BITMAP), nullptr);
  // Id 1 exists as a bitmap, so this fails only if the type is taken into account.
  EXPECT_EQ(FindResourceA(Module, MAKEINTRESOURCE(1), RT_RCDATA), nullptr);
  // No digits, no number, trailing text, and a value above 65535, the largest 16-bit id.
  for (const char* bad : {"#", "#abc", "#1x", "#70000"}) EXPECT_EQ(FindResourceA(Module, bad, RT_BITMAP), nullptr) << bad;
  EXPECT_EQ(FindResourceA(nullptr, "StartScreen", RT_BITMAP), nullptr);
  EXPECT_EQ(FindResourceA(Module, nullptr, nullptr), nullptr);

  TBitmap bmp;
  // Loaded first so that the last check can show that the failed loads below leave the earlier
  // picture in place.
  bmp.LoadFromResourceID(Module, 3);
  // Written out instead of EXPECT_THROW because the message text is checked too; ADD_FAILURE
  // covers a load that does not throw.
  try {
    bmp.LoadFromResourceName(Module, "NoSuchName");
    ADD_FAILURE() << "loaded";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource NoSuchName not found");
  }
  try {
    bmp.LoadFromResourceID(Module, 99);
    ADD_FAILURE() << "loaded";
  } catch (const EResNotFound& e) {
    EXPECT_EQ(e.Message(), "Resource 99 not found");
  }
  EXPECT_THROW(bmp.LoadFromResourceID(Module, 65536 + 1), EResNotFound);  // not taken as 1
  EXPECT_TRUE(HasPattern(bmp, kPal8));
}

TEST_F(ModuleTest, WaveIsTheRawFileImage)
{
  HRSRC res = FindResourceA(Module, "click", "wave");
  ASSERT_NE(res, nullptr);
  HGLOBAL handle = LoadResource(Module, res);
  const auto* data = static_cast<const unsigned char*>(LockResource(handle));
  ASSERT_NE(data, nullptr);
  const Bytes& click = TestMedia().Click;
  // Fatal because the comparison below reads click.size() bytes from data, which would overrun a
  // shorter resource.
  ASSERT_EQ(SizeofResource(Module, res), click.size());
  EXPECT_TRUE(std::equal(click.begin(), click.end(), data));
  EXPECT_EQ(LoadResource(nullptr, res), handle);  // no module: any open module that holds it
  // FALSE is the Win32 success result. The data belongs to the module, so the pointer is still
  // used after this call.
  EXPECT_EQ(FreeResource(handle), FALSE);
  // How much a data pointer may be read, for the sound player.
  EXPECT_EQ(ResourceBytesAvailable(data), click.size());
  EXPECT_EQ(ResourceBytesAvailable(data + 10), click.size() - 10);
  // The same sound bytes, but in the fixture's own buffer, so they lie in no module.
  EXPECT_EQ(ResourceBytesAvailable(click.data()), 0u);

  // A made-up handle inside or outside the module finds no data out of bounds.
  int local = 0;
  EXPECT_EQ(LoadResource(Module, reinterpret_cast<HRSRC>(&local)), nullptr);
  EXPECT_EQ(SizeofResource(Module, reinterpret_cast<HRSRC>(&local)), 0u);
}

TEST_F(ModuleTest, StringsComeIn1251)
{
  struct TCase {
    UINT Id;
    int BufferMax;
    const char* Utf8;
  };
  // Strings are stored in blocks of 16: the block is id / 16 + 1 and the slot id % 16. Id 17 is
  // block 2, slot 1; id 3 is an unused slot of block 1; id 40 would need block 3. A BufferMax of 5
  // leaves room for four characters and the terminator.
  const TCase cases[] = {
      {1, 256, "Лиса Алиса"},
      {2, 256, "ёжик в тумане"},
      {5, 256, "Ёлка ?"},  // a character 1251 lacks
      {17, 256, "Второй блок"},
      {1, 5, "Лиса"},      // cut to fit, and terminated
      {1, 1, ""},
      {3, 256, ""},        // a free slot of a block
      {40, 256, ""},       // a block that is not there
      {0xFFFFFFFF, 256, ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Id);
    SCOPED_TRACE(c.BufferMax);
    EXPECT_EQ(String(c.Id, c.BufferMax), A(c.Utf8));
  }
  char guard = 'X';
  // With size 0 there is no room even for a terminator, so the guard must stay as it was.
  EXPECT_EQ(LoadStringA(Module, 1, &guard, 0), 0);
  EXPECT_EQ(guard, 'X');
  EXPECT_EQ(LoadStringA(Module, 1, nullptr, 10), 0);
}

TEST(Modules, LoadLibraryFindsFilesLikeWindows)
{
  const TTestMedia& media = TestMedia();
  ASSERT_FALSE(media.Dll.empty());

  // A path with backslashes and letter case that differs from the file's.
  AnsiString gamePath = PathToAnsi(media.Dir / "MEDIA.DLL");
  std::replace(gamePath.begin(), gamePath.end(), '/', '\\');
  HMODULE m = LoadLibraryA(gamePath.c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FreeLibrary(m), TRUE);
  EXPECT_EQ(FreeLibrary(m), FALSE);  // a freed handle is no longer a module
  EXPECT_EQ(FindResourceA(m, "StartScreen", RT_BITMAP), nullptr);
  char buf[16];
  EXPECT_EQ(LoadStringA(m, 1, buf, sizeof buf), 0);
  EXPECT_EQ(FreeLibrary(nullptr), FALSE);

  // A bare name: the program's folder first, then the current folder. The copy in the
  // program's folder is told apart by one changed byte of its sound.
  Bytes variant = media.DllBytes;
  auto at = std::search(variant.begin(), variant.end(), media.Click.begin(), media.Click.end());
  ASSERT_NE(at, variant.end());
  // XOR with 0xFF is sure to change the byte, and a change inside the sound leaves the headers and
  // directories intact.
  at[static_cast<std::ptrdiff_t>(media.Click.size()) - 1] ^= 0xFF;
  const fs::path exeDir = MapPath(ExtractFilePath(ParamStr(0)));
  // The process id keeps test runs that share the program's folder from overwriting each other's
  // file.
  const std::string name = "taz-search-order-" + std::to_string(::getpid()) + ".dll";
  TempDir cwd("cwd");
  // The intact copy stays in the current folder under the same name, so the later load has two
  // candidates and the sound's last byte tells which one won.
  WriteFileBytes(cwd / name, media.DllBytes);
  WriteFileBytes(cwd / "Media.dll", media.DllBytes);
  WriteFileText(cwd / "notpe.dll", "MZ but nothing more");
  // A folder whose name looks like a module; loading it must fail.
  fs::create_directories(cwd / "folder.dll");
  {
    CurrentDir here(cwd.Path());
    auto lastByteOfClick = [&](HMODULE h) {
      HRSRC r = FindResourceA(h, "CLICK", "WAVE");
      if (!r) return 0;
      const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(h, r)));
      // The cast matches the int of the early return; a lambda without a declared return type
      // needs both to agree.
      return static_cast<int>(data[media.Click.size() - 1]);
    };
    m = LoadLibraryA("media.dll");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(lastByteOfClick(m), static_cast<int>(media.Click.back()));
    FreeLibrary(m);

    WriteFileBytes(exeDir / name, variant);
    m = LoadLibraryA(name.c_str());
    // Removed before the assertion, so a failed load leaves nothing in the program's folder. The
    // sound is read after this, so the module must stay usable once its file is gone.
    fs::remove(exeDir / name);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(lastByteOfClick(m), media.Click.back() ^ 0xFF);
    FreeLibrary(m);

    for (const char* bad : {"missing.dll", "notpe.dll", "folder.dll", ""}) EXPECT_EQ(LoadLibraryA(bad), nullptr) << bad;
    EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  }
}

TEST(Modules, Pe32PlusModule)
{
  const TTestMedia& media = TestMedia();
  ASSERT_FALSE(media.Dll.empty());
  // PE32+ has a longer optional header: its data directories start at 112 instead of 96, so a
  // reader that used the PE32 offset would miss the resources.
  const Bytes plus = ToPe32Plus(media.DllBytes);
  ASSERT_FALSE(plus.empty());
  TPeResources r;
  ASSERT_TRUE(r.Open(plus));
  EXPECT_TRUE(r.IsPe32Plus());

  TempDir dir("pe64");
  WriteFileBytes(dir / "Media64.dll", plus);
  HMODULE m = LoadLibraryA(PathToAnsi(dir / "Media64.dll").c_str());
  ASSERT_NE(m, nullptr);
  TBitmap bmp;
  bmp.LoadFromResourceID(m, 5);
  EXPECT_TRUE(HasPattern(bmp, kBgrx32));
  bmp.LoadFromResourceName(m, "STARTSCREEN");
  EXPECT_TRUE(HasPattern(bmp, kRgb24));
  char buf[64];
  // Fatal because buf is uninitialised and is read as a string on the next line.
  ASSERT_GT(LoadStringA(m, 17, buf, sizeof buf), 0);
  EXPECT_EQ(AnsiString(buf), A("Второй блок"));
  EXPECT_EQ(SizeofResource(m, FindResourceA(m, "Click", "WAVE")), media.Click.size());
  FreeLibrary(m);
}

TEST(BrokenModules, EveryTruncationFailsCleanly)
{
  const Bytes& full = TestMedia().DllBytes;
  ASSERT_FALSE(full.empty());
  TPeResources intact;
  ASSERT_TRUE(intact.Open(full));
  const TLayout l = LayoutOf(full);
  // The first byte after the section table. A shorter file has incomplete headers and must not
  // open at all.
  const std::size_t headersEnd = l.Table + 40 * Get16(full, l.Coff + 2);
  for (std::size_t cut = 0; cut < full.size(); ++cut) {
    // An exact-size copy, so that any read past the cut is caught by the sanitizer.
    const Bytes part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    const int found = Probe(part, intact);
    // Past the headers a cut file may open or not and may lose resources, so the result is left
    // open; Probe still requires that whatever is found matches the intact data.
    if (cut < headersEnd) {
      EXPECT_EQ(found, -1) << "cut at " << cut;
    }
  }
  // Shows that the probes do match on the whole module, without which the loop above would prove
  // little.
  EXPECT_EQ(Probe(full, intact), static_cast<int>(kAll));

  TempDir dir("cut");
  WriteFileBytes(dir / "cut.dll", Bytes(full.begin(), full.begin() + 300));
  EXPECT_EQ(LoadLibraryA(PathToAnsi(dir / "cut.dll").c_str()), nullptr);
}

TEST(BrokenModules, CorruptFieldsFailCleanly)
{
  const Bytes& full = TestMedia().DllBytes;
  ASSERT_FALSE(full.empty());
  TPeResources intact;
  ASSERT_TRUE(intact.Open(full));
  const TLayout l = LayoutOf(full);
  // An offset of 0 means the walk did not find WAVE, and the patches below would then hit the DOS
  // header instead.
  ASSERT_NE(l.WaveTypeEntry, 0u);
  ASSERT_EQ(Get32(full, l.ClickData + 4), TestMedia().Click.size());  // the walk above found it
  constexpr int kFails = -1;

  struct TCase {
    const char* Label;
    std::function<void(Bytes&)> Patch;
    // The expected result of Probe: kFails if the image must not open, otherwise the mask of
    // probes still answered.
    int Found;
  };
  // Damage to the headers or the root directory refuses the whole file; damage below WAVE costs
  // that resource alone. Overstated counts and raw sizes marked kAll are tolerated. The wrap cases
  // target 32-bit sums: RVA 0x3000 plus size 0xFFFFFFFF gives 0x2FFF, an end before the start. A
  // child of 0x80000000 is a subdirectory at offset 0, the root itself, which makes a loop.
  const TCase cases[] = {
      {"PE header offset past the end", [&](Bytes& b) { Set32(b, 0x3C, 0xFFFFFFF0); }, kFails},
      {"PE header in the last bytes", [&](Bytes& b) { Set32(b, 0x3C, b.size() - 2); }, kFails},
      {"no PE signature", [&](Bytes& b) { b[l.Pe] = 'X'; }, kFails},
      {"no DOS signature", [&](Bytes& b) { b[1] = 'X'; }, kFails},
      {"unknown optional header", [&](Bytes& b) { Set16(b, l.Opt, 0x107); }, kFails},
      {"optional header past the end", [&](Bytes& b) { Set16(b, l.Coff + 16, 0xFFFF); }, kFails},
      {"optional header too short for its directories", [&](Bytes& b) { Set16(b, l.Coff + 16, 90); }, kFails},
      {"section table past the end", [&](Bytes& b) { Set16(b, l.Coff + 2, 0xFFFF); }, kFails},
      {"no resource directory slot", [&](Bytes& b) { Set32(b, l.Opt + 92, 2); }, 0},
      {"directory count 0xFFFFFFFF", [&](Bytes& b) { Set32(b, l.Opt + 92, 0xFFFFFFFF); }, kAll},
      {"resource RVA past the image", [&](Bytes& b) { Set32(b, l.ResDirEntry, 0xFFFFF000); }, kFails},
      {"resource size past the end", [&](Bytes& b) { Set32(b, l.ResDirEntry + 4, 0x7FFFFFFF); }, kFails},
      {"resource RVA + size wraps", [&](Bytes& b) { Set32(b, l.ResDirEntry + 4, 0xFFFFFFFF); }, kFails},
      {"resource section data past the end", [&](Bytes& b) { Set32(b, l.RsrcSection + 20, 0xFFFFFE00); }, kFails},
      {"resource section longer than the file", [&](Bytes& b) { Set32(b, l.RsrcSection + 16, 0xFFFFFFFF); }, kAll},
      {"resource section address wraps", [&](Bytes& b) { Set32(b, l.RsrcSection + 12, 0xFFFFFFFF); }, kFails},
      {"root entry counts 0xFFFF", [&](Bytes& b) { Set16(b, l.Root + 12, 0xFFFF); Set16(b, l.Root + 14, 0xFFFF); }, kFails},
      {"data past the end", [&](Bytes& b) { Set32(b, l.ClickData, 0xFFFFFFF0); }, kAllButWave},
      {"data size wraps", [&](Bytes& b) { Set32(b, l.ClickData + 4, 0xFFFFFFFF); }, kAllButWave},
      {"data one byte longer than its section",
       [&](Bytes& b) {
         const unsigned long va = Get32(b, l.RsrcSection + 12), raw = Get32(b, l.RsrcSection + 16);
         // Bytes left in the section from the start of the sound, plus one. With raw 0x400 and the
         // sound 0x100 into it, 0x300 are left and 0x301 is stored, the smallest size that no
         // longer fits.
         Set32(b, l.ClickData + 4, raw - (Get32(b, l.ClickData) - va) + 1);
       },
       kAllButWave},
      {"type directory pointing back at the root", [&](Bytes& b) { Set32(b, l.WaveTypeEntry + 4, 0x80000000); }, kAllButWave},
      {"name directory pointing at itself",
       [&](Bytes& b) { Set32(b, l.ClickEntry + 4, 0x80000000 | (l.WaveNames - l.Root)); }, kAllButWave},
      {"language directory pointing back at the root", [&](Bytes& b) { Set32(b, l.ClickEntry + 4, 0x80000000); }, kAllButWave},
      {"name text past the end", [&](Bytes& b) { Set32(b, l.ClickEntry, 0xFFFFFFF0); }, kAllButWave},
      {"name length 0xFFFF", [&](Bytes& b) { Set16(b, l.Root + (Get32(b, l.ClickEntry) & 0x7FFFFFFF), 0xFFFF); }, kAllButWave},
      {"name directory entry counts 0xFFFF",
       [&](Bytes& b) { Set16(b, l.WaveNames + 12, 0xFFFF); Set16(b, l.WaveNames + 14, 0xFFFF); }, kAllButWave},
      {"language entry naming a directory",
       [&](Bytes& b) { Set32(b, l.ClickLanguages + 20, Get32(b, l.ClickLanguages + 20) | 0x80000000); }, kAllButWave},
      {"data entry past the directory", [&](Bytes& b) { Set32(b, l.ClickLanguages + 20, 0x7FFFFFF0); }, kAllButWave},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Label);
    // A fresh copy for each case, so patches do not add up.
    Bytes b = full;
    c.Patch(b);
    EXPECT_EQ(Probe(b, intact), c.Found);
  }

  // Through the API: a broken header fails the load; a loop only loses its own resource.
  TempDir dir("broken");
  Bytes header = full;
  Set32(header, 0x3C, 0xFFFFFFF0);
  WriteFileBytes(dir / "header.dll", header);
  EXPECT_EQ(LoadLibraryA(PathToAnsi(dir / "header.dll").c_str()), nullptr);
  Bytes loop = full;
  Set32(loop, l.WaveTypeEntry + 4, 0x80000000);
  WriteFileBytes(dir / "loop.dll", loop);
  HMODULE m = LoadLibraryA(PathToAnsi(dir / "loop.dll").c_str());
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(FindResourceA(m, "CLICK", "WAVE"), nullptr);
  EXPECT_NE(FindResourceA(m, "StartScreen", RT_BITMAP), nullptr);
  FreeLibrary(m);
}

TEST(BrokenModules, NoSingleByteCanMakeTheReaderOverrun)
{
  // Every byte of the module set to a few telling values in turn; whatever is still found
  // is read to its end, and bitmaps go through the DIB decoder, under the sanitizer's eye.
  const Bytes& full = TestMedia().DllBytes;
  ASSERT_FALSE(full.empty());
  // Adding up the bytes makes the reads count for something, and the check at the end shows that
  // some data was really read.
  unsigned long sum = 0;
  for (std::size_t at = 0; at < full.size(); ++at) {
    // Zero, the largest byte and the two values around the top bit. In the high byte of a
    // directory offset, 0x80 also sets the subdirectory flag.
    for (unsigned char value : {0x00, 0x7F, 0x80, 0xFF}) {
      if (full[at] == value) continue;
      Bytes b = full;
      b[at] = value;
      TPeResources r;
      // Refusing the damaged image is a valid outcome. The copy is moved in because it is not used
      // again.
      if (!r.Open(std::move(b))) continue;
      for (const TProbe& p : kProbes) {
        const Bytes data = DataOf(r, p);
        for (unsigned char c : data) sum += c;
        // Bitmaps alone go to the decoder. EInvalidGraphic is the one exception accepted there;
        // another type would escape and fail the test.
        if (p.Type.IsId && p.Type.Id == 2 && !data.empty()) {
          TBitmap bmp;
          try {
            bmp.LoadFromDIB(data.data(), data.size());
          } catch (const EInvalidGraphic&) {
          }
        }
      }
    }
  }
  EXPECT_GT(sum, 0u);
}

TEST(BrokenModules, StringBlockWithAnOverlongString)
{
  // "Лиса Алиса" is stored as 10 UTF-16 units after its count; a count of 0xFFFF runs past
  // the block, and the strings behind it can no longer be reached either.
  Bytes b = TestMedia().DllBytes;
  ASSERT_FALSE(b.empty());
  // The count 10, then the first two letters, U+041B and U+0438, low byte first. Including letters
  // keeps the search from stopping at some other 10.
  const unsigned char stored[] = {10, 0, 0x1B, 0x04, 0x38, 0x04};
  auto at = std::search(b.begin(), b.end(), std::begin(stored), std::end(stored));
  ASSERT_NE(at, b.end());
  at[0] = 0xFF;
  at[1] = 0xFF;
  TempDir dir("strings");
  WriteFileBytes(dir / "Media.dll", b);
  HMODULE m = LoadLibraryA(PathToAnsi(dir / "Media.dll").c_str());
  ASSERT_NE(m, nullptr);
  char buf[64];
  // Filled so that a zero in buf[0] proves that LoadStringA wrote the terminator even though it
  // found no string.
  std::memset(buf, 'X', sizeof buf);
  EXPECT_EQ(LoadStringA(m, 1, buf, sizeof buf), 0);
  EXPECT_EQ(buf[0], '\0');
  EXPECT_EQ(LoadStringA(m, 2, buf, sizeof buf), 0);
  EXPECT_EQ(LoadStringA(m, 17, buf, sizeof buf), 11);  // another block is untouched
  FreeLibrary(m);
}

TEST(BrokenModules, ManyEntriesSharingOneLongNameStayCheap)
{
  // A root directory of 2000 named entries that all point at one name of 8000 units: each
  // lookup by name must not convert that name 2000 times (it once took seconds per lookup).
  constexpr unsigned kEntries = 2000, kUnits = 8000;
  Bytes rsrc;
  // The first 12 bytes of a directory header; the two entry counts follow at +12 and +14.
  for (int i = 0; i < 12; ++i) PutU8(rsrc, 0);
  PutU16(rsrc, kEntries);
  PutU16(rsrc, 0);
  // The entries end at 16 + 16000 = 16016, where the name starts; its length word and 16000 bytes
  // of text put the subdirectory at 32018.
  const unsigned long nameAt = 16 + 8 * kEntries, subAt = nameAt + 2 + 2 * kUnits;
  for (unsigned i = 0; i < kEntries; ++i) {
    // The top bit marks a text name in the first field and a subdirectory in the second.
    PutU32(rsrc, 0x80000000 | nameAt);
    PutU32(rsrc, 0x80000000 | subAt);
  }
  PutU16(rsrc, kUnits);
  for (unsigned i = 0; i < kUnits; ++i) PutU16(rsrc, i % 2 ? 0x4E00 : 'W');  // not 1251 text
  for (int i = 0; i < 16; ++i) PutU8(rsrc, 0);  // an empty subdirectory

  // Headers are padded to 0x200 so that the resource bytes appended later land at the file
  // position given in the section header.
  Bytes pe(0x200, 0);
  pe[0] = 'M', pe[1] = 'Z';
  Set32(pe, 0x3C, 0x40);
  pe[0x40] = 'P', pe[0x41] = 'E';
  Set16(pe, 0x44, 0x14C);
  Set16(pe, 0x46, 1);       // one section
  // 0xE0 is 224: the 96 fixed bytes of a PE32 optional header plus 16 directories of 8 bytes.
  Set16(pe, 0x54, 0xE0);    // optional header size
  const std::size_t opt = 0x58;
  Set16(pe, opt, 0x10B);
  Set32(pe, opt + 92, 16);  // data directories
  // Directory index 2, resources. Its RVA equals the section's address, so the root directory is
  // the section's first byte.
  Set32(pe, opt + 96 + 16, 0x1000);
  Set32(pe, opt + 96 + 20, static_cast<unsigned long>(rsrc.size()));
  const std::size_t sec = opt + 0xE0;
  std::memcpy(pe.data() + sec, ".rsrc", 5);
  Set32(pe, sec + 8, static_cast<unsigned long>(rsrc.size()));
  Set32(pe, sec + 12, 0x1000);
  Set32(pe, sec + 16, static_cast<unsigned long>(rsrc.size()));
  Set32(pe, sec + 20, 0x200);
  // The size must still be 0x200 here, or the raw data position written above would be wrong.
  pe.insert(pe.end(), rsrc.begin(), rsrc.end());

  TPeResources r;
  ASSERT_TRUE(r.Open(pe));
  // Started after Open, so the lookups alone are timed, on a clock that system time changes do not
  // affect.
  const auto start = std::chrono::steady_clock::now();
  // The shared name begins with 'W' like "WAVE", so comparing first letters is not enough to
  // reject it.
  for (const char* type : {"WAVE", "CLICK", "Wave", "TEXTURE", "ListPanel"})
    EXPECT_EQ(r.Find(TPeResources::TKey::FromName(type), TPeResources::TKey::FromName("CLICK")), TPeResources::npos);
  // Converting the name for each entry would mean 5 x 2000 x 8000 = 80 million units over the five
  // lookups.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}
