// The flat tab control of the flat component pack: a panel with a one-pixel ColorBorder
// frame that holds other controls, with a row of tabs along its top while it has tabs and
// TabHeight is above 0. With TabHeight 0 or no tabs it is a plain framed panel.
//
// Child controls are placed relative to its top-left corner, tabs or not. The body is Color
// (the parent's colour by default); the selected tab is drawn in Color joined to the body,
// the others in UnselectedColor. A left press on a tab selects it and runs OnChange.
#pragma once

#include <memory>

#include "../vcl/Controls.h"
#include "FlatUtilitys.h"

class TFlatTabControl : public TCustomControl {
public:
  explicit TFlatTabControl(TComponent* AOwner);
  ~TFlatTabControl() override;

  TColor ColorBorder() const { return FColorBorder; }
  void SetColorBorder(TColor value);
  TColor UnselectedColor() const { return FUnselectedColor; }
  void SetUnselectedColor(TColor value);
  int TabHeight() const { return FTabHeight; }
  void SetTabHeight(int value);
  TStrings* Tabs() const;
  // -1 when no tab is selected; setting it from code runs no event.
  int TabIndex() const { return FTabIndex; }
  void SetTabIndex(int value);
  // The tab rectangles, in client coordinates; empty while no tabs are shown.
  TRect TabRect(int index) const;

  TNotifyEvent OnChange;

protected:
  void Paint() override;
  void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;

private:
  bool ShowsTabs() const;
  void TabsChanged();

  TColor FColorBorder = clFlatBorder;
  TColor FUnselectedColor = clFlatFace;
  int FTabHeight = 16;
  int FTabIndex = -1;
  std::unique_ptr<TStringList> FTabs;
};
