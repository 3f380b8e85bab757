// The game model: problems, players, their lists, answer judging and the shared media.
#pragma once

#include <bit>
#include <memory>

#include "Classes.h"
#include "Graphics.h"
#include "Windows.h"

static_assert(std::endian::native == std::endian::little,
              "stored records are little-endian and copied as bytes");

// ---------------------------------------------------------------------------------------
// Types and tables

enum TDifficulty : Byte { dfEasy = 0, dfMedium = 1, dfHard = 2 };

enum TAnswerKind : Byte {
  akInteger = 0,
  akText = 1,
  akTime = 2,
  akChoice = 3,
  akIntegerList = 4,
};

constexpr int MaxAnswerText = 12;   // characters in a text reply
constexpr int MaxAnswerNumbers = 7; // numbers in an integer-list answer

// One answer, stored or replied: 32 bytes whose layout depends on the problem's answer kind.
//   akInteger:          bytes 0-3 a signed 32-bit number
//   akText, akChoice:   byte 0 the length n, bytes 1..n the 1251 characters
//   akTime:             bytes 0-7 a 64-bit float, the time of day as a fraction of a day
//   akIntegerList:      byte 0 the count, bytes 4-31 seven signed 32-bit numbers
// A reply starts as 32 zero bytes, so whatever its kind does not use stays 0.
struct TAnswerBlock {
  Byte Bytes[32] = {};

  Integer Number() const;
  void SetNumber(Integer v);

  Byte TextLength() const { return Bytes[0]; }
  AnsiString Text() const;  // at most 31 characters, whatever the length byte says
  // Stores at most 12 characters, as the answer dialog cuts a reply.
  void SetText(const AnsiString& s);

  double Time() const;
  void SetTime(double v);
  // The fraction of a day for hh:mm:ss, the nearest double to the exact quotient.
  static double EncodeTime(int hours, int minutes, int seconds);

  Byte Count() const { return Bytes[0]; }
  void SetCount(Byte n) { Bytes[0] = n; }
  Integer Numbers(int index) const;  // index 0..6
  void SetNumbers(int index, Integer v);
};
static_assert(sizeof(TAnswerBlock) == 32, "TAnswerBlock is a 32-byte storage format");

// One entry of a player's level list, stored in the registry as these 6 bytes.
#pragma pack(push, 1)
struct TProblemState {
  Word Id = 0;
  Byte Solved = 0;        // only 1 counts as solved
  Byte AnswerOpened = 0;  // the solution may be viewed free
  Word WrongTries = 0;
};
#pragma pack(pop)
static_assert(sizeof(TProblemState) == 6, "TProblemState is a 6-byte storage format");
using PProblemState = TProblemState*;

constexpr Word InitialScores = 30;
constexpr Byte MaxLevel = 5;

// A table indexed by level 1..MaxLevel; another index raises ERangeError.
struct TLevelTable {
  Word Values[MaxLevel];
  Word operator[](int level) const;
};
// A table indexed by TDifficulty; a difficulty other than 0..2 raises ERangeError.
struct TDifficultyTable {
  Word Values[3];
  Word operator[](int difficulty) const;
};

extern const TLevelTable EasyProblemsOnLevel;    // 4, 4, 7, 10, 15
extern const TLevelTable MediumProblemsOnLevel;  // 1, 2, 3, 6, 10
extern const TLevelTable HardProblemsOnLevel;    // 0, 1, 2, 4, 8
extern const TDifficultyTable SolveBonus;        // 10, 20, 30
extern const TDifficultyTable WrongPenalty;      // 4, 2, 1
extern const TDifficultyTable AnswerPrice;       // 20, 30, 40

TAZ_EXCEPTION_CLASS(EInternalError, Exception);
TAZ_EXCEPTION_CLASS(ELoadError, Exception);

// ---------------------------------------------------------------------------------------
// Dealt-id list and level list: fixed arrays with a count. Every slot past the count is zero.

class TUsedIdList : public TObject {
public:
  static constexpr int CapacityValue = 170;

  Word FIds[CapacityValue] = {};
  Word FCount = 0;

  static int Capacity() { return CapacityValue; }
  // Raises EInternalError when the list is full; nothing is written then.
  void Add(Word id);
  void Clear();
  bool Contains(Word id) const;
  // count 0 leaves the list as it is; a count above the capacity raises EInternalError.
  void LoadFromArray(const Word* ids, Word count);
  void SaveToArray(Word* ids, Word& count) const;
};

class TProblemsList : public TObject {
public:
  // A whole level 5 (15 + 10 + 8 problems) fits.
  static constexpr int CapacityValue = 33;

  TProblemState FItems[CapacityValue] = {};
  Word FCount = 0;

  static int Capacity() { return CapacityValue; }
  // Appends (id, 0, 0, 0); raises EInternalError when the list is full.
  void Add(Word id);
  void Clear();
  // EListError "List index out of bounds." unless 0 <= index < FCount.
  void GetItem(Integer index, TProblemState& entry) const;
  // EInternalError "No Problems in problem list." on an empty list.
  Word CountSolved() const;
  PProblemState Find(Word id);
  // Clears, then copies count entries (0 leaves it empty; above the capacity raises).
  void LoadFromArray(const TProblemState* entries, Word count);
  void SaveToArray(TProblemState* entries, Word& count) const;
};

// ---------------------------------------------------------------------------------------
// Player

extern const AnsiString UsersInfoKey;  // "\Software\Brenvoll\Tazmerin\Users info\"

class TUser : public TObject {
public:
  // A new player with the media module's logo `labelIndex`; writes nothing.
  TUser(const AnsiString& name, Byte labelIndex);
  ~TUser() override;
  // The stored player at the key path (UsersInfoKey + name + "\"). Raises on any failure;
  // nothing is left behind then.
  static TUser* CreateFromRegistry(const AnsiString& keyPath);
  // Writes the whole record to the key of FName; returns quietly when the key cannot be
  // opened or created.
  void SaveToRegistry();

  AnsiString FName;
  std::unique_ptr<TBitmap> FPicture;
  Byte FLabelIndex = 1;
  Integer FScores = InitialScores;
  Byte FLevel = 1;
  Word FLD = 0, FMD = 0, FHD = 0;  // right answers: easy, medium, hard
  Word FLU = 0, FMU = 0, FHU = 0;  // wrong answers
  std::unique_ptr<TUsedIdList> FUsedProblems;
  std::unique_ptr<TProblemsList> FProblemsOnLevel;

private:
  TUser();
  void LoadPicture();
};

// ---------------------------------------------------------------------------------------
// Problem

class TProblem : public TObject {
public:
  TProblem(Word id, TDifficulty difficulty, const AnsiString& name, const AnsiString& imageFile,
           const AnsiString& dataFile);
  // A copy of the catalogue fields only; nothing loaded.
  explicit TProblem(const TProblem* source);
  ~TProblem() override;

  // Loads the picture and the data file. Raises ELoadError for a missing picture, a data
  // file that cannot be opened or is not in the data format; EReadError when the file ends
  // early. What was loaded before a failure stays until UnloadData.
  void LoadData();
  void UnloadData();
  AnsiString GetText() const;
  AnsiString GetAnswerText() const;

  // Judges a reply; with a player, scores it.
  virtual bool CheckAnswer(TUser* user, TAnswerBlock reply);
  // Pays for the solution; true when it may now be shown.
  virtual bool BuyAnswer(TUser* user);

  Word FId = 0;
  AnsiString FName;
  AnsiString FImageFile;
  AnsiString FDataFile;
  TDifficulty FDifficulty = dfEasy;
  TAnswerKind FAnswerKind = akInteger;
  TAnswerBlock FAnswer;
  std::unique_ptr<TStringList> FQuestions;
  std::unique_ptr<TBitmap> FImage;
  std::unique_ptr<TStringStream> FText;
  std::unique_ptr<TStringStream> FAnswerText;
  Byte FAnswerOpened = 0;

protected:
  bool Judge(const TAnswerBlock& reply) const;
};

// A problem listed for a player: carries the player's state for it.
class TProblemEx : public TProblem {
public:
  TProblemEx(const TProblem* source, TProblemState state);

  bool CheckAnswer(TUser* user, TAnswerBlock reply) override;
  bool BuyAnswer(TUser* user) override;

  Word FWrongTries = 0;
  Byte FSolved = 0;
};

// ---------------------------------------------------------------------------------------
// Media module and sounds, set by the program's start-up.

extern HMODULE MediaModule;
extern HGLOBAL ClickSound;
extern HGLOBAL ErrorSound;
extern HGLOBAL TrueAnswerSound;
extern HGLOBAL FalseAnswerSound;
extern HGLOBAL LevelUpSound;
extern HCURSOR CustomCursor;

// Plays a loaded WAVE resource from memory and returns at once; a null handle only stops
// the sound that is playing.
void PlayResourceSound(HGLOBAL sound);
// A click handler: plays ClickSound.
void PlayClickSound(TObject* sender);
