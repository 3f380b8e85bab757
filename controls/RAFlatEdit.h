// RAFlatEdit: the answer dialog's flat edit for numbers and short texts. Its text lies
// against the right edge (the edit is made multi-line and right-aligned), and it has no
// context menu: a right click or the menu key opens nothing and fires no OnContextPopup.
#pragma once

#include "TFlatEditUnit.h"

class TRAFlatEdit : public TFlatEdit {
public:
  using TFlatEdit::TFlatEdit;

  void Dispatch(TMessage& message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  // Swallows the message: no menu, no event, nothing passed on to the parent.
  void WMContextMenu(TMessage& Message);
};
