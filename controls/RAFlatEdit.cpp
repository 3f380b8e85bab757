#include "RAFlatEdit.h"

void TRAFlatEdit::Dispatch(TMessage& message)
{
  if (message.Msg == WM_CONTEXTMENU)
    WMContextMenu(message);
  else
    TFlatEdit::Dispatch(message);
}

void TRAFlatEdit::CreateParams(TCreateParams& Params)
{
  TFlatEdit::CreateParams(Params);
  // A single-line edit ignores the alignment bits; a multi-line one honours them.
  Params.Style |= ES_MULTILINE | ES_RIGHT;
}

void TRAFlatEdit::WMContextMenu(TMessage&) {}
