/*
 * Holds the rules and data of the puzzle game: players with their scores, the problems dealt to
 * them, and the judging of replies. A TUser goes to the registry and back as plain values plus two
 * binary blocks, one for each of its lists. A TProblem knows only its file names until LoadData
 * reads picture, text and answer; after that CheckAnswer and BuyAnswer change the player's points
 * and its entry in the level list. TProblemEx adds its own copy of that entry's state and keeps it
 * in step.
 */
#include "MyGameClasses.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ImageKit.h"
#include "Registry.h"

// ---------------------------------------------------------------------------------------
// Types and tables

Integer TAnswerBlock::Number() const { return Numbers(-1); }
// The single number shares the storage of the list's first four bytes, so setting it overwrites
// whatever they held.
void TAnswerBlock::SetNumber(Integer v) { SetNumbers(-1, v); }

AnsiString TAnswerBlock::Text() const
{
  // The first byte is the character count. It may come straight from a file, so it is cut to what
  // the block can hold before the characters are read.
  int n = std::min<int>(Bytes[0], sizeof(Bytes) - 1);
  return AnsiString(reinterpret_cast<const char*>(Bytes + 1), static_cast<size_t>(n));
}

void TAnswerBlock::SetText(const AnsiString& s)
{
  // Longer text is cut without an error. The whole text area is cleared first, so no characters of
  // an earlier, longer text remain behind the new one.
  size_t n = std::min<size_t>(s.size(), MaxAnswerText);
  std::memset(Bytes, 0, 1 + MaxAnswerText);
  Bytes[0] = static_cast<Byte>(n);
  std::memcpy(Bytes + 1, s.data(), n);
}

double TAnswerBlock::Time() const
{
  // Copied bytewise because Bytes is a plain byte array; reading it through a double pointer would
  // break the aliasing and alignment rules.
  double v;
  std::memcpy(&v, Bytes, sizeof v);
  return v;
}

void TAnswerBlock::SetTime(double v) { std::memcpy(Bytes, &v, sizeof v); }

// Gives the time as a fraction of a day: 6:00:00 is 21600000 ms of 86400000, so 0.25. Judge
// compares times for exact equality, so a changed formula or rounding could make right replies
// fail.
double TAnswerBlock::EncodeTime(int hours, int minutes, int seconds)
{
  // Both operands are exact in a double, so the division rounds once, to the nearest.
  long long ms = hours * 3600000LL + minutes * 60000LL + seconds * 1000LL;
  return static_cast<double>(ms) / 86400000.0;
}

// Numbers(-1) is the single number at offset 0; 0..6 are the list's numbers from offset 4.
Integer TAnswerBlock::Numbers(int index) const
{
  // -1 is allowed because it stands for the single number: the offset is 4 * (index + 1), so -1
  // gives 0, 0 gives 4 and 6 gives 28.
  if (index < -1 || index >= MaxAnswerNumbers) throw ERangeError("Range check error");
  Integer v;
  std::memcpy(&v, Bytes + 4 * (index + 1), sizeof v);
  return v;
}

void TAnswerBlock::SetNumbers(int index, Integer v)
{
  if (index < -1 || index >= MaxAnswerNumbers) throw ERangeError("Range check error");
  std::memcpy(Bytes + 4 * (index + 1), &v, sizeof v);
}

Word TLevelTable::operator[](int level) const
{
  // Levels count from 1 while the array counts from 0: EasyProblemsOnLevel[3] reads Values[2],
  // which is 7.
  if (level < 1 || level > MaxLevel) throw ERangeError("Range check error");
  return Values[level - 1];
}

Word TDifficultyTable::operator[](int difficulty) const
{
  if (difficulty < dfEasy || difficulty > dfHard) throw ERangeError("Range check error");
  return Values[difficulty];
}

// One column for each level, 1 to 5. Level 1 has 4 easy, 1 medium and 0 hard, 5 in all; level 5
// has 15 + 10 + 8 = 33.
const TLevelTable EasyProblemsOnLevel = {{4, 4, 7, 10, 15}};
const TLevelTable MediumProblemsOnLevel = {{1, 2, 3, 6, 10}};
const TLevelTable HardProblemsOnLevel = {{0, 1, 2, 4, 8}};
// These three are indexed by difficulty, easy first. The bonus grows with difficulty while the
// penalty shrinks: an easy problem solved after two wrong replies brings 10 - 2 * 4 = 2 points, a
// hard one 30 - 2 * 1 = 28.
const TDifficultyTable SolveBonus = {{10, 20, 30}};
const TDifficultyTable WrongPenalty = {{4, 2, 1}};
const TDifficultyTable AnswerPrice = {{20, 30, 40}};

// ---------------------------------------------------------------------------------------
// Lists

void TUsedIdList::Add(Word id)
{
  // Only the capacity is checked here. An id added twice is stored twice, so a caller that wants
  // unique ids asks Contains first.
  if (FCount >= CapacityValue) throw EInternalError("The list of dealt problems is full.");
  FIds[FCount++] = id;
}

void TUsedIdList::Clear()
{
  std::memset(FIds, 0, sizeof FIds);
  FCount = 0;
}

bool TUsedIdList::Contains(Word id) const
{
  // Searches only the first FCount slots; the cleared ones behind them hold 0 and would otherwise
  // make id 0 look used.
  return std::find(FIds, FIds + FCount, id) != FIds + FCount;
}

void TUsedIdList::LoadFromArray(const Word* ids, Word count)
{
  // A zero count leaves the present ids in place, unlike TProblemsList::LoadFromArray, which then
  // empties its list. The capacity test comes before Clear, so a refused load changes nothing.
  if (count == 0) return;
  if (count > CapacityValue) throw EInternalError("Length of the UsedIdList - too small.");
  Clear();
  std::memcpy(FIds, ids, count * sizeof(Word));
  FCount = count;
}

void TUsedIdList::SaveToArray(Word* ids, Word& count) const
{
  // The caller's array must have room for FCount ids; SaveToRegistry passes one of full capacity.
  if (FCount > 0) std::memcpy(ids, FIds, FCount * sizeof(Word));
  count = FCount;
}

void TProblemsList::Add(Word id)
{
  if (FCount >= CapacityValue) throw EInternalError("The level's problem list is full.");
  // A newly dealt problem starts with no wrong tries, unsolved and with its answer closed.
  FItems[FCount] = TProblemState{id, 0, 0, 0};
  ++FCount;
}

void TProblemsList::Clear()
{
  std::memset(static_cast<void*>(FItems), 0, sizeof FItems);
  FCount = 0;
}

void TProblemsList::GetItem(Integer index, TProblemState& entry) const
{
  if (index < 0 || index >= FCount) throw EListError("List index out of bounds.");
  entry = FItems[index];
}

Word TProblemsList::CountSolved() const
{
  // An empty list is an error and not a count of 0, so callers must deal the level's problems
  // before they ask.
  if (FCount == 0) throw EInternalError("No Problems in problem list.");
  return static_cast<Word>(
      std::count_if(FItems, FItems + FCount, [](const TProblemState& e) { return e.Solved == 1; }));
}

// Returns a pointer into the list's own array, so callers change the entry in place. It must not
// be kept across Clear or LoadFromArray, which overwrite the slots. Null means the problem isn't
// on this level.
PProblemState TProblemsList::Find(Word id)
{
  for (int i = 0; i < FCount; ++i)
    if (FItems[i].Id == id) return &FItems[i];
  return nullptr;
}

void TProblemsList::LoadFromArray(const TProblemState* entries, Word count)
{
  if (count > CapacityValue) throw EInternalError("Length of the ProblemsList too small.");
  Clear();
  if (count > 0) std::memcpy(static_cast<void*>(FItems), entries, count * sizeof(TProblemState));
  FCount = count;
}

void TProblemsList::SaveToArray(TProblemState* entries, Word& count) const
{
  if (FCount > 0) std::memcpy(static_cast<void*>(entries), FItems, FCount * sizeof(TProblemState));
  count = FCount;
}

// ---------------------------------------------------------------------------------------
// Player

const AnsiString UsersInfoKey = "\\Software\\Brenvoll\\Tazmerin\\Users info\\";

TUser::TUser()
    : FUsedProblems(std::make_unique<TUsedIdList>()),
      FProblemsOnLevel(std::make_unique<TProblemsList>())
{
}

TUser::TUser(const AnsiString& name, Byte labelIndex) : TUser()
{
  FName = name;
  // Must be set before LoadPicture, which uses it as the resource number.
  FLabelIndex = labelIndex;
  FLevel = 1;
  LoadPicture();
  FScores = InitialScores;
}

TUser::~TUser() = default;

void TUser::LoadPicture()
{
  // Loaded into a local bitmap first: if the resource can't be read and this throws, FPicture
  // still holds the former picture.
  auto picture = std::make_unique<TBitmap>();
  picture->LoadFromResourceID(MediaModule, FLabelIndex);
  FPicture = std::move(picture);
}

namespace {

// A stored count: must exist as a 32-bit integer, must not be negative and must fit.
Word ReadCount(TRegistry& reg, const AnsiString& name, int capacity, const char* tooLong)
{
  Integer n = reg.ReadInteger(name);
  if (n < 0) throw ERangeError("Range check error");
  if (n > capacity) throw EInternalError(tooLong);
  return static_cast<Word>(n);
}

}  // namespace

TUser* TUser::CreateFromRegistry(const AnsiString& keyPath)
{
  // Owned by a smart pointer while it is being filled, so any exception below frees the half-read
  // player. Only the last line hands it to the caller, who must free it.
  std::unique_ptr<TUser> user(new TUser());
  {
    TRegistry reg;
    reg.SetRootKey(HKEY_CURRENT_USER);
    if (!reg.OpenKeyReadOnly(keyPath)) throw EInternalError("%s does not exist!", {keyPath});
    user->FName = reg.ReadString("Name");
    user->FScores = reg.ReadInteger("Scores");
    user->FLevel = static_cast<Byte>(reg.ReadInteger("Level"));
    user->FLabelIndex = static_cast<Byte>(reg.ReadInteger("Label Index"));
    user->FLD = static_cast<Word>(reg.ReadInteger("LD"));
    user->FMD = static_cast<Word>(reg.ReadInteger("MD"));
    user->FHD = static_cast<Word>(reg.ReadInteger("HD"));
    user->FLU = static_cast<Word>(reg.ReadInteger("LU"));
    user->FMU = static_cast<Word>(reg.ReadInteger("MU"));
    user->FHU = static_cast<Word>(reg.ReadInteger("HU"));

    Word n = ReadCount(reg, "Used Problems count", TUsedIdList::Capacity(),
                       "Length of the UsedIdList - too small.");
    // With a count of 0 there is no block to read, and the new player's list is already empty.
    if (n != 0) {
      std::vector<Word> ids(n, 0);
      reg.ReadBinaryData("Used Problems Info", ids.data(), n * static_cast<Integer>(sizeof(Word)));
      user->FUsedProblems->LoadFromArray(ids.data(), n);
    }

    Word m = ReadCount(reg, "Problems on Level count", TProblemsList::Capacity(),
                       "Length of the ProblemsList too small.");
    if (m != 0) {
      std::vector<TProblemState> entries(m);
      reg.ReadBinaryData("Problems on Level Info", entries.data(),
                         m * static_cast<Integer>(sizeof(TProblemState)));
      user->FProblemsOnLevel->LoadFromArray(entries.data(), m);
    }
    reg.CloseKey();
  }
  // Comes after the values are read because it needs FLabelIndex. A failure here also discards the
  // player, so a returned one always has a picture.
  user->LoadPicture();
  return user.release();
}

void TUser::SaveToRegistry()
{
  TRegistry reg;
  reg.SetRootKey(HKEY_CURRENT_USER);
  // `true` creates the key when it is absent, which is how a new player first enters the store.
  if (!reg.OpenKey(UsersInfoKey + FName + "\\", true)) return;
  reg.WriteString("Name", FName);
  reg.WriteInteger("Scores", FScores);
  reg.WriteInteger("Level", FLevel);
  reg.WriteInteger("Label Index", FLabelIndex);
  reg.WriteInteger("LD", FLD);
  reg.WriteInteger("MD", FMD);
  reg.WriteInteger("HD", FHD);
  reg.WriteInteger("LU", FLU);
  reg.WriteInteger("MU", FMU);
  reg.WriteInteger("HU", FHU);

  // Sized for the full capacity, so SaveToArray can't write past the end whatever the list holds.
  Word ids[TUsedIdList::CapacityValue];
  Word n = 0;
  FUsedProblems->SaveToArray(ids, n);
  reg.WriteInteger("Used Problems count", n);
  // The block has no length of its own that the loader relies on: 3 ids are written as 6 bytes,
  // and CreateFromRegistry works that size out again from the count stored above.
  reg.WriteBinaryData("Used Problems Info", ids, n * static_cast<Integer>(sizeof(Word)));

  TProblemState entries[TProblemsList::CapacityValue];
  Word m = 0;
  FProblemsOnLevel->SaveToArray(entries, m);
  reg.WriteInteger("Problems on Level count", m);
  // Entries are stored as raw memory, so the layout of TProblemState is part of the stored format;
  // changing its fields makes existing records unreadable.
  reg.WriteBinaryData("Problems on Level Info", entries,
                      m * static_cast<Integer>(sizeof(TProblemState)));
  // Closing applies the record to the store in one save.
  reg.CloseKey();
}

// ---------------------------------------------------------------------------------------
// Problem

TProblem::TProblem(Word id, TDifficulty difficulty, const AnsiString& name,
                   const AnsiString& imageFile, const AnsiString& dataFile)
    : FId(id), FName(name), FImageFile(imageFile), FDataFile(dataFile), FDifficulty(difficulty)
{
}

// Copies only what identifies the problem. Picture, text, questions and answer are left out, so
// the copy needs its own LoadData before it can be shown or judged.
TProblem::TProblem(const TProblem* source)
    : FId(source->FId),
      FName(source->FName),
      FImageFile(source->FImageFile),
      FDataFile(source->FDataFile),
      FDifficulty(source->FDifficulty)
{
}

TProblem::~TProblem() { UnloadData(); }

namespace {

// A length field of the data file: a negative one is not in the format, and one longer than
// what the file still holds is a short read, found before anything is allocated for it.
Integer ReadLength(TStream& f, const TProblem& p)
{
  Integer len = 0;
  f.ReadBuffer(&len, sizeof len);
  if (len < 0)
    throw ELoadError("Bad format of the text file %s for the problem id - %d", {p.FDataFile, p.FId});
  if (len > f.Size() - f.Position()) throw EReadError("Stream read error");
  return len;
}

}  // namespace

// Reads the data file strictly in order: signature, text, answer kind, answer block, questions,
// answer text. Each part begins where the last one ended, so no read can be moved or skipped. If
// one throws, the parts already loaded stay until UnloadData or the next load.
void TProblem::LoadData()
{
  FImage = std::make_unique<TBitmap>();
  if (!FileExists(FImageFile))
    throw ELoadError("The BitMap for the problem id - %d is missing!", {FId});
  ReadJpegFile(FImageFile, 24, FImage.get(), 0);

  std::unique_ptr<TFileStream> f;
  try {
    f = std::make_unique<TFileStream>(FDataFile, fmOpenRead | fmShareDenyWrite);
  } catch (const EFOpenError&) {
    throw ELoadError("Can not open the text file %s for the problem id - %d", {FDataFile, FId});
  }

  char signature = 0;
  // An empty file fails here as well, since Read then returns 0 and not 1.
  if (f->Read(&signature, 1) != 1 || signature != 'M')
    throw ELoadError("Bad format of the text file %s for the problem id - %d", {FDataFile, FId});

  FText = std::make_unique<TStringStream>();
  // A length of 0 must not reach CopyFrom, where by VCL convention 0 asks for the whole source
  // from its start. The text simply stays empty.
  if (Integer t = ReadLength(*f, *this)) FText->CopyFrom(f.get(), t);

  f->ReadBuffer(&FAnswerKind, 1);
  // The full block is read whatever the answer kind, so the size of Bytes is part of the file
  // format.
  f->ReadBuffer(FAnswer.Bytes, sizeof FAnswer.Bytes);

  FQuestions = std::make_unique<TStringList>();
  Byte k = 0;
  f->ReadBuffer(&k, 1);
  for (int i = 0; i < k; ++i) {
    // A size byte L, then L bytes that begin with the character count. A count that claims
    // more characters than the entry holds is cut to what the entry holds.
    Byte entry[256] = {};
    Byte l = 0;
    f->ReadBuffer(&l, 1);
    if (l > 0) f->ReadBuffer(entry, l);
    // With L = 5 and a claimed count of 9, min(9, 4) keeps 4 characters. With L = 1 only the count
    // byte is there, so the question is empty; with L = 0 not even that was read.
    int n = l > 0 ? std::min<int>(entry[0], l - 1) : 0;
    FQuestions->Add(AnsiString(reinterpret_cast<const char*>(entry + 1), static_cast<size_t>(n)));
  }

  FAnswerText = std::make_unique<TStringStream>();
  if (Integer s = ReadLength(*f, *this)) FAnswerText->CopyFrom(f.get(), s);
}

void TProblem::UnloadData()
{
  // Resetting an empty pointer does nothing, so this may be called twice or before any load. The
  // getters return empty strings afterwards.
  FText.reset();
  FAnswerText.reset();
  FQuestions.reset();
  FImage.reset();
}

AnsiString TProblem::GetText() const { return FText ? FText->DataString() : AnsiString(); }

AnsiString TProblem::GetAnswerText() const
{
  return FAnswerText ? FAnswerText->DataString() : AnsiString();
}

// Reads the answer kind and block that LoadData filled in, so the problem must be loaded first. It
// changes neither the player nor the problem; an unknown kind counts as wrong.
bool TProblem::Judge(const TAnswerBlock& reply) const
{
  switch (FAnswerKind) {
    case akInteger:
      return reply.Number() == FAnswer.Number();
    case akText:
    case akChoice: {
      // Length byte and characters, byte for byte; a reply holds at most 12 characters.
      size_t n = reply.TextLength();
      if (n > MaxAnswerText) return false;
      // n + 1 takes in the length byte, so a reply that is only the beginning of the answer fails
      // at once: "12" against "123" compares 2 with 3. Bytes behind the text are not compared.
      return std::memcmp(reply.Bytes, FAnswer.Bytes, n + 1) == 0;
    }
    case akTime:
      return reply.Time() == FAnswer.Time();
    case akIntegerList: {
      // A stored answer holds 1 to 7 numbers; any other count matches no reply.
      int c = FAnswer.Count();
      if (c < 1 || c > MaxAnswerNumbers) return false;
      // Position counts: 1, 2 does not match a stored 2, 1.
      for (int i = 0; i < c; ++i)
        if (reply.Numbers(i) != FAnswer.Numbers(i)) return false;
      return true;
    }
  }
  return false;
}

bool TProblem::CheckAnswer(TUser* user, TAnswerBlock reply)
{
  bool right = Judge(reply);
  // Without a player the reply is only judged, and no points, counters or entries change.
  if (!user) return right;
  // The entry exists for every problem dealt on the player's level; a problem judged outside
  // the level still scores, and only the missing entry goes without an update. Only the
  // three difficulties that the game deals carry points and counters.
  PProblemState entry = user->FProblemsOnLevel->Find(FId);
  // Guards each use of the difficulty as an index below: the counter arrays have three elements,
  // and the price tables throw beyond dfHard.
  const bool scored = FDifficulty <= dfHard;
  Word* rightCounters[3] = {&user->FLD, &user->FMD, &user->FHD};
  Word* wrongCounters[3] = {&user->FLU, &user->FMU, &user->FHU};
  if (right) {
    if (scored) user->FScores += SolveBonus[FDifficulty];
    if (entry) {
      entry->Solved = 1;
      // A solved problem's answer counts as opened, so a later BuyAnswer shows it for nothing.
      entry->AnswerOpened = 1;
    }
    if (scored) ++*rightCounters[FDifficulty];
  } else {
    if (scored) ++*wrongCounters[FDifficulty];
    if (entry) ++entry->WrongTries;
    if (scored) user->FScores -= WrongPenalty[FDifficulty];
  }
  return right;
}

bool TProblem::BuyAnswer(TUser* user)
{
  // Needs a player, unlike CheckAnswer. An answer already opened is given again without charge.
  PProblemState entry = user->FProblemsOnLevel->Find(FId);
  if (entry && entry->AnswerOpened != 0) return true;
  Integer price = AnswerPrice[FDifficulty];
  // Exactly enough is enough: with 30 points a medium answer at 30 can be bought and leaves 0. A
  // refusal returns before anything has changed.
  if (price > user->FScores) return false;
  user->FScores -= price;
  if (entry) entry->AnswerOpened = 1;
  return true;
}

// Takes the state by value, as it was when the object was made. Later changes to the player's
// entry show up here only through the two overrides below.
TProblemEx::TProblemEx(const TProblem* source, TProblemState state)
    : TProblem(source), FWrongTries(state.WrongTries), FSolved(state.Solved)
{
  FAnswerOpened = state.AnswerOpened;
}

bool TProblemEx::CheckAnswer(TUser* user, TAnswerBlock reply)
{
  // The base call updates the player and its level entry; the lines after it repeat the change on
  // this object's own state, which would otherwise go stale. That happens for a null player too.
  bool right = TProblem::CheckAnswer(user, reply);
  if (right) {
    FSolved = 1;
    FAnswerOpened = 1;
  } else {
    ++FWrongTries;
  }
  return right;
}

bool TProblemEx::BuyAnswer(TUser* user)
{
  bool result = TProblem::BuyAnswer(user);
  // Set on every success, including the free one for an answer that was open before.
  if (result) FAnswerOpened = 1;
  return result;
}

// ---------------------------------------------------------------------------------------
// Media

HMODULE MediaModule = nullptr;
// The sounds are global resource handles that start as null; PlayResourceSound turns one into a
// memory pointer at each use.
HGLOBAL ClickSound = nullptr;
HGLOBAL ErrorSound = nullptr;
HGLOBAL TrueAnswerSound = nullptr;
HGLOBAL FalseAnswerSound = nullptr;
HGLOBAL LevelUpSound = nullptr;
HCURSOR CustomCursor = nullptr;

void PlayResourceSound(HGLOBAL sound)
{
  // SND_ASYNC returns at once and goes on reading the memory while the sound plays, so the data
  // must outlive the call. Resource data does, as long as its module stays loaded. A new sound
  // cuts off the one still playing.
  PlaySoundA(static_cast<LPCSTR>(LockResource(sound)), nullptr, SND_MEMORY | SND_ASYNC);
}

void PlayClickSound(TObject* sender) { PlayResourceSound(ClickSound); }
