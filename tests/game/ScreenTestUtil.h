// Helpers of the problem screens' tests: the program's folder, catalogues of their own, the
// shared message box's answers, the answer key of the built content, input on the screens.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "GameFixture.h"
#include "MyGameClasses.h"

class QTimer;

namespace screens {

// The shared message box's texts the screens show.
inline const AnsiString kRight = "Поздравляем с правильным ответом!";
inline const AnsiString kWrong = "Ответ неправильный, подумайте получше!";
inline const AnsiString kLevelUp = "Поздравляем с переходом на новый уровень!";
inline const AnsiString kVictory = "Поздравляем с победой!";
inline const AnsiString kClose = "Хотите выйти в главное меню?";

// While it lives, the program's folder (where the screens read list.lst) is `dir`.
class ProgramFolder {
public:
  explicit ProgramFolder(const std::string& dir);
  ~ProgramFolder();
};

// A folder of the game's layout with a list.lst of its own; Data and Images are links to the
// build's content, so its sections may name the real files.
class CatalogueFolder {
public:
  explicit CatalogueFolder(const std::string& listText);
  const std::string& Path() const { return FPath; }

private:
  TempDir FDir{"catalogue"};
  std::string FPath;
};

// The section of the build's catalogue for that id, as list.lst holds it.
std::string CatalogueSection(Word id);

// The build's catalogue, read once.
const TList* BuiltCatalogue();
// Ids of the built catalogue of one difficulty, in catalogue order.
std::vector<Word> IdsOf(TDifficulty d);

// A reply as a player types it into the answer dialog, for one problem of the built content:
// the answer kind, the right answer's text (a number, a word, "hh:mm:ss", the choice, or
// the numbers one per entry) and a wrong one.
struct TAnswerKey {
  TAnswerKind Kind = akInteger;
  std::vector<AnsiString> Right;
  std::vector<AnsiString> Wrong;
};
TAnswerKey AnswerKeyOf(Word id);


// Types the reply into the answer dialog (TQForm) as a player does, entry by entry, and
// presses Enter. Choices and the names of numbers are picked with the keyboard.
void TypeReply(TForm* dialog, TAnswerKind kind, const std::vector<AnsiString>& reply);

// The next modal form is the answer dialog: types `reply` (or cancels it with Esc when
// `reply` is empty). An error notice of the dialog fails the test.
void AnswerDialog(TAnswerKind kind, std::vector<AnsiString> reply);

// The next modal form is the shared message box: records its text and kind, then answers
// (true: the first button, "Да" or "Ok"; false: "Нет").
struct TNotice {
  bool Shown = false;
  AnsiString Text;
  bool Question = false;
};
void AnswerNotice(TNotice& seen, bool yes = true, std::function<void()> whileShown = {});

// While it lives, every shared message box that shows is answered and its text recorded:
// with the first button ("Да", "Ok") when `yes` says so for its text, else with "Нет" (or
// "Ok"). With `closeOthers`, any other modal window is cancelled and recorded as
// "window " + its name: for steps that must show nothing. `seen` looks at each notice
// before it is answered.
class NoticeGuard {
public:
  explicit NoticeGuard(std::function<bool(const AnsiString& text)> yes = {}, bool closeOthers = true,
                       std::function<void(const AnsiString& text)> seen = {});
  ~NoticeGuard();
  const std::vector<AnsiString>& Texts() const { return *FTexts; }

private:
  std::shared_ptr<std::vector<AnsiString>> FTexts = std::make_shared<std::vector<AnsiString>>();
  QTimer* FTimer = nullptr;
};

// The next modal form is closed with Esc (the solution viewer, say), after `whileShown`.
void CloseNextModal(std::function<void(TForm*)> whileShown = {});

// While it lives, the standard boxes (MessageBoxA: the error dialogs, the application's
// exception report) are answered with their first button and their texts recorded.
class StandardBoxLog {
public:
  StandardBoxLog();
  ~StandardBoxLog();
  const std::vector<AnsiString>& Texts() const { return *FTexts; }

private:
  std::shared_ptr<std::vector<AnsiString>> FTexts = std::make_shared<std::vector<AnsiString>>();
};

// Pixels equal, size included.
bool SameBitmap(const TBitmap* a, const TBitmap* b);
// A named bitmap of the media module.
std::unique_ptr<TBitmap> MediaBitmap(const AnsiString& name);

// Sends one wheel notch (delta 120 or -120) as the pointer over the control turns it.
void Wheel(TControl* over, int delta);
// A double click at a control's point (client coordinates), through its window.
void DoubleClickAt(TControl* control, int x, int y);
// A left click at a control's point (client coordinates), through its window.
void ClickAt(TControl* control, int x, int y);

}  // namespace screens
