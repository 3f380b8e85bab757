#include "MyMaskEdit.h"

void TMyMaskEdit::Dispatch(TMessage& message)
{
  if (message.Msg == WM_CONTEXTMENU)
    WMContextMenu(message);
  else
    TMaskEdit::Dispatch(message);
}

// The player is not told off: the caret already stands where the input falls short.
void TMyMaskEdit::ValidateError() {}

void TMyMaskEdit::WMContextMenu(TMessage&) {}
