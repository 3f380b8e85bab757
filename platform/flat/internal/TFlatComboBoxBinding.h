// Layer-internal: what the flat combo box's rules (TFlatComboBoxUnit.cpp) ask of the toolkit,
// in the layer's own types. TFlatComboBoxUnitQt.cpp holds the parts behind it: the line edit
// of the typed text and the drop-down list.
#pragma once

#include <memory>

#include "TFlatComboBoxUnit.h"

// The width of the arrow button at the box's right.
constexpr int kComboArrowWidth = 16;

struct TFlatComboBox::TParts {
  explicit TParts(TFlatComboBox* combo) : Combo(combo) {}
  virtual ~TParts() = default;
  TParts(const TParts&) = delete;
  TParts& operator=(const TParts&) = delete;

  // The parts of a new box, before its line edit is made.
  static std::unique_ptr<TParts> Make(TFlatComboBox* combo);

  // Makes the line edit, the box's client widget; what the user types goes to the box.
  virtual void MakeEditor() = 0;
  // Puts the text into the line edit when it holds another.
  virtual void SetEditText(const AnsiString& text) = 0;
  virtual void SelectAllText() = 0;
  // The longest text that can be typed (0: no limit).
  virtual void SetMaxLength(int length) = 0;
  // The line edit's font and colours.
  virtual void ApplyFont(const TFont& font) = 0;
  // csDropDownList: no typing, the box itself takes the focus and the keys; otherwise the
  // line edit shows `text` and takes them. The focus, when the box had it (`focused`), stays.
  virtual void ApplyStyle(TComboBoxStyle style, bool focused, const AnsiString& text) = 0;

  // The drop-down list.
  virtual bool ListShown() const = 0;
  virtual void OpenList() = 0;
  virtual void CloseList() = 0;
  // The items changed: a shown list follows them.
  virtual void ItemsChanged() = 0;

  // The box is going: no part calls it any more.
  virtual void Detach() = 0;

  // The toolkit's parts (TFlatComboBoxUnitQt.cpp); nested, as TParts is the box's own.
  struct TQtParts;

protected:
  // The user changed the typed text.
  void Typed(const AnsiString& text) { Combo->EditChanged(text); }

  TFlatComboBox* Combo;
};
