// The registry over its store file: values, names, keys, read errors, the file format, and
// saving that survives a crash and a second program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "Classes.h"
#include "Registry.h"
#include "RegistryStore.h"
#include "TestUtil.h"

namespace fs = std::filesystem;

namespace {

// Game text from UTF-8 source text.
AnsiString A(const char* utf8) { return Utf8ToAnsi(utf8); }

const AnsiString kUsers = "\\Software\\Brenvoll\\Tazmerin\\Users info\\";

std::string Repeat(const std::string& s, int n)
{
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The message of the ERegistryException that f raises, in UTF-8.
std::string RegError(const std::function<void()>& f)
{
  try {
    f();
  } catch (const ERegistryException& e) {
    return AnsiToUtf8(e.Message());
  }
  return "(no error)";
}

std::vector<std::string> Names(const std::function<void(TStrings*)>& get)
{
  TStringList list;
  get(&list);
  std::vector<std::string> out;
  for (int i = 0; i < list.Count(); ++i) out.push_back(AnsiToUtf8(list[i]));
  return out;
}

// A player record of fourteen values, all derived from one generation number, written the
// way the game saves a player: open, write each value, close.
void SavePlayer(const AnsiString& name, int gen, int pauseMicros = 0)
{
  TRegistry reg;
  if (!reg.OpenKey(kUsers + name + "\\", true)) return;
  reg.WriteString("Name", name);
  reg.WriteInteger("Scores", gen);
  reg.WriteInteger("Level", gen + 1);
  reg.WriteInteger("Label Index", gen + 2);
  if (pauseMicros) usleep(pauseMicros);
  const char* counters[] = {"LD", "MD", "HD", "LU", "MU", "HU"};
  for (int i = 0; i < 6; ++i) reg.WriteInteger(counters[i], gen + 3 + i);
  int n = gen % 171, m = gen % 16;
  std::string used(static_cast<size_t>(n) * 2, '\0'), level(static_cast<size_t>(m) * 6, '\0');
  for (size_t i = 0; i < used.size(); ++i) used[i] = static_cast<char>(gen + i);
  for (size_t i = 0; i < level.size(); ++i) level[i] = static_cast<char>(gen * 3 + i);
  reg.WriteInteger("Used Problems count", n);
  reg.WriteBinaryData("Used Problems Info", used.data(), n * 2);
  reg.WriteInteger("Problems on Level count", m);
  reg.WriteBinaryData("Problems on Level Info", level.data(), m * 6);
  reg.CloseKey();
}

// The stored player is whole: all fourteen values, of one generation.
::testing::AssertionResult PlayerIsWhole(const AnsiString& name)
{
  TRegistry reg;
  if (!reg.OpenKeyReadOnly(kUsers + name)) return ::testing::AssertionFailure() << "no key";
  try {
    TStringList values;
    reg.GetValueNames(&values);
    if (values.Count() != 14)
      return ::testing::AssertionFailure() << name << " has " << values.Count() << " values";
    int gen = reg.ReadInteger("Scores");
    const char* ints[] = {"Level", "Label Index", "LD", "MD", "HD", "LU", "MU", "HU"};
    for (int i = 0; i < 8; ++i)
      if (reg.ReadInteger(ints[i]) != gen + 1 + i)
        return ::testing::AssertionFailure() << name << ": " << ints[i] << " of another save";
    int n = reg.ReadInteger("Used Problems count"), m = reg.ReadInteger("Problems on Level count");
    std::string used(340, '\0'), level(90, '\0');
    if (reg.ReadString("Name") != name || n != gen % 171 || m != gen % 16 ||
        reg.ReadBinaryData("Used Problems Info", used.data(), 340) != n * 2 ||
        reg.ReadBinaryData("Problems on Level Info", level.data(), 90) != m * 6)
      return ::testing::AssertionFailure() << name << ": counts or data of another save";
    for (int i = 0; i < n * 2; ++i)
      if (used[i] != static_cast<char>(gen + i))
        return ::testing::AssertionFailure() << name << ": Used Problems Info differs";
    for (int i = 0; i < m * 6; ++i)
      if (level[i] != static_cast<char>(gen * 3 + i))
        return ::testing::AssertionFailure() << name << ": Problems on Level Info differs";
  } catch (const Exception& e) {
    return ::testing::AssertionFailure() << name << ": " << AnsiToUtf8(e.Message());
  }
  return ::testing::AssertionSuccess();
}

class RegistryTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    FOld = old ? old : "";
    setenv("XDG_CONFIG_HOME", FConfig.Str().c_str(), 1);
  }
  void TearDown() override { setenv("XDG_CONFIG_HOME", FOld.c_str(), 1); }

  fs::path Folder() const { return FConfig / "tazmerin"; }
  fs::path Store() const { return Folder() / "registry.reg"; }
  std::vector<fs::path> BadCopies() const
  {
    std::vector<fs::path> out;
    if (fs::exists(Folder()))
      for (const auto& e : fs::directory_iterator(Folder()))
        if (e.path().filename().string().starts_with("registry.reg.bad-")) out.push_back(e.path());
    return out;
  }
  // The store file parses as it is (without the registry's own repair).
  ::testing::AssertionResult StoreParses() const
  {
    RegStore::TStore store;
    std::string why;
    if (store.Parse(ReadFileText(Store()), why)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << why;
  }

  TempDir FConfig{"registry"};
  std::string FOld;
};

TEST_F(RegistryTest, StoreFileFollowsTheEnvironment)
{
  const char* home = std::getenv("HOME");
  std::string oldHome = home ? home : "";
  setenv("HOME", FConfig.Str().c_str(), 1);
  for (const char* xdg : {"", "relative/dir"}) {  // both mean ~/.config
    setenv("XDG_CONFIG_HOME", xdg, 1);
    EXPECT_EQ(RegStore::StoreFile(), FConfig / ".config" / "tazmerin" / "registry.reg") << xdg;
  }
  setenv("HOME", oldHome.c_str(), 1);
  setenv("XDG_CONFIG_HOME", FConfig.Str().c_str(), 1);
  EXPECT_EQ(RegStore::StoreFile(), Store());
  SavePlayer("Anna", 1);
  EXPECT_TRUE(fs::exists(Store()));
}

TEST_F(RegistryTest, ValuesOfAllTypesSurviveTheFile)
{
  struct Text {
    const char* name;
    const char* value;
  };
  const Text texts[] = {
      {"Name", "Алёна Ёжикова"}, {"Пусто", ""}, {"Quotes \"и\" \\", "C:\\Игры\\ \"x\""},
      {"Lines", "one\r\ntwo\ttab"},  // control characters cannot stand in a quoted line
  };
  const Integer ints[] = {0, 30, -5, INT_MIN, INT_MAX};
  std::string longBin;
  for (int i = 0; i < 340; ++i) longBin += static_cast<char>(i * 7);
  const std::string bins[] = {"", std::string("\x0a\x00\xff\x80", 4), longBin};

  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kUsers + A("Игрок") + "\\", true));
    for (const Text& t : texts) reg.WriteString(A(t.name), A(t.value));
    for (Integer v : ints) reg.WriteInteger("Int " + IntToStr(v), v);
    for (size_t i = 0; i < 3; ++i)
      reg.WriteBinaryData("Bin " + IntToStr(i), bins[i].data(), static_cast<Integer>(bins[i].size()));
  }  // the destructor saves
  EXPECT_TRUE(StoreParses());
  std::string file = ReadFileText(Store());
  EXPECT_NE(file.find("\"Int -5\"=dword:fffffffb\n"), std::string::npos);
  EXPECT_NE(file.find("\"Int -2147483648\"=dword:80000000\n"), std::string::npos);

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kUsers + A("Игрок")));
  for (const Text& t : texts) {
    SCOPED_TRACE(t.name);
    EXPECT_EQ(reg.GetDataType(A(t.name)), rdString);
    EXPECT_EQ(reg.ReadString(A(t.name)), A(t.value));
    EXPECT_EQ(reg.GetDataSize(A(t.name)), static_cast<Integer>(A(t.value).size() + 1));
  }
  for (Integer v : ints) {
    EXPECT_EQ(reg.GetDataType("Int " + IntToStr(v)), rdInteger);
    EXPECT_EQ(reg.ReadInteger("Int " + IntToStr(v)), v);
    EXPECT_EQ(reg.GetDataSize("Int " + IntToStr(v)), 4);
  }
  for (size_t i = 0; i < 3; ++i) {
    std::string buf(400, '?');
    AnsiString name = "Bin " + IntToStr(i);
    EXPECT_EQ(reg.GetDataType(name), rdBinary);
    EXPECT_EQ(reg.GetDataSize(name), static_cast<Integer>(bins[i].size()));
    ASSERT_EQ(reg.ReadBinaryData(name, buf.data(), 400), static_cast<Integer>(bins[i].size()));
    EXPECT_EQ(buf.substr(0, bins[i].size()), bins[i]);
  }
}

TEST_F(RegistryTest, ExactFileText)
{
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(kUsers + A("Аня") + "\\", true));
  reg.WriteString("Name", A("Аня \"А\" C:\\"));
  reg.WriteInteger("Scores", -5);
  reg.WriteInteger("Level", 30);
  reg.WriteBinaryData("Info", "\x0a\x00\x0b\x00", 4);
  reg.WriteBinaryData("Empty", nullptr, 0);
  reg.WriteInteger("Level", 2);  // replaces, keeping its place
  reg.CloseKey();
  EXPECT_EQ(ReadFileText(Store()),
            "Windows Registry Editor Version 5.00\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brenvoll]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brenvoll\\Tazmerin]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brenvoll\\Tazmerin\\Users info]\n"
            "\n"
            "[HKEY_CURRENT_USER\\Software\\Brenvoll\\Tazmerin\\Users info\\Аня]\n"
            "\"Name\"=\"Аня \\\"А\\\" C:\\\\\"\n"
            "\"Scores\"=dword:fffffffb\n"
            "\"Level\"=dword:00000002\n"
            "\"Info\"=hex:0a,00,0b,00\n"
            "\"Empty\"=hex:\n"
            "\n");
}

TEST_F(RegistryTest, ReadsWhatAnExportHolds)
{
  // As another tool may write it: a byte-order mark, CR LF, comments, upper-case digits,
  // blanks around "=", continued byte lists, a default value, typed hex values, a key without
  // its parents, and no blank line at the end.
  WriteFileText(Store(),
                "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n\r\n"
                "; players\r\n"
                "[HKEY_CURRENT_USER\\Software\\Brenvoll\\Tazmerin\\Users info\\Вера]\r\n"
                "@=\"по умолчанию\"\r\n"
                "\"Name\" = \"Вера\"\r\n"
                "\"Scores\"=dword:0000001E\r\n"
                "\"Used Problems Info\"=hex:0A,00,0b,\\\r\n"
                "  00,0c,00\r\n"
                "\"Path\"=hex(2):25,00,41,00,25,00,00,00\r\n"
                "\"Sz\"=hex(1):41,00,0a,00,42,00,00,00\r\n"
                "\"Q\"=hex(b):01,02,03,04,05,06,07,08\r\n");
  TRegistry reg;
  EXPECT_TRUE(reg.KeyExists("\\Software\\Brenvoll"));
  ASSERT_TRUE(reg.OpenKeyReadOnly(kUsers + A("Вера")));
  EXPECT_EQ(reg.ReadString(""), A("по умолчанию"));
  EXPECT_EQ(reg.ReadString("Name"), A("Вера"));
  EXPECT_EQ(reg.ReadInteger("Scores"), 30);
  char buf[8] = {};
  ASSERT_EQ(reg.ReadBinaryData("Used Problems Info", buf, 8), 6);
  EXPECT_EQ(std::string(buf, 6), std::string("\x0a\x00\x0b\x00\x0c\x00", 6));
  EXPECT_EQ(reg.GetDataType("Path"), rdExpandString);
  EXPECT_EQ(reg.ReadString("Path"), "%A%");
  EXPECT_EQ(reg.ReadString("Sz"), "A\nB");
  EXPECT_EQ(reg.GetDataType("Q"), rdUnknown);
  EXPECT_EQ(reg.GetDataSize("Q"), 8);

  // A save keeps what it does not know and lists the parents.
  ASSERT_TRUE(reg.OpenKey(kUsers + A("Вера"), false));
  reg.WriteInteger("Scores", 31);
  reg.CloseKey();
  std::string file = ReadFileText(Store());
  EXPECT_NE(file.find("[HKEY_CURRENT_USER\\Software\\Brenvoll]\n"), std::string::npos);
  EXPECT_NE(file.find("\"Q\"=hex(b):01,02,03,04,05,06,07,08\n"), std::string::npos);
  EXPECT_NE(file.find("\"Path\"=hex(2):25,00,41,00,25,00,00,00\n"), std::string::npos);
  EXPECT_NE(file.find("@=\"по умолчанию\"\n"), std::string::npos);
}

TEST_F(RegistryTest, KeyAndValueNamesIgnoreCase)
{
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey(A("\\Software\\Тест\\Игрок Ёлкин\\"), true));
  reg.WriteInteger(A("Счёт"), 1);
  reg.WriteInteger("Level", 2);
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKey(A("\\SOFTWARE\\тЕСТ\\игрок ёлкин"), false));
  EXPECT_EQ(reg.ReadInteger(A("СЧЁТ")), 1);
  EXPECT_FALSE(reg.ValueExists(A("СЧЕТ")));  // Е and Ё are different letters
  reg.WriteInteger(A("сЧЁт"), 5);
  reg.WriteInteger("LEVEL", 6);
  reg.CloseKey();

  ASSERT_TRUE(reg.OpenKeyReadOnly(A("\\software\\ТЕСТ")));
  EXPECT_EQ(Names([&](TStrings* s) { reg.GetKeyNames(s); }),
            std::vector<std::string>{"Игрок Ёлкин"});
  ASSERT_TRUE(reg.OpenKeyReadOnly(A("Игрок ЁЛКИН")));  // relative to the open key
  EXPECT_EQ(Names([&](TStrings* s) { reg.GetValueNames(s); }),
            (std::vector<std::string>{"Счёт", "Level"}));
  EXPECT_EQ(reg.ReadInteger(A("счёт")), 5);
  EXPECT_EQ(reg.ReadInteger("level"), 6);
}

TEST_F(RegistryTest, KeyPaths)
{
  TRegistry reg;
  EXPECT_FALSE(reg.OpenKey("\\Software\\X", false));
  ASSERT_TRUE(reg.OpenKey("\\Software\\X\\", true));
  EXPECT_EQ(reg.CurrentPath(), "Software\\X");
  ASSERT_TRUE(reg.OpenKey("Sub\\", true));  // relative to the open key
  EXPECT_EQ(reg.CurrentPath(), "Software\\X\\Sub");
  EXPECT_TRUE(reg.KeyExists("\\Software\\X\\Sub"));
  EXPECT_FALSE(reg.KeyExists("Sub"));  // there is no Software\X\Sub\Sub
  ASSERT_TRUE(reg.OpenKey("\\Software", false));
  EXPECT_TRUE(reg.KeyExists("X\\Sub"));
  reg.CloseKey();
  EXPECT_EQ(reg.CurrentPath(), "");
  EXPECT_TRUE(reg.KeyExists("Software\\X"));  // with no key open, from the root
  EXPECT_EQ(Names([&](TStrings* s) { reg.GetKeyNames(s); }), std::vector<std::string>{"Software"});
  EXPECT_FALSE(reg.OpenKey("\\Software\\\\X", true));  // an empty key name
  EXPECT_FALSE(reg.OpenKey("\\Software\\a\nb", true));  // cannot stand in the store file

  reg.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_FALSE(reg.OpenKey("\\Software", true));
  EXPECT_FALSE(reg.KeyExists("\\Software"));
  EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software"));
}

TEST_F(RegistryTest, SubkeysInCreationOrder)
{
  for (const char* name : {"Вера", "anna", "Борис", "Яна"}) SavePlayer(A(name), 1);
  SavePlayer("ANNA", 2);  // saving again keeps the place
  TRegistry reg;
  EXPECT_TRUE(reg.DeleteKey(kUsers + A("Вера")));
  SavePlayer(A("Вера"), 3);  // made again: last
  ASSERT_TRUE(reg.OpenKeyReadOnly(kUsers));
  EXPECT_TRUE(reg.HasSubKeys());
  EXPECT_EQ(Names([&](TStrings* s) { reg.GetKeyNames(s); }),
            (std::vector<std::string>{"anna", "Борис", "Яна", "Вера"}));
}

TEST_F(RegistryTest, DeleteKeyTakesItsSubkeys)
{
  TRegistry reg;
  EXPECT_FALSE(reg.DeleteKey("\\Software\\A"));
  EXPECT_FALSE(fs::exists(Folder()));  // deleting nothing writes nothing
  for (const char* key : {"\\Software\\A\\B\\C", "\\Software\\A\\B\\D", "\\Software\\A\\E"}) {
    ASSERT_TRUE(reg.OpenKey(key, true));
    reg.WriteString("v", key);
  }
  reg.CloseKey();
  EXPECT_TRUE(reg.DeleteKey("\\software\\a\\b\\"));
  const std::pair<const char*, bool> expected[] = {{"\\Software\\A", true},
                                                   {"\\Software\\A\\B", false},
                                                   {"\\Software\\A\\B\\C", false},
                                                   {"\\Software\\A\\E", true}};
  for (auto [key, exists] : expected) EXPECT_EQ(reg.KeyExists(key), exists) << key;
  EXPECT_FALSE(reg.DeleteKey("\\Software\\A\\B"));
  EXPECT_FALSE(reg.DeleteKey("\\"));  // not the root

  // With a key open for writing, relative and saved at its close.
  ASSERT_TRUE(reg.OpenKey("\\Software\\A", false));
  EXPECT_TRUE(reg.DeleteKey("E"));
  EXPECT_FALSE(reg.KeyExists("E"));
  EXPECT_TRUE(TRegistry().KeyExists("\\Software\\A\\E"));
  reg.CloseKey();
  EXPECT_FALSE(TRegistry().KeyExists("\\Software\\A\\E"));
  EXPECT_EQ(ReadFileText(Store()).find("\\A\\"), std::string::npos);
}

TEST_F(RegistryTest, ReadErrors)
{
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKey("\\Software\\R", true));
  reg.WriteString("S", A("абв"));
  reg.WriteInteger("I", 7);
  reg.WriteBinaryData("B", "\x01\x02\x03", 3);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\R"));

  EXPECT_EQ(reg.ReadString("Missing"), "");
  EXPECT_EQ(reg.GetDataSize("Missing"), -1);
  EXPECT_EQ(reg.GetDataType("Missing"), rdUnknown);
  EXPECT_EQ(reg.GetDataSize("S"), 4);
  char buf[3] = {'x', 'x', 'x'};
  EXPECT_EQ(reg.ReadBinaryData("Missing", buf, 3), 0);
  EXPECT_EQ(std::string(buf, 3), "xxx");
  EXPECT_EQ(reg.ReadBinaryData("B", buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "\x01\x02\x03");

  struct Case {
    const char* what;
    std::function<void()> read;
    const char* message;
  };
  const Case cases[] = {
      {"integer missing", [&] { reg.ReadInteger("Missing"); }, "Failed to get data for 'Missing'"},
      {"integer of text", [&] { reg.ReadInteger("S"); }, "Invalid data type for 'S'"},
      {"integer of bytes", [&] { reg.ReadInteger("B"); }, "Invalid data type for 'B'"},
      {"text of integer", [&] { reg.ReadString("I"); }, "Invalid data type for 'I'"},
      {"text of bytes", [&] { reg.ReadString("B"); }, "Invalid data type for 'B'"},
      {"bytes too long", [&] { reg.ReadBinaryData("B", buf, 2); }, "Invalid data type for 'B'"},
      {"bytes of text", [&] { reg.ReadBinaryData("S", buf, 3); }, "Invalid data type for 'S'"},
      {"bytes of integer", [&] { reg.ReadBinaryData("I", buf, 3); }, "Invalid data type for 'I'"},
      {"write read-only", [&] { reg.WriteInteger("I", 1); }, "Failed to set data for 'I'"},
      {"write no key", [&] { TRegistry().WriteString("S", "x"); }, "Failed to set data for 'S'"},
  };
  for (const Case& c : cases) EXPECT_EQ(RegError(c.read), c.message) << c.what;
  EXPECT_FALSE(reg.DeleteValue("I"));
  reg.CloseKey();
  EXPECT_EQ(TRegistry().KeyExists("\\Software\\R"), true);
  EXPECT_NE(ReadFileText(Store()).find("\"I\"=dword:00000007"), std::string::npos);
}

TEST_F(RegistryTest, ChangesReachTheStoreAtClose)
{
  TRegistry writer, other;
  ASSERT_TRUE(writer.OpenKey("\\Software\\P1", true));
  writer.WriteInteger("A", 1);
  EXPECT_EQ(writer.ReadInteger("A"), 1);  // its own change, before the save
  EXPECT_FALSE(other.KeyExists("\\Software\\P1"));

  // Another object saves meanwhile; the first one's save keeps it.
  ASSERT_TRUE(other.OpenKey("\\Software\\P2", true));
  other.WriteInteger("B", 2);
  other.CloseKey();
  EXPECT_FALSE(writer.KeyExists("\\Software\\P2"));  // the open key sees the store as opened
  ASSERT_TRUE(writer.DeleteValue("A"));
  writer.WriteInteger("C", 3);
  writer.CloseKey();

  ASSERT_TRUE(other.OpenKeyReadOnly("\\Software\\P1"));
  EXPECT_FALSE(other.ValueExists("A"));
  EXPECT_EQ(other.ReadInteger("C"), 3);
  ASSERT_TRUE(other.OpenKeyReadOnly("\\Software\\P2"));
  EXPECT_EQ(other.ReadInteger("B"), 2);
}

TEST_F(RegistryTest, EveryOpenSeesTheFileAsItIsNow)
{
  // Opens reuse what the last read parsed while the file holds the same text; a change of a
  // single character, the size and place kept, must still be seen, by reads and by saves.
  const std::string head = "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\P]\n";
  WriteFileText(Store(), head + "\"N\"=dword:00000001\n");
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\P"));
  EXPECT_EQ(reg.ReadInteger("N"), 1);
  WriteFileText(Store(), head + "\"N\"=dword:00000002\n");
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\P"));
  EXPECT_EQ(reg.ReadInteger("N"), 2);
  ASSERT_TRUE(reg.OpenKey("\\Software\\Q", true));
  WriteFileText(Store(), head + "\"N\"=dword:00000003\n");
  reg.WriteInteger("M", 4);
  reg.CloseKey();
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\P"));
  EXPECT_EQ(reg.ReadInteger("N"), 3);
  ASSERT_TRUE(reg.OpenKeyReadOnly("\\Software\\Q"));
  EXPECT_EQ(reg.ReadInteger("M"), 4);
}

TEST_F(RegistryTest, FailedSaveRaisesAndOverwritesNothing)
{
  SavePlayer("Kept", 4);
  std::string before = ReadFileText(Store());
  // The store file cannot be read: a save must not replace it.
  fs::rename(Store(), FConfig / "saved");
  fs::create_directory(Store());
  testing::internal::CaptureStderr();
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kUsers + "New", true));
    reg.WriteInteger("Scores", 1);
    EXPECT_EQ(RegError([&] { reg.CloseKey(); }),
              "Failed to set data for 'Software\\Brenvoll\\Tazmerin\\Users info\\New'");
    ASSERT_TRUE(reg.OpenKey(kUsers + "New", true));
    reg.WriteInteger("Scores", 1);
  }  // the destructor's failed save reports and does not raise
  EXPECT_NE(testing::internal::GetCapturedStderr().find("not saved"), std::string::npos);
  fs::remove(Store());
  fs::rename(FConfig / "saved", Store());
  EXPECT_EQ(ReadFileText(Store()), before);
  EXPECT_TRUE(BadCopies().empty());

  // No folder can be made for the store.
  fs::remove_all(Folder());
  WriteFileText(Folder(), "a file where the folder goes");
  TRegistry reg;
  testing::internal::CaptureStderr();
  EXPECT_EQ(RegError([&] { reg.CreateKey("\\Software\\X"); }), "Failed to create key \\Software\\X");
  ASSERT_TRUE(reg.OpenKey("\\Software\\X", true));
  EXPECT_NE(RegError([&] { reg.CloseKey(); }), "(no error)");
  testing::internal::GetCapturedStderr();
}

TEST_F(RegistryTest, UnparsableStoreIsKeptAside)
{
  const std::string bad[] = {
      "garbage",
      "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\S\xff]\n",
      std::string("W\0i\0n\0d\0o\0w\0s\0\n\0", 16),  // UTF-16
  };
  for (size_t i = 0; i < std::size(bad); ++i) {
    SCOPED_TRACE(i);
    WriteFileText(Store(), bad[i]);
    TRegistry reg;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(reg.OpenKeyReadOnly("\\Software\\S"));
    std::string note = testing::internal::GetCapturedStderr();
    EXPECT_NE(note.find("moved to"), std::string::npos) << note;
    EXPECT_FALSE(fs::exists(Store()));
    // Each bad file is kept whole under a name of its own, even within one second.
    std::vector<fs::path> copies = BadCopies();
    ASSERT_EQ(copies.size(), i + 1);
    EXPECT_EQ(std::count_if(copies.begin(), copies.end(),
                            [&](const fs::path& p) { return ReadFileText(p) == bad[i]; }),
              1);
  }
  SavePlayer("Fresh", 9);
  EXPECT_TRUE(PlayerIsWhole("Fresh"));
  EXPECT_TRUE(StoreParses());
  EXPECT_EQ(BadCopies().size(), std::size(bad));
}

// A store with two players as the writer leaves it, Anna then Борис with a score of 222.
std::string TwoPlayerStore()
{
  SavePlayer("Anna", 7);
  SavePlayer(A("Борис"), 222);
  return ReadFileText(RegStore::StoreFile());
}

TEST_F(RegistryTest, CutOffStoreKeepsItsWholeRecords)
{
  const std::string whole = TwoPlayerStore();
  fs::remove(Store());
  RegStore::ForgetLastStore();
  const size_t boris = whole.find("\\Users info\\Борис]");
  const size_t scores = whole.find("\"Scores\"", boris);
  const size_t used = whole.find("\"Used Problems Info\"=hex:", boris);
  const size_t level = whole.find("\"Problems on Level Info\"=hex:", boris);
  const size_t continued = whole.find(",\\\n", used);
  ASSERT_NE(continued, std::string::npos);
  ASSERT_TRUE(std::isxdigit(static_cast<unsigned char>(whole[used + 40])));

  enum TOutcome { Damaged, Whole, BorisPartial };
  struct Case {
    const char* what;
    size_t length;  // of the whole file kept
    TOutcome outcome;
  };
  const Case cases[] = {
      {"inside a hex value, half a byte left", used + 41, Damaged},
      {"inside a number: dword:000", scores + 18, Damaged},
      {"inside the last value, after a whole byte", level + 37, Damaged},
      {"right before the last value's line break", whole.size() - 2, Damaged},
      {"right after a continued line's break", continued + 3, Damaged},
      {"inside a key header", boris - 10, Damaged},
      {"inside a character of a key header", boris + 13, Damaged},
      // Nothing tells this from a file that ends there: it reads as it stands, and the player
      // with values missing fails to load.
      {"right after a line break", whole.find('\n', scores) + 1, BorisPartial},
      // The writer's last line is blank: without its break, nothing of a record is lost.
      {"the final line break missing", whole.size() - 1, Whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    const std::string cut = whole.substr(0, c.length);
    WriteFileText(Store(), cut);

    testing::internal::CaptureStderr();
    EXPECT_TRUE(PlayerIsWhole("Anna"));
    {
      TRegistry reg;
      EXPECT_EQ(reg.KeyExists(kUsers + A("Борис")), c.outcome != Damaged);
    }
    if (c.outcome != Damaged) {
      EXPECT_EQ(static_cast<bool>(PlayerIsWhole(A("Борис"))), c.outcome == Whole);
    }
    const std::string note = testing::internal::GetCapturedStderr();
    std::vector<fs::path> copies = BadCopies();
    if (c.outcome == Damaged) {
      // Said once, however many reads; the cut file kept byte for byte; its whole records
      // are the new store.
      EXPECT_EQ(Repeat("x", static_cast<int>(std::count(note.begin(), note.end(), '\n'))), "x")
          << note;
      EXPECT_NE(note.find("is damaged"), std::string::npos) << note;
      ASSERT_EQ(copies.size(), 1u);
      EXPECT_EQ(ReadFileText(copies[0]), cut);
      EXPECT_TRUE(StoreParses());
      EXPECT_EQ(ReadFileText(Store()), whole.substr(0, whole.find("[HKEY", boris - 60)));
    } else {
      EXPECT_EQ(note, "");
      EXPECT_TRUE(copies.empty());
      EXPECT_EQ(ReadFileText(Store()), cut);
    }

    // The next save writes the records read, and leaves the kept copy as it is.
    SavePlayer("Anna", 8);
    EXPECT_TRUE(StoreParses());
    EXPECT_TRUE(PlayerIsWhole("Anna"));
    const std::string saved = ReadFileText(Store());
    EXPECT_TRUE(saved.ends_with("\n\n"));
    EXPECT_EQ(saved.find("dword:000000de") != std::string::npos, c.outcome != Damaged);
    ASSERT_EQ(BadCopies().size(), copies.size());
    if (c.outcome == Damaged) {
      EXPECT_EQ(ReadFileText(copies[0]), cut);
    } else {
      EXPECT_EQ(static_cast<bool>(PlayerIsWhole(A("Борис"))), c.outcome == Whole);
    }
  }
}

TEST_F(RegistryTest, DamagedRecordIsKeptOutAndTheRestStays)
{
  // Each line below in the record of a key S between two whole records.
  const std::string lines[] = {
      "\"N\"=\"open\n",
      "\"N\"=dword:1e\n",
      "\"N\"=dword:123456789\n",
      "\"N\"=hex:0a,zz\n",
      "\"N\"=hex:0a,b,0c\n",
      "\"N\"=hex:0a,0b0c\n",
      "\"N\"=hex(1):41,00,00\n",  // UTF-16 of an odd length
      "N=\"unquoted name\"\n",
      "\"N\"\n",
  };
  const std::string head = "Windows Registry Editor Version 5.00\n\n"
                           "[HKEY_CURRENT_USER\\Before]\n\"A\"=dword:00000001\n\n"
                           "[HKEY_CURRENT_USER\\S]\n\"Kept out\"=dword:00000002\n";
  const std::string tail = "\n[HKEY_CURRENT_USER\\After]\n\"B\"=dword:00000003\n\n";
  auto check = [&](const std::string& text, const char* s) {
    fs::remove_all(Folder());
    fs::create_directories(Folder());
    WriteFileText(Store(), text);
    testing::internal::CaptureStderr();
    TRegistry reg;
    EXPECT_FALSE(reg.KeyExists(s));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\Before"));
    EXPECT_EQ(reg.ReadInteger("A"), 1);
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\After"));
    EXPECT_EQ(reg.ReadInteger("B"), 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is damaged"), std::string::npos);
    ASSERT_EQ(BadCopies().size(), 1u);
    EXPECT_EQ(ReadFileText(BadCopies()[0]), text);
    EXPECT_TRUE(StoreParses());
  };
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    check(head + line + tail, "\\S");
  }
  // A value before the first key, and keys the store cannot hold: the values below them go.
  const std::string keys[] = {
      "[Software\\S]",
      "[HKEY_CURRENT_USER\\S",
      "[HKEY_CURRENT_USER" + Repeat("\\a", 513) + "]",
      "[HKEY_CURRENT_USER\\" + Repeat("\u0451", 256) + "]",
  };
  for (const std::string& key : keys) {
    SCOPED_TRACE(key.substr(0, 40));
    check("Windows Registry Editor Version 5.00\n\n\"V\"=\"before any key\"\n\n"
          "[HKEY_CURRENT_USER\\Before]\n\"A\"=dword:00000001\n\n" +
              key + "\n\"Kept out\"=dword:00000002\n" + tail,
          "\\Software\\S");
  }
}

TEST_F(RegistryTest, DamagedStoreThatCannotBeKeptIsNeverWrittenOver)
{
  const std::string whole = TwoPlayerStore();
  const std::string cut = whole.substr(0, whole.size() - 5);
  WriteFileText(Store(), cut);
  RegStore::ForgetLastStore();
  // Every name a copy could take in the next few seconds is taken; on a busy machine taking
  // them can eat the window, so it is taken again until at least four seconds of it remain.
  for (std::time_t start = std::time(nullptr), attempt = 0; attempt < 5; ++attempt, start = std::time(nullptr)) {
    for (int second = 0; second < 8; ++second) {
      char stamp[32];
      std::time_t t = start + second;
      std::tm tm{};
      localtime_r(&t, &tm);
      std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
      const std::string base = Store().string() + ".bad-" + stamp;
      for (int n = 0; n < 1000; ++n) WriteFileText(n ? base + "-" + std::to_string(n) : base, "");
    }
    if (std::time(nullptr) <= start + 4) break;
  }
  testing::internal::CaptureStderr();
  EXPECT_TRUE(PlayerIsWhole("Anna"));  // the whole records are still read
  {
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(kUsers + "New", true));
    reg.WriteInteger("Scores", 1);
    EXPECT_NE(RegError([&] { reg.CloseKey(); }), "(no error)");
  }
  EXPECT_NE(testing::internal::GetCapturedStderr().find("too many earlier copies"), std::string::npos);
  EXPECT_EQ(ReadFileText(Store()), cut);
}

TEST_F(RegistryTest, KeysUpToWindowsLimits)
{
  // 512 levels and 255-character names read; a deeper key is never written, so it cannot
  // make the store unreadable for the players beside it.
  const std::string deepest = "Software" + Repeat("\\k", 511);
  const std::string longest = "Software\\" + Repeat("\u0451", 255);
  WriteFileText(Store(), "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\" + deepest +
                             "]\n\n[HKEY_CURRENT_USER\\" + longest + "]\n\"N\"=dword:00000007\n");
  {
    TRegistry reg;
    EXPECT_TRUE(reg.OpenKeyReadOnly("\\" + Utf8ToAnsi(deepest)));
    ASSERT_TRUE(reg.OpenKeyReadOnly("\\" + Utf8ToAnsi(longest)));
    EXPECT_EQ(reg.ReadInteger("N"), 7);
  }
  SavePlayer("Anna", 3);
  {
    // A key the store cannot hold does not open, so no write to it seems to succeed.
    TRegistry reg;
    EXPECT_FALSE(reg.OpenKey("\\" + Utf8ToAnsi(deepest) + "\\one too many", true));
    EXPECT_FALSE(reg.OpenKey("Software\\" + std::string(256, 'n'), true));
    EXPECT_TRUE(reg.OpenKey("Software\\" + std::string(255, 'n'), true));
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists("\\" + Utf8ToAnsi(deepest) + "\\one too many"));
    EXPECT_TRUE(reg.KeyExists("Software\\" + std::string(255, 'n')));
  }
  EXPECT_TRUE(StoreParses());
  EXPECT_TRUE(PlayerIsWhole("Anna"));
  EXPECT_TRUE(BadCopies().empty());
}

TEST(RegistryStore, ListingOfADeepPathReadsQuickly)
{
  // The writer lists every key above a key, each on a line of its own: for a path 512 levels
  // deep that is 2 MB of text, which once took time cubic in the depth to read back.
  std::string text = "Windows Registry Editor Version 5.00\n\n";
  std::string path = "HKEY_CURRENT_USER";
  for (int level = 0; level < 512; ++level) {
    path += "\\level-" + std::to_string(1000000000 + level);
    text += "[" + path + "]\n\n";
  }
  RegStore::TStore store;
  std::string why;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(store.Parse(text, why)) << why;
  // About a second in a sanitizer build; it was a minute in a plain debug build.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  ASSERT_EQ(store.Keys().size(), 512u);
  EXPECT_EQ(store.Keys().back().Path, path);
  EXPECT_EQ(store.Serialize(), text);
}

TEST_F(RegistryTest, KilledWhileSavingLeavesWholeRecords)
{
  // Kill moments spread over a few saves' time, wherever a save happens to be.
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 4; ++i) SavePlayer("P" + IntToStr(i), i);
  auto perSave = std::chrono::duration_cast<std::chrono::microseconds>(
                     std::chrono::steady_clock::now() - start) / 4;
  std::mt19937 rng(12345);
  std::uniform_int_distribution<long> delay(0, 4 * perSave.count() + 500);
  fs::path temp = Folder() / "registry.reg.tmp";
  int midWrite = 0;
  for (int round = 0; round < 200; ++round) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (int gen = round * 1000 + round;; ++gen) SavePlayer("P" + IntToStr(gen % 4), gen);
      } catch (...) {
      }
      _exit(1);
    }
    usleep(static_cast<useconds_t>(delay(rng)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself";
    if (fs::remove(temp)) ++midWrite;  // killed while writing the next store
    ASSERT_TRUE(StoreParses()) << "after kill " << round + 1;
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(kUsers));
    TStringList players;
    reg.GetKeyNames(&players);
    ASSERT_EQ(players.Count(), 4);
    for (int i = 0; i < players.Count(); ++i)
      ASSERT_TRUE(PlayerIsWhole(players[i])) << "after kill " << round + 1;
  }
  EXPECT_TRUE(BadCopies().empty());
  std::printf("200 kills, %d of them while the store was being written (a save takes %ld us)\n",
              midWrite, static_cast<long>(perSave.count()));
}

TEST_F(RegistryTest, TwoProgramsSavingKeepBoth)
{
  const int kRounds = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      int rc = 0;
      try {
        // Each round a new player, with the key held open across the other's saves.
        for (int r = 0; r < kRounds; ++r)
          SavePlayer(AnsiString(1, static_cast<char>('A' + c)) + IntToStr(r), r, 300);
      } catch (...) {
        rc = 1;
      }
      _exit(rc);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(kUsers));
  TStringList players;
  reg.GetKeyNames(&players);
  EXPECT_EQ(players.Count(), 2 * kRounds);
  for (char c : {'A', 'B'})
    for (int r = 0; r < kRounds; ++r)
      EXPECT_TRUE(PlayerIsWhole(AnsiString(1, c) + IntToStr(r)));
}

}  // namespace
