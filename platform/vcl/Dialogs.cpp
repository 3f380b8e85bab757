/*
 * Turns message requests into calls of MessageBoxA, mapping the button set to a box style and the
 * dialog type to an icon and caption.
 */
#include "Dialogs.h"

#include "Forms.h"

namespace {

// Tests run from the most specific set to the least, so {mbYes, mbNo, mbCancel} gives
// MB_YESNOCANCEL before the lone Cancel test is reached.
UINT BoxButtons(TMsgDlgButtons b)
{
  const bool yes = b.Contains(mbYes) || b.Contains(mbYesToAll), no = b.Contains(mbNo) || b.Contains(mbNoToAll);
  const bool cancel = b.Contains(mbCancel);
  if (yes && no) return cancel ? MB_YESNOCANCEL : MB_YESNO;
  // Must precede the mbRetry test, since mbAbortRetryIgnore also contains mbRetry.
  if (b.Contains(mbAbort) || b.Contains(mbIgnore)) return MB_ABORTRETRYIGNORE;
  if (b.Contains(mbRetry)) return MB_RETRYCANCEL;
  if (cancel) return MB_OKCANCEL;
  // An empty set also ends here.
  return MB_OK;
}

}  // namespace

int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int)
{
  UINT icon = 0;
  AnsiString caption;
  switch (type) {
    case mtWarning:
      icon = MB_ICONWARNING;
      // MessageBoxA takes ANSI text, hence the conversion.
      caption = Utf8ToAnsi("Предупреждение");
      break;
    case mtError:
      icon = MB_ICONERROR;
      caption = Utf8ToAnsi("Ошибка");
      break;
    case mtInformation:
      icon = MB_ICONINFORMATION;
      caption = Utf8ToAnsi("Информация");
      break;
    case mtConfirmation:
      icon = MB_ICONQUESTION;
      caption = Utf8ToAnsi("Подтверждение");
      break;
    // The icon stays 0, so the box shows none.
    default: caption = Application->Title(); break;
  }
  // The box's button IDs are the modal results of the same names.
  return MessageBoxA(nullptr, msg.c_str(), caption.c_str(), BoxButtons(buttons) | icon | MB_TASKMODAL);
}

void ShowMessage(const AnsiString& msg)
{
  // With no owner window, MB_TASKMODAL is what disables the thread's other top-level windows.
  MessageBoxA(nullptr, msg.c_str(), Application->Title().c_str(), MB_OK | MB_TASKMODAL);
}
