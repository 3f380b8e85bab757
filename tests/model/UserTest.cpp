/*
 * Checks that a player survives the trip through the registry and that damaged records are refused
 * with exact messages. StoreRecord writes a complete record and lets a test alter it before
 * TUser::CreateFromRegistry reads it, while other tests write through SaveToRegistry and look at
 * the raw values. A player is loaded from the key path given but saved under the stored name, so
 * the two keys can differ. The tests run on MediaTest because creating or loading a player also
 * fetches a logo from the media module.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "ModelFixture.h"
#include "Registry.h"

namespace {

// The trailing backslash belongs to the path: the same text is passed to the load and comes back
// in the error for a missing key.
AnsiString KeyOf(const AnsiString& name) { return UsersInfoKey + name + "\\"; }


Bytes ReadBinary(TRegistry& reg, const AnsiString& name)
{
  // A size of zero or less gives an empty result and skips the read, so ReadBinaryData is called
  // only with a buffer that has room.
  Integer size = reg.GetDataSize(name);
  Bytes b(size > 0 ? static_cast<size_t>(size) : 0);
  if (size > 0) reg.ReadBinaryData(name, b.data(), size);
  return b;
}

// Writes a complete stored record, then lets `edit` change it.
void StoreRecord(const AnsiString& name, const std::function<void(TRegistry&)>& edit = {})
{
  TRegistry reg;
  // A failed ASSERT leaves only this helper; the calling test goes on and would then fail at its
  // load.
  ASSERT_TRUE(reg.OpenKey(KeyOf(name), true));
  reg.WriteString("Name", name);
  reg.WriteInteger("Scores", 55);
  reg.WriteInteger("Level", 2);
  reg.WriteInteger("Label Index", 3);
  for (const char* v : {"LD", "MD", "HD", "LU", "MU", "HU"}) reg.WriteInteger(v, 1);
  reg.WriteInteger("Used Problems count", 0);
  reg.WriteBinaryData("Used Problems Info", nullptr, 0);
  reg.WriteInteger("Problems on Level count", 0);
  reg.WriteBinaryData("Problems on Level Info", nullptr, 0);
  // Runs last, while the key is still open, so an edit can overwrite or delete values written
  // above. The default argument is an empty function, which tests as false and leaves the record
  // whole.
  if (edit) edit(reg);
  reg.CloseKey();
}

}  // namespace

using User = MediaTest;

TEST_F(User, NewPlayerSavesAndLoadsBack)
{
  TUser fresh("Вася", 4);
  EXPECT_EQ(fresh.FScores, 30);
  EXPECT_EQ(fresh.FLevel, 1);
  EXPECT_EQ(fresh.FPicture->Width(), 5) << "logo 4 of the media module";
  fresh.SaveToRegistry();

  // The load returns a raw pointer that the caller has to delete, hence the unique_ptr here and
  // the delete in the failure cases.
  std::unique_ptr<TUser> back(TUser::CreateFromRegistry(KeyOf("Вася")));
  EXPECT_EQ(back->FName, "Вася");
  EXPECT_EQ(back->FLabelIndex, 4);
  EXPECT_EQ(back->FPicture->Width(), 5);
  EXPECT_EQ(back->FScores, 30);
  EXPECT_EQ(back->FLevel, 1);
  for (Word c : {back->FLD, back->FMD, back->FHD, back->FLU, back->FMU, back->FHU}) EXPECT_EQ(c, 0);
  EXPECT_EQ(back->FUsedProblems->FCount, 0);
  EXPECT_EQ(back->FProblemsOnLevel->FCount, 0);
}

TEST_F(User, RecordHasExactValues)
{
  TUser u("Оля", 2);
  u.FScores = -5;
  u.FLevel = 3;
  // 513 is 0x0201: a counter kept in one byte would come back as 1, and swapped bytes would give
  // 258.
  u.FMU = 513;
  for (Word id : {10, 11, 12}) u.FUsedProblems->Add(id);
  // Add takes only the id, so the new entry is looked up and overwritten whole to set its flags
  // and its tries.
  u.FProblemsOnLevel->Add(300);
  *u.FProblemsOnLevel->Find(300) = TProblemState{300, 1, 1, 2};
  u.SaveToRegistry();

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(KeyOf("Оля")));
  EXPECT_EQ(reg.ReadString("Name"), "Оля");
  EXPECT_EQ(reg.GetDataType("Scores"), rdInteger);
  EXPECT_EQ(reg.ReadInteger("Scores"), -5);
  // The store is also read as text, to fix how a negative number is written: -5 in 32 bits is
  // 0xFFFFFFFB.
  std::string store = ReadFileText(Config->Path() / "tazmerin" / "registry.reg");
  EXPECT_NE(store.find("\"Scores\"=dword:fffffffb"), std::string::npos) << store;
  EXPECT_EQ(reg.ReadInteger("Level"), 3);
  EXPECT_EQ(reg.ReadInteger("Label Index"), 2);
  EXPECT_EQ(reg.ReadInteger("MU"), 513);
  // Counts are in entries, not bytes: these 3 ids take 6 bytes, and the single level entry below
  // also takes 6.
  EXPECT_EQ(reg.ReadInteger("Used Problems count"), 3);
  EXPECT_EQ(reg.GetDataType("Used Problems Info"), rdBinary);
  EXPECT_EQ(ReadBinary(reg, "Used Problems Info"), (Bytes{0x0A, 0x00, 0x0B, 0x00, 0x0C, 0x00}));
  EXPECT_EQ(reg.ReadInteger("Problems on Level count"), 1);
  EXPECT_EQ(ReadBinary(reg, "Problems on Level Info"), (Bytes{0x2C, 0x01, 0x01, 0x01, 0x02, 0x00}));

  TStringList names;
  reg.GetValueNames(&names);
  // Names and order are both fixed: 4 plain values, 6 counters and 2 pairs of a count and its Info
  // value make 14.
  const char* order[] = {"Name", "Scores", "Level", "Label Index", "LD", "MD", "HD", "LU", "MU", "HU",
                         "Used Problems count", "Used Problems Info", "Problems on Level count",
                         "Problems on Level Info"};
  ASSERT_EQ(names.Count(), 14);
  for (int i = 0; i < 14; ++i) EXPECT_EQ(names[i], order[i]);

  std::unique_ptr<TUser> back(TUser::CreateFromRegistry(KeyOf("Оля")));
  EXPECT_EQ(back->FScores, -5);
  EXPECT_EQ(back->FMU, 513);
  EXPECT_TRUE(back->FUsedProblems->Contains(11));
  ASSERT_NE(back->FProblemsOnLevel->Find(300), nullptr);
  EXPECT_EQ(back->FProblemsOnLevel->Find(300)->WrongTries, 2);
}

TEST_F(User, StoredCountsAndInfoValues)
{
  // Here edit spoils or extends the stored record before the load, and check looks at the player
  // that came out.
  struct Case {
    const char* what;
    std::function<void(TRegistry&)> edit;
    std::function<void(TUser&)> check;
  } loads[] = {
      {"170 dealt ids load",
       [](TRegistry& r) {
         // 170 is the full capacity, and at two bytes an id the value is 340 bytes long. The ids
         // are all 9, so a load has to accept repeated ids.
         std::vector<Word> ids(170, 9);
         r.WriteInteger("Used Problems count", 170);
         r.WriteBinaryData("Used Problems Info", ids.data(), 340);
       },
       [](TUser& u) { EXPECT_EQ(u.FUsedProblems->FCount, 170); }},
      {"a short Info value leaves the rest zero",
       [](TRegistry& r) {
         // The count promises 2 ids, or 4 bytes, but only 2 bytes are stored. They give the first
         // id, 5, and the second must read as 0.
         Byte two[] = {0x05, 0x00};
         r.WriteInteger("Used Problems count", 2);
         r.WriteBinaryData("Used Problems Info", two, 2);
       },
       [](TUser& u) {
         ASSERT_EQ(u.FUsedProblems->FCount, 2);
         EXPECT_EQ(u.FUsedProblems->FIds[0], 5);
         EXPECT_EQ(u.FUsedProblems->FIds[1], 0);
       }},
      {"count 0 needs no Info value",
       [](TRegistry& r) { r.DeleteValue("Problems on Level Info"); },
       [](TUser& u) { EXPECT_EQ(u.FProblemsOnLevel->FCount, 0); }},
      {"a whole level 5 of 33 entries loads",
       [](TRegistry& r) {
         // 33 entries of 6 bytes are 198 bytes. The 1 after the id is the solved flag, so
         // CountSolved has to reach 33.
         std::vector<TProblemState> e(33, TProblemState{7, 1, 0, 0});
         r.WriteInteger("Problems on Level count", 33);
         r.WriteBinaryData("Problems on Level Info", e.data(), 33 * 6);
       },
       [](TUser& u) { EXPECT_EQ(u.FProblemsOnLevel->CountSolved(), 33); }},
      {"no Name value gives an empty name", [](TRegistry& r) { r.DeleteValue("Name"); },
       [](TUser& u) { EXPECT_EQ(u.FName, ""); }},
      {"Level and Label Index keep their low 8 bits",
       [](TRegistry& r) {
         // Only the low byte counts: 0x105 gives level 5 and 0x201 gives label 1.
         r.WriteInteger("Level", 0x105);
         r.WriteInteger("Label Index", 0x201);
       },
       [](TUser& u) {
         EXPECT_EQ(u.FLevel, 5);
         EXPECT_EQ(u.FLabelIndex, 1);
       }},
  };
  for (const Case& c : loads) {
    SCOPED_TRACE(c.what);
    StoreRecord("p", c.edit);
    std::unique_ptr<TUser> u(TUser::CreateFromRegistry(KeyOf("p")));
    c.check(*u);
    // The cases share the key "p", so it is removed to let the next one start without leftovers. A
    // failed ASSERT in check leaves only that lambda, and this line still runs.
    TRegistry().DeleteKey(KeyOf("p"));
  }
}

TEST_F(User, LoadFailures)
{
  Byte six[6] = {};
  struct Case {
    const char* what;
    std::function<void(TRegistry&)> edit;
    // A function rather than a type, because the exception expected is a template argument of
    // MessageOf and differs from case to case.
    std::function<std::string()> message;  // the load's error message
  } fails[] = {
      {"171 dealt ids",
       [](TRegistry& r) { r.WriteInteger("Used Problems count", 171); },
       [] { return MessageOf<EInternalError>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"34 level entries",
       [](TRegistry& r) { r.WriteInteger("Problems on Level count", 34); },
       [] { return MessageOf<EInternalError>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"an Info value longer than its count",
       [&](TRegistry& r) {
         // Two ids need 4 bytes and 6 are stored. Too little data is filled with zeros, but too
         // much is an error.
         r.WriteInteger("Used Problems count", 2);
         r.WriteBinaryData("Used Problems Info", six, 6);
       },
       [] { return MessageOf<ERegistryException>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"an Info value of text type",
       [](TRegistry& r) {
         // The count is raised from 0 because a count of 0 needs no Info value, and the wrong type
         // might then go unnoticed.
         r.WriteInteger("Used Problems count", 1);
         r.WriteString("Used Problems Info", "x");
       },
       [] { return MessageOf<ERegistryException>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"no Scores",
       [](TRegistry& r) { r.DeleteValue("Scores"); },
       [] { return MessageOf<ERegistryException>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"Level as text",
       [](TRegistry& r) { r.WriteString("Level", "2"); },
       [] { return MessageOf<ERegistryException>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"Name as a number",
       [](TRegistry& r) { r.WriteInteger("Name", 1); },
       [] { return MessageOf<ERegistryException>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"a negative count",
       [](TRegistry& r) { r.WriteInteger("Used Problems count", -1); },
       [] { return MessageOf<ERangeError>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
      {"a logo the media module lacks",
       [](TRegistry& r) { r.WriteInteger("Label Index", 6); },
       [] { return MessageOf<EResNotFound>([] { delete TUser::CreateFromRegistry(KeyOf("p")); }); }},
  };
  // Matched to the cases above by position, so a case added, removed or moved there needs the same
  // change here.
  const char* expected[] = {"Length of the UsedIdList - too small.", "Length of the ProblemsList too small.",
                            "Invalid data type for 'Used Problems Info'",
                            "Invalid data type for 'Used Problems Info'", "Failed to get data for 'Scores'",
                            "Invalid data type for 'Level'", "Invalid data type for 'Name'", "Range check error",
                            "Resource 6 not found"};
  int i = 0;
  for (const Case& c : fails) {
    SCOPED_TRACE(c.what);
    StoreRecord("p", c.edit);
    EXPECT_EQ(c.message(), expected[i++]);
    TRegistry().DeleteKey(KeyOf("p"));
  }
  // A missing key is reported with the full path that was asked for, trailing backslash included.
  EXPECT_EQ(MessageOf<EInternalError>([] { delete TUser::CreateFromRegistry(KeyOf("Никто")); }),
            KeyOf("Никто") + " does not exist!");
}

TEST_F(User, StoredNameDecidesTheKeySavedTo)
{
  // The record lies under "Old" but names its player "New"; the save goes by the name and so
  // creates a second key.
  StoreRecord("Old", [](TRegistry& r) { r.WriteString("Name", "New"); });
  std::unique_ptr<TUser> u(TUser::CreateFromRegistry(KeyOf("Old")));
  EXPECT_EQ(u->FName, "New");
  u->FScores = 99;
  u->SaveToRegistry();

  TRegistry reg;
  ASSERT_TRUE(reg.OpenKeyReadOnly(KeyOf("Old")));
  EXPECT_EQ(reg.ReadInteger("Scores"), 55) << "the old key is left as it was";
  ASSERT_TRUE(reg.OpenKeyReadOnly(KeyOf("New")));
  EXPECT_EQ(reg.ReadInteger("Scores"), 99);
}

TEST_F(User, KeysMatchWithoutRegardToCase)
{
  TUser("Петя", 1).SaveToRegistry();
  // Both the fixed part of the path and the Cyrillic name are in capitals here. The player still
  // gets the spelling stored in the Name value, not the one in the path.
  std::unique_ptr<TUser> u(TUser::CreateFromRegistry(UpperCase(UsersInfoKey) + "ПЕТЯ\\"));
  EXPECT_EQ(u->FName, "Петя");
}

TEST_F(User, NewPlayerWithUnknownLogoFails)
{
  EXPECT_EQ(MessageOf<EResNotFound>([] { TUser u("x", 9); }), "Resource 9 not found");
}
