// The standard message dialog.
#pragma once

#include "Controls.h"

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp };
using TMsgDlgButtons = Set<TMsgDlgBtn, mbYes, mbHelp>;
inline constexpr TMsgDlgButtons mbYesNoCancel{mbYes, mbNo, mbCancel};
inline constexpr TMsgDlgButtons mbOKCancel{mbOK, mbCancel};
inline constexpr TMsgDlgButtons mbAbortRetryIgnore{mbAbort, mbRetry, mbIgnore};

// Shows the message modally over the application with the type's icon and caption
// ("Предупреждение", "Ошибка", "Информация", "Подтверждение"; Application->Title for
// mtCustom) and returns the modal result of the button chosen (mrOk, mrYes...). The buttons
// are those of the Windows message box that holds them: OK; OK and Cancel; Yes and No; Yes,
// No and Cancel; Retry and Cancel; Abort, Retry and Ignore. A set no message box has comes as
// the nearest (All, No to all, Yes to all and Help are not offered). The box is the one of
// MessageBoxA, so tests answer it through its hook. The help context is not used.
int MessageDlg(const AnsiString& msg, TMsgDlgType type, TMsgDlgButtons buttons, int helpCtx);
// The message with an OK button and Application->Title as caption.
void ShowMessage(const AnsiString& msg);
