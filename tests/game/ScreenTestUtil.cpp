/*
 * Drives the problem screens the way a player would and supplies the catalogue data the tests
 * compare with. Content questions are answered from one catalogue that is loaded on first use and
 * then shared. A modal window blocks the step that opens it, so the helpers that answer one are
 * armed beforehand and do their work from a timer or a hook while it is up. Texts recorded by the
 * guards live in shared storage that their callbacks hold too. Mouse input goes through the
 * control's window, so a click takes the usual route to the control.
 */
#include "ScreenTestUtil.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCursor>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>
#include <filesystem>

#include "Catalogue.h"
#include "ControlsQt.h"
#include "AnsiQt.h"
#include "MessageBoxFormUnit.h"
#include "ReplyFormUnit.h"
#include "SysUtils.h"
#include "VclHooks.h"
#include "WinMisc.h"

namespace fs = std::filesystem;

namespace screens {

// The folder is given as that of a program file inside it. The destructor sets an empty name, not
// the previous one, so these objects do not nest: once an inner one ends, the outer one's folder
// is no longer set.
ProgramFolder::ProgramFolder(const std::string& dir) { SetProgramFileName(dir + "/Puzzles"); }

ProgramFolder::~ProgramFolder() { SetProgramFileName({}); }

// FDir is declared before FPath, so the folder exists by the time its path is taken here.
CatalogueFolder::CatalogueFolder(const std::string& listText) : FPath(FDir.Str())
{
  WriteFileText(FDir / "list.lst", listText);
  fs::create_directory_symlink(fs::path(GameDir()) / "Data", FDir / "Data");
  fs::create_directory_symlink(fs::path(GameDir()) / "Images", FDir / "Images");
}

const TList* BuiltCatalogue()
{
  // Filled on the first call and kept for the rest of the run, so problem pointers taken from it
  // stay usable between tests.
  static TList* catalogue = [] {
    auto* list = new TList;
    LoadCatalogue(list, GameDir());
    return list;
  }();
  return catalogue;
}

// Each line ends in CR LF, the last one included, so sections can be joined with a plain +. An
// unknown id fails the test but returns an empty text, and the caller carries on.
std::string CatalogueSection(Word id)
{
  for (int i = 0; i < BuiltCatalogue()->Count(); ++i) {
    const TProblem* p = BuiltCatalogue()->At<TProblem>(i);
    if (p->FId != id) continue;
    return "[" + std::to_string(id) + "]\r\nDifficult=" + std::to_string(p->FDifficulty) + "\r\nName=" + p->FName +
           "\r\nImageFN=" + ExtractFileName(p->FImageFile) + "\r\nDataFN=" + ExtractFileName(p->FDataFile) + "\r\n";
  }
  ADD_FAILURE() << "no problem " << id << " in the built catalogue";
  return {};
}

std::vector<Word> IdsOf(TDifficulty d)
{
  std::vector<Word> ids;
  for (int i = 0; i < BuiltCatalogue()->Count(); ++i)
    if (BuiltCatalogue()->At<TProblem>(i)->FDifficulty == d) ids.push_back(BuiltCatalogue()->At<TProblem>(i)->FId);
  return ids;
}

namespace {

AnsiString TimeText(long long secondsOfDay)
{
  // Wraps into one day, negative values too: 23:59:30 plus a minute is 86430, which becomes 30 and
  // prints as 00:00:30. It also keeps the hours to two digits, so the text fits the buffer.
  secondsOfDay = ((secondsOfDay % 86400) + 86400) % 86400;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", secondsOfDay / 3600, secondsOfDay / 60 % 60,
                secondsOfDay % 60);
  return buf;
}

}  // namespace

TAnswerKey AnswerKeyOf(Word id)
{
  TAnswerKey key;
  const TProblem* source = nullptr;
  for (int i = 0; i < BuiltCatalogue()->Count() && !source; ++i)
    if (BuiltCatalogue()->At<TProblem>(i)->FId == id) source = BuiltCatalogue()->At<TProblem>(i);
  if (!source) {
    ADD_FAILURE() << "no problem " << id;
    return key;
  }
  // The data is loaded into a local problem, so the shared catalogue's entry is not the one that
  // loads it.
  TProblem p(source);
  p.LoadData();
  key.Kind = p.FAnswerKind;
  const TAnswerBlock& a = p.FAnswer;
  switch (p.FAnswerKind) {
    case akInteger:
      key.Right = {IntToStr(a.Number())};
      key.Wrong = {IntToStr(a.Number() + 1)};
      break;
    case akText: {
      AnsiString text = a.Text().substr(0, a.TextLength());
      key.Right = {text};
      // A text already at full length loses its last character, since the dialog's limit leaves no
      // room to add one.
      key.Wrong = {text.size() < MaxAnswerText ? text + "я" : text.substr(0, text.size() - 1)};
      break;
    }
    case akChoice: {
      AnsiString text = a.Text().substr(0, a.TextLength());
      key.Right = {text};
      // Takes the first entry after entry 0 that differs from the right answer.
      for (int i = 1; i < p.FQuestions->Count() && key.Wrong.empty(); ++i)
        if (p.FQuestions->Get(i) != text) key.Wrong = {p.FQuestions->Get(i)};
      break;
    }
    case akTime: {
      // The time is a fraction of a day: 0.5 gives 43200 seconds, 12:00:00. Rounding matters
      // because a product just under a whole second would otherwise lose that second.
      const long long seconds = std::llround(a.Time() * 86400.0);
      key.Right = {TimeText(seconds)};
      key.Wrong = {TimeText(seconds + 60)};
      break;
    }
    case akIntegerList:
      for (int i = 0; i < a.Count(); ++i) key.Right.push_back(IntToStr(a.Numbers(i)));
      // Only the first number is changed, so one wrong entry among right ones must be enough to
      // fail. The list needs at least one number.
      key.Wrong = key.Right;
      key.Wrong[0] = IntToStr(a.Numbers(0) + 1);
      break;
  }
  return key;
}

// Call this before the step that opens the box. `seen` is held by reference and written from the
// timer, so it must outlive the wait of up to five seconds.
void AnswerNotice(TNotice& seen, bool yes, std::function<void()> whileShown)
{
  // Waits for the message box itself: other modal windows (the answer dialog) may come first.
  auto* timer = new QTimer(qApp);
  auto waited = std::make_shared<int>(0);
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, waited, &seen, yes, whileShown] {
    // The result is still mrNone only while the box is unanswered, so a box that is already
    // closing is not taken for a new one.
    if (MessageBoxForm->Visible() && MessageBoxForm->FormState().Contains(fsModal) &&
        MessageBoxForm->ModalResult() == mrNone) {
      // Stopped before the callback and the click, as either may run events and let another tick
      // answer again. The timer is inside its own signal here, hence the deferred deletion.
      timer->stop();
      timer->deleteLater();
      seen.Shown = true;
      seen.Text = MessageBoxForm->Text->Caption();
      seen.Question = MessageBoxForm->CancelBtn->Visible();
      if (whileShown) whileShown();
      ClickControl(yes ? MessageBoxForm->OKButton : MessageBoxForm->CancelBtn);
      return;
    }
    // Counts nominal time, 10 ms a tick, so it gives up after 500 ticks.
    if ((*waited += 10) >= 5000) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the message box did not show";
    }
  });
  timer->start();
}

NoticeGuard::NoticeGuard(std::function<bool(const AnsiString& text)> yes, bool closeOthers,
                         std::function<void(const AnsiString& text)> seen)
    : FTimer(new QTimer)
{
  FTimer->setInterval(10);
  // Unlike AnswerNotice, this timer keeps running after an answer, so a series of boxes is handled
  // in turn until the guard is destroyed.
  QObject::connect(FTimer, &QTimer::timeout, [texts = FTexts, yes, closeOthers, seen] {
    if (MessageBoxForm->Visible() && MessageBoxForm->FormState().Contains(fsModal) &&
        MessageBoxForm->ModalResult() == mrNone) {
      const AnsiString text = MessageBoxForm->Text->Caption();
      texts->push_back(text);
      if (seen) seen(text);
      // A box without a second button can only be confirmed. A question gets the first button only
      // if `yes` is given and returns true, so a default guard declines every question.
      const bool first = !MessageBoxForm->CancelBtn->Visible() || (yes && yes(text));
      ClickControl(first ? MessageBoxForm->OKButton : MessageBoxForm->CancelBtn);
      return;
    }
    if (!closeOthers) return;
    // Any other window that should not have opened: noted by its name and closed.
    auto* other = dynamic_cast<TForm*>(ControlOfWidget(QApplication::activeModalWidget()));
    // Setting the result also marks the window as dealt with: later ticks skip it, and it is
    // recorded once.
    if (other && other != MessageBoxForm && other->Visible() && other->ModalResult() == mrNone) {
      texts->push_back("window " + other->Name());
      other->SetModalResult(mrCancel);
    }
  });
  FTimer->start();
}

NoticeGuard::~NoticeGuard() { delete FTimer; }

namespace {

int IndexOfItem(TStrings* items, const AnsiString& text)
{
  for (int i = 0; i < items->Count(); ++i)
    if (items->Get(i) == text) return i;
  // Returns the first index after the failure, so the dialog is still completed and the test does
  // not hang in it.
  ADD_FAILURE() << "no item " << text;
  return 0;
}

// Each step on the list may move the focus on (to the number's edit): the list takes it back.
void PickItem(TForm* dialog, TFlatComboBox* list, int index)
{
  list->SetFocus();
  // Home makes the count of Down presses equal the index: index 2 takes Home and two Downs.
  PressKey(dialog, Qt::Key_Home);
  for (int i = 0; i < index; ++i) {
    list->SetFocus();
    PressKey(dialog, Qt::Key_Down);
  }
  EXPECT_EQ(list->ItemIndex(), index);
}

}  // namespace

void TypeReply(TForm* dialog, TAnswerKind kind, const std::vector<AnsiString>& reply)
{
  auto* q = dynamic_cast<TQForm*>(dialog);
  ASSERT_NE(q, nullptr) << "the answer dialog is not up";
  switch (kind) {
    case akInteger:
    case akText:
      q->Edit->SetFocus();
      TypeText(dialog, reply.at(0));
      break;
    case akTime: {
      q->TimeEdit->SetFocus();
      PressKey(dialog, Qt::Key_Home);
      AnsiString digits;
      // Only digits are typed: "08:05:30" goes in as 080530, starting from the first position.
      for (char c : reply.at(0))
        if (c != ':') digits += c;
      TypeText(dialog, digits);
      break;
    }
    case akChoice: PickItem(dialog, q->List, IndexOfItem(q->List->Items(), reply.at(0))); break;
    case akIntegerList:
      // Reply entry i belongs to list item i, so the replies must be in the list's order.
      for (std::size_t i = 0; i < reply.size(); ++i) {
        PickItem(dialog, q->List, static_cast<int>(i));
        EXPECT_TRUE(q->Edit->Focused()) << "picking a name moves on to its number";
        PressKey(dialog, Qt::Key_End);
        // Clears what the edit held before. Twelve presses are enough for any 32-bit number, as
        // -2147483648 has eleven characters.
        for (int k = 0; k < 12; ++k) PressKey(dialog, Qt::Key_Backspace);
        TypeText(dialog, reply[i]);
      }
      break;
  }
  PressKey(dialog, Qt::Key_Return);

}

void AnswerDialog(TAnswerKind kind, std::vector<AnsiString> reply)
{
  // The callback runs after this function has returned, so it keeps its own copies of the
  // arguments.
  WhenModal([kind, reply](TForm* form) {
    ASSERT_NE(dynamic_cast<TQForm*>(form), nullptr) << "the answer dialog is not up";
    if (reply.empty()) {
      PressKey(form, Qt::Key_Escape);
      return;
    }
    // A refused entry shows an error notice (answered by whoever watches the notices) and
    // keeps the dialog open: a fault here, and the dialog is cancelled so the test goes on.
    TypeReply(form, kind, reply);
    if (form->ModalResult() == mrNone) {
      ADD_FAILURE() << "the answer dialog refused the reply";
      PressKey(form, Qt::Key_Escape);
    }
  });
}

void CloseNextModal(std::function<void(TForm*)> whileShown)
{
  WhenModal([whileShown](TForm* form) {
    if (whileShown) whileShown(form);
    PressKey(form, Qt::Key_Escape);
  });
}

StandardBoxLog::StandardBoxLog()
{
  // The box needs at least one button. There is a single hook, and the destructor clears it, so a
  // second log alive at the same time would take over from the first.
  SetMessageBoxHook([texts = FTexts](QMessageBox& box) {
    texts->push_back(FromQString(box.text()));
    box.buttons().front()->click();
  });
}

StandardBoxLog::~StandardBoxLog() { SetMessageBoxHook({}); }

bool SameBitmap(const TBitmap* a, const TBitmap* b)
{
  // Two missing bitmaps count as equal, one missing does not.
  if (!a || !b) return a == b;
  if (a->Width() != b->Width() || a->Height() != b->Height()) return false;
  for (int y = 0; y < a->Height(); ++y)
    for (int x = 0; x < a->Width(); ++x)
      if (a->GetPixel(x, y) != b->GetPixel(x, y)) return false;
  return true;
}

std::unique_ptr<TBitmap> MediaBitmap(const AnsiString& name)
{
  auto b = std::make_unique<TBitmap>();
  b->LoadFromResourceName(MediaModule, name);
  return b;
}

namespace {

QPoint WindowPoint(TControl* c, int x, int y)
{
  QWidget* w = ControlWidget(c);
  // Mouse events go to the top-level window, so the point is shifted by the control's place in it:
  // (20, 5) in a control at (272, 440) becomes (292, 445).
  return w->mapTo(w->window(), QPoint(x, y));
}

}  // namespace

void Wheel(TControl* over, int delta)
{
  QWidget* w = ControlWidget(over);
  const QPointF local(w->width() / 2, w->height() / 2);
  QWheelEvent e(local, w->mapToGlobal(local), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  // Delivered directly to the widget at its centre, and handled by the time this returns. The real
  // pointer is not moved.
  QApplication::sendEvent(w, &e);
}

void DoubleClickAt(TControl* control, int x, int y)
{
  // The list box reads the pointer's position, as it is when it handles a press.
  QCursor::setPos(ControlWidget(control)->mapToGlobal(QPoint(x, y)));
  QTest::mouseDClick(ControlWindow(control), Qt::LeftButton, Qt::NoModifier, WindowPoint(control, x, y));
}

void ClickAt(TControl* control, int x, int y)
{
  // The pointer goes there first for the same reason as in DoubleClickAt.
  QCursor::setPos(ControlWidget(control)->mapToGlobal(QPoint(x, y)));
  QTest::mouseClick(ControlWindow(control), Qt::LeftButton, Qt::NoModifier, WindowPoint(control, x, y));
}

}  // namespace screens
