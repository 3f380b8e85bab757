// MyMaskEdit: the answer dialog's time edit. It is the mask edit with two details changed:
// input that does not fill the mask is reported neither by a beep nor by an error (the
// focus still returns to the edit with the caret at the first place that fails, and the
// input stays as typed), and it has no context menu.
#pragma once

#include "Mask.h"

class TMyMaskEdit : public TMaskEdit {
public:
  using TMaskEdit::TMaskEdit;

  void Dispatch(TMessage& message) override;

protected:
  void ValidateError() override;
  // Swallows the message: no menu, no event, nothing passed on to the parent.
  void WMContextMenu(TMessage& Message);
};
