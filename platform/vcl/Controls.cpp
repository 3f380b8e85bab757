// The class library's controls: messages and their default handling, bounds, visibility,
// colours, fonts and hints, parents and children, focus, tab order and alignment. What the
// toolkit does for a control (its widget, surface and events) is behind ControlsBinding.h;
// ControlsQt.cpp is that binding.
#include "Controls.h"

#include <algorithm>

#include "ControlsBinding.h"
#include "Forms.h"

namespace {

void EraseOne(std::vector<TControl*>& v, TControl* c)
{
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

// Packs two coordinates the way mouse, size and move messages carry them, as signed 16-bit halves.
// Going through SHORT and WORD keeps the sign bits: x = -5 becomes 0xFFFB in the low half, and
// GET_X_LPARAM reads it back as -5. Values outside -32768..32767 lose their upper bits.
LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<WORD>(static_cast<SHORT>(x)), static_cast<WORD>(static_cast<SHORT>(y))); }

}  // namespace

TCustomForm* GetParentForm(const TControl* control)
{
  // Climbs to the topmost ancestor. The result is null when that ancestor is not a form, as for a
  // control without a parent, and a form at the top of its own chain yields itself.
  const TControl* c = control;
  while (c && c->Parent()) c = c->Parent();
  return const_cast<TCustomForm*>(dynamic_cast<const TCustomForm*>(c));
}

void CreateShowingHandles(TWinControl* control)
{
  // A hidden control is skipped with its whole subtree; CMVisibleChanged makes those handles when
  // it is shown later. A form passes even while its Visible is false.
  if (!control->Visible() && !dynamic_cast<TCustomForm*>(control)) return;
  control->HandleNeeded();
  // The count is read again on each pass because making a handle sends WM_SIZE and WM_MOVE, whose
  // handlers may add or remove children.
  for (int i = 0; i < control->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(control->Controls(i)))
      if (w->Visible()) CreateShowingHandles(w);
}

// ---- TControl -----------------------------------------------------------------------------------

TControl::TControl(TComponent* AOwner)
    : TComponent(AOwner), FFont(std::make_unique<TFont>()), FImpl(TControlBinding::Make(this))
{
  // Changes made straight on the object that Font() returns are caught here too, so they clear
  // ParentFont and repaint just as SetFont does.
  FFont->OnChange = [this](TObject*) { FontChanged(); };
  FImpl->UpdateCursor();
}

TControl::~TControl()
{
  Destroying();
  CancelMouseTracking(this);
  // Leaving the parent uses the binding, so it must come before FImpl is reset. For a windowed
  // control ~TWinControl has already done this and FParent is null by now.
  if (FParent) FParent->RemoveControl(this);
  FImpl.reset();
}

LRESULT TControl::Perform(UINT msg, WPARAM wParam, LPARAM lParam)
{
  // The message is handled synchronously, before Perform returns, and Result starts at 0, which
  // callers read as "not handled". WndProc is virtual, so overrides see messages sent by the
  // control itself as well.
  TMessage m{msg, wParam, lParam, 0};
  WndProc(m);
  return m.Result;
}

void TControl::WndProc(TMessage& message) { Dispatch(message); }

void TControl::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_LBUTTONDOWN: WMMouseDown(m, mbLeft); break;
    case WM_RBUTTONDOWN: WMMouseDown(m, mbRight); break;
    case WM_MBUTTONDOWN: WMMouseDown(m, mbMiddle); break;
    case WM_LBUTTONDBLCLK: WMMouseDblClk(m, mbLeft); break;
    case WM_RBUTTONDBLCLK: WMMouseDblClk(m, mbRight); break;
    case WM_MBUTTONDBLCLK: WMMouseDblClk(m, mbMiddle); break;
    case WM_LBUTTONUP: WMMouseUp(m, mbLeft); break;
    case WM_RBUTTONUP:
      WMMouseUp(m, mbRight);
      DefaultHandler(m);  // the context menu follows a right click
      break;
    case WM_MBUTTONUP: WMMouseUp(m, mbMiddle); break;
    case WM_MOUSEMOVE: WMMouseMove(m); break;
    case WM_MOUSEWHEEL: WMMouseWheel(m); break;
    case WM_CONTEXTMENU: WMContextMenu(m); break;
    case CM_ENABLEDCHANGED: CMEnabledChanged(m); break;
    case CM_VISIBLECHANGED: CMVisibleChanged(m); break;
    case CM_COLORCHANGED: CMColorChanged(m); break;
    case CM_FONTCHANGED: CMFontChanged(m); break;
    case CM_PARENTCOLORCHANGED: CMParentColorChanged(m); break;
    case CM_PARENTFONTCHANGED: CMParentFontChanged(m); break;
    case CM_PARENTSHOWHINTCHANGED: CMParentShowHintChanged(m); break;
    case CM_MOUSEENTER: CMMouseEnter(m); break;
    case CM_MOUSELEAVE: CMMouseLeave(m); break;
    case CM_SYSCOLORCHANGE:
    case CM_TEXTCHANGED: Invalidate(); break;
    case CM_CURSORCHANGED: FImpl->UpdateCursor(); break;
    case CM_HINTCHANGED:
    case CM_SHOWHINTCHANGED: UpdateHint(); break;
    default: DefaultHandler(m); break;
  }
}

void TControl::DefaultHandler(TMessage& m)
{
  // What the window procedure of Windows does with the messages that matter here.
  // Keys that reach the default handling go on to an embedded client widget.
  if (FImpl->RelayKey(m)) return;
  switch (m.Msg) {
    case WM_RBUTTONUP: {
      // WM_CONTEXTMENU carries screen coordinates, while the mouse message holds client ones.
      // Sending it through Perform lets an override of WndProc or Dispatch take it before the
      // popup event.
      const TPoint p = ClientToScreen(TPoint(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam)));
      HWND wnd = nullptr;
      // Asking for Handle makes the window if there is none yet. A windowless control sends a null
      // handle.
      if (auto* w = dynamic_cast<TWinControl*>(this)) wnd = w->Handle();
      Perform(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(wnd), PointParam(p.x, p.y));
      break;
    }
    case WM_CONTEXTMENU:
    case WM_MOUSEWHEEL:
      // Not taken here: the parent gets it.
      if (FParent) m.Result = FParent->Perform(m.Msg, m.WParam, m.LParam);
      break;
    default: break;
  }
}

void TControl::WMMouseDown(TMessage& m, TMouseButton button)
{
  if (button == mbLeft) {
    // csClicked arms a click that WMMouseUp completes. Both state flags are set before MouseDown
    // runs, so its handlers already see them.
    if (FControlStyle.Contains(csClickEvents)) FControlState << csClicked;
    FControlState << csLButtonDown;
  }
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(button, KeysToShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseDblClk(TMessage& m, TMouseButton button)
{
  // csClicked is not set here, so the release that ends a double click fires no second Click. The
  // sequence is press, release with Click, double click with DblClick, then a release with MouseUp
  // alone.
  if (button == mbLeft && FControlStyle.Contains(csClickEvents)) DblClick();
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseDown(button, KeysToShiftState(m.WParam) + TShiftState{ssDouble}, GET_X_LPARAM(m.LParam),
              GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseUp(TMessage& m, TMouseButton button)
{
  const int x = GET_X_LPARAM(m.LParam), y = GET_Y_LPARAM(m.LParam);
  if (button == mbLeft) {
    FControlState >> csLButtonDown;
    if (FControlState.Contains(csClicked)) {
      // The flag is cleared before Click runs, so messages handled inside the click handler cannot
      // complete the same click again.
      FControlState >> csClicked;
      // With the mouse captured the release may lie outside the control. On a control 100 wide, a
      // press at x = 10 released at x = 150 gives no Click, but MouseUp still follows.
      if (ClientRect().Contains(TPoint(x, y))) Click();
    }
  }
  if (!FControlStyle.Contains(csNoStdEvents)) MouseUp(button, KeysToShiftState(m.WParam), x, y);
}

void TControl::WMMouseMove(TMessage& m)
{
  if (!FControlStyle.Contains(csNoStdEvents))
    MouseMove(KeysToShiftState(m.WParam), GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
}

void TControl::WMMouseWheel(TMessage& m)
{
  // In a wheel message the low word of WParam holds the key flags and the high word the signed
  // delta, so the flags are taken out before they are converted.
  const TShiftState shift = KeysToShiftState(GET_KEYSTATE_WPARAM(m.WParam));
  const TPoint pos(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  if (DoMouseWheel(shift, GET_WHEEL_DELTA_WPARAM(m.WParam), pos))
    m.Result = 1;
  else
    DefaultHandler(m);
}

void TControl::WMContextMenu(TMessage& m)
{
  const TPoint screen(GET_X_LPARAM(m.LParam), GET_Y_LPARAM(m.LParam));
  // The pair (-1, -1) means the menu was asked for from the keyboard and is no position. It is
  // passed on untranslated so that handlers can recognise it.
  const TPoint pos = (screen.x == -1 && screen.y == -1) ? TPoint(-1, -1) : ScreenToClient(screen);
  bool handled = false;
  DoContextPopup(pos, handled);
  if (handled)
    m.Result = 1;
  else
    DefaultHandler(m);
}

void TControl::CMEnabledChanged(TMessage&) { Invalidate(); }

void TControl::CMVisibleChanged(TMessage&)
{
  FImpl->ApplyVisible();
  // Handles of a hidden subtree may have been skipped while the parent was being shown, so they
  // are made now if the parent is on screen.
  if (FVisible && FParent) {
    if (auto* w = dynamic_cast<TWinControl*>(this); w && FParent->Showing()) CreateShowingHandles(w);
  }
  // Needed for hiding as well as showing: AlignControls passes over hidden children, so the space
  // this one held is given to its siblings or taken back.
  if (FParent && FAlign != alNone) FParent->Realign();
}

void TControl::CMColorChanged(TMessage&) { Invalidate(); }
void TControl::CMFontChanged(TMessage&) { Invalidate(); }

void TControl::CMParentColorChanged(TMessage& m)
{
  if (!FParentColor || !FParent) return;
  // A nonzero WParam means the colour comes in LParam; otherwise it is read from the parent.
  // SetColor clears FParentColor, as for any colour set by hand, so the flag must be put back
  // afterwards or the control would stop following its parent.
  SetColor(m.WParam ? static_cast<TColor>(m.LParam) : FParent->Color());
  FParentColor = true;
}

void TControl::CMParentFontChanged(TMessage&)
{
  if (!FParentFont || !FParent) return;
  // The assignment ends in FontChanged, which clears FParentFont; the next line restores it so
  // that later changes of the parent's font still arrive.
  SetFont(FParent->Font());
  FParentFont = true;
}

void TControl::CMParentShowHintChanged(TMessage&)
{
  if (!FParentShowHint || !FParent) return;
  // SetShowHint also drops the parent flag, hence the restore. On a windowed control it passes the
  // new value on to the children.
  SetShowHint(FParent->ShowHint());
  FParentShowHint = true;
}

void TControl::CMMouseEnter(TMessage& m)
{
  if (m.LParam == 0 && OnMouseEnter) OnMouseEnter(this);
}

void TControl::CMMouseLeave(TMessage& m)
{
  if (m.LParam == 0 && OnMouseLeave) OnMouseLeave(this);
}

void TControl::SetParent(TWinControl* parent)
{
  if (parent == FParent) return;
  // Walks up from the new parent looking for this control. It runs before anything is changed, so
  // a refused call leaves the old parent in place. A cycle would make the loops that climb
  // Parent() endless.
  for (TControl* p = parent; p; p = p->Parent())
    if (p == this) throw EInvalidOperation("A control cannot have itself or its child as parent");
  if (FParent) FParent->RemoveControl(this);
  if (parent) {
    parent->InsertControl(this);
    // These need FParent, so they follow the insertion. Each handler checks its own flag, so a
    // colour, font or ShowHint set by hand survives the move.
    Perform(CM_PARENTCOLORCHANGED, 0, 0);
    Perform(CM_PARENTFONTCHANGED, 0, 0);
    Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
  }
}

void TControl::SetBounds(int left, int top, int width, int height)
{
  // Clamping comes before the comparison, so a width of -5 on a control already 0 wide counts as
  // no change.
  width = std::max(width, 0);
  height = std::max(height, 0);
  if (left == FLeft && top == FTop && width == FWidth && height == FHeight) return;
  // The old rectangle must be saved before the fields are overwritten; it is the area the parent
  // has to clear further down.
  const TRect old = BoundsRect();
  const bool sized = width != FWidth || height != FHeight;
  const bool moved = left != FLeft || top != FTop;
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
  FImpl->ApplyGeometry();
  if (sized) FImpl->Invalidate();
  if (FImpl->Windowed) {
    // Before the window exists no messages are sent; CreateHandle reports the size and position
    // current at that time.
    if (FImpl->HandleCreated) {
      if (sized) Perform(WM_SIZE, SIZE_RESTORED, PointParam(FWidth, FHeight));
      if (moved) Perform(WM_MOVE, 0, PointParam(FLeft, FTop));
    }
  } else {
    // The places a windowless control left and took are repainted on its parent.
    if (FParent) {
      FParent->FImpl->ClearOverlay(old);
      FParent->FImpl->ClearOverlay(BoundsRect());
    }
    // No WM_SIZE is sent for a windowless control, so Resize is called directly, under the same
    // loading check as in WMSize. It is called for a plain move too.
    if (!ComponentState().Contains(csLoading)) Resize();
  }
  // When the parent itself is placing this child, its FAligning flag makes this call return at
  // once.
  if (FParent && FAlign != alNone) FParent->Realign();
}

TPoint TControl::ClientOrigin() const { return FImpl->ScreenOrigin(); }

TPoint TControl::ScreenToClient(const TPoint& p) const
{
  const TPoint o = ClientOrigin();
  return TPoint(p.x - o.x, p.y - o.y);
}

TPoint TControl::ClientToScreen(const TPoint& p) const
{
  const TPoint o = ClientOrigin();
  return TPoint(p.x + o.x, p.y + o.y);
}

void TControl::SetVisible(bool visible)
{
  if (visible == FVisible) return;
  VisibleChanging();
  FVisible = visible;
  Perform(CM_VISIBLECHANGED, visible ? 1 : 0, 0);
}

bool TControl::Showing() const
{
  if (!FVisible) return false;
  // The climb ends at a form, which answers from its real window. A chain that ends without a form
  // is not showing.
  if (FImpl->IsForm) return FImpl->WindowShown();
  return FParent && FParent->Showing();
}

void TControl::SetEnabled(bool enabled)
{
  if (enabled == FEnabled) return;
  FEnabled = enabled;
  FImpl->ApplyEnabled();
  Perform(CM_ENABLEDCHANGED, 0, 0);
}

void TControl::SetColor(TColor color)
{
  // Setting the colour the control already has returns here and leaves ParentColor as it was.
  if (color == FColor) return;
  FColor = color;
  FParentColor = false;
  Perform(CM_COLORCHANGED, 0, 0);
}

void TControl::SetParentColor(bool value)
{
  if (value == FParentColor) return;
  FParentColor = value;
  if (value && FParent) Perform(CM_PARENTCOLORCHANGED, 0, 0);
}

void TControl::SetFont(const TFont* font)
{
  if (font) FFont->Assign(font);
}

void TControl::FontChanged()
{
  // Every font change counts as set by hand at first; CMParentFontChanged sets the flag again when
  // the change came from the parent.
  FParentFont = false;
  Perform(CM_FONTCHANGED, 0, 0);
}

void TControl::SetParentFont(bool value)
{
  if (value == FParentFont) return;
  FParentFont = value;
  if (value && FParent) Perform(CM_PARENTFONTCHANGED, 0, 0);
}

void TControl::SetCursor(TCursor cursor)
{
  if (cursor == FCursor) return;
  FCursor = cursor;
  Perform(CM_CURSORCHANGED, 0, 0);
}

void TControl::SetHint(const AnsiString& hint)
{
  if (hint == FHint) return;
  FHint = hint;
  Perform(CM_HINTCHANGED, 0, 0);
}

void TControl::SetShowHint(bool value)
{
  // Cleared before the comparison, so even setting the current value detaches the control from its
  // parent's ShowHint.
  FParentShowHint = false;
  if (value == FShowHint) return;
  FShowHint = value;
  Perform(CM_SHOWHINTCHANGED, 0, 0);
  if (auto* w = dynamic_cast<TWinControl*>(this)) w->NotifyControls(CM_PARENTSHOWHINTCHANGED);
}

void TControl::SetParentShowHint(bool value)
{
  if (value == FParentShowHint) return;
  FParentShowHint = value;
  if (value && FParent) Perform(CM_PARENTSHOWHINTCHANGED, 0, 0);
}

void TControl::UpdateHint()
{
  // Without a '|' the search gives npos and the whole hint is used. "Save|Writes the file" shows
  // "Save".
  const AnsiString shortHint = FHint.substr(0, FHint.find('|'));
  FImpl->SetToolTip(FShowHint ? shortHint : AnsiString());
}

void TControl::SetText(const AnsiString& text)
{
  if (text == FText) return;
  FText = text;
  Perform(CM_TEXTCHANGED, 0, 0);
}

void TControl::SetAlign(TAlign align)
{
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

bool TControl::MouseCapture() const { return FImpl->MouseCaptured(); }

void TControl::SetMouseCapture(bool value) { FImpl->SetMouseCapture(value); }

void TControl::Invalidate() { FImpl->Invalidate(); }

void TControl::Update()
{
  // The Painting check keeps a call from inside Paint from starting a second, nested paint.
  if (FImpl->NeedsPaint && !FImpl->Painting) SafeCall([&] { PaintNow(); });
}

void TControl::Repaint()
{
  FImpl->NeedsPaint = true;
  Update();
}

void TControl::PaintNow() { FImpl->PaintNow(); }

void TControl::BringToFront()
{
  if (!FParent) return;
  // The end of a list is the top of the z-order, and a control moves just among siblings of its
  // own kind. FTabList is separate, so the tab order does not change.
  auto& list = FImpl->Windowed ? FParent->FWinControls : FParent->FControls;
  EraseOne(list, this);
  list.push_back(this);
  FParent->Restack();
}

void TControl::SendToBack()
{
  if (!FParent) return;
  auto& list = FImpl->Windowed ? FParent->FWinControls : FParent->FControls;
  EraseOne(list, this);
  list.insert(list.begin(), this);
  FParent->Restack();
}

void TControl::Click()
{
  if (OnClick) OnClick(this);
}

void TControl::DblClick()
{
  if (OnDblClick) OnDblClick(this);
}

void TControl::Loaded() { TComponent::Loaded(); }

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState shift, int x, int y)
{
  if (OnMouseMove) OnMouseMove(this, shift, x, y);
}

void TControl::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
  if (OnMouseUp) OnMouseUp(this, button, shift, x, y);
}

bool TControl::DoMouseWheel(TShiftState shift, int wheelDelta, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, shift, wheelDelta, mousePos, handled);
  // A handled event ends here and its delta is not added to the accumulator.
  if (handled) return true;
  // One Down or Up per whole notch; a part of a notch waits for the rest.
  FWheelAccumulator += wheelDelta;
  bool result = false;
  // With a notch of 120, three deltas of 50 add up to 150: one Up, and 30 stays for the next
  // message. A delta of -250 from zero gives two Downs and leaves -10.
  while (std::abs(FWheelAccumulator) >= WHEEL_DELTA) {
    if (FWheelAccumulator < 0) {
      FWheelAccumulator += WHEEL_DELTA;
      // The call stands left of ||, so it runs for every notch even after an earlier one was
      // handled.
      result = DoMouseWheelDown(shift, mousePos) || result;
    } else {
      FWheelAccumulator -= WHEEL_DELTA;
      result = DoMouseWheelUp(shift, mousePos) || result;
    }
  }
  return result;
}

bool TControl::DoMouseWheelDown(TShiftState shift, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheelDown) OnMouseWheelDown(this, shift, mousePos, handled);
  return handled;
}

bool TControl::DoMouseWheelUp(TShiftState shift, TPoint mousePos)
{
  bool handled = false;
  if (OnMouseWheelUp) OnMouseWheelUp(this, shift, mousePos, handled);
  return handled;
}

void TControl::DoContextPopup(TPoint mousePos, bool& handled)
{
  if (OnContextPopup) OnContextPopup(this, mousePos, handled);
}

void TControl::Resize()
{
  if (OnResize) OnResize(this);
}

void TControl::Notification(TComponent* component, TOperation operation)
{
  TComponent::Notification(component, operation);
}

// ---- TWinControl --------------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner), FBrush(std::make_unique<TBrush>())
{
  FImpl->MakeWindowed();
  // The brush starts with the control's colour; the CM_COLORCHANGED case in Dispatch keeps the two
  // in step afterwards.
  FBrush->SetColor(Color());
  FImpl->UpdateCursor();
}

TWinControl::~TWinControl()
{
  Destroying();
  // Leave the parent while this is still a whole windowed control, so the form forgets it
  // as its active or entered control (by ~TControl it is no longer one).
  if (Parent()) Parent()->RemoveControl(this);
  FImpl->WindowGone();
  // A parent frees its child controls.
  while (!FControls.empty() || !FWinControls.empty()) {
    // The lists are read afresh on each pass because freeing one child may remove others. Taking
    // the child out first guarantees that the loop advances and that the child's destructor finds
    // no parent to leave.
    TControl* c = !FWinControls.empty() ? FWinControls.back() : FControls.back();
    RemoveControl(c);
    c->Free();
  }
}

TControl* TWinControl::Controls(int index) const
{
  const int n = static_cast<int>(FControls.size());
  if (index < 0 || index >= ControlCount()) throw EListError("List index out of bounds (%d)", {index});
  // One index runs over both lists. With 2 windowless and 3 windowed children, index 3 is
  // FWinControls[1].
  return index < n ? FControls[static_cast<std::size_t>(index)] : FWinControls[static_cast<std::size_t>(index - n)];
}

bool TWinControl::ContainsControl(const TControl* control) const
{
  // The search climbs from the control, so it covers descendants at any depth. A control contains
  // itself, and null gives false.
  for (const TControl* c = control; c; c = c->Parent())
    if (c == this) return true;
  return false;
}

void TWinControl::InsertControl(TControl* control)
{
  // This does not take the control out of a former parent; SetParent does that first. A windowed
  // child enters the tab order last.
  control->FParent = this;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    FWinControls.push_back(control);
    FTabList.push_back(w);
  } else {
    FControls.push_back(control);
  }
  control->FImpl->SetParentWidget(FImpl.get());
  control->FImpl->ApplyGeometry();
  control->FImpl->UpdateCursor();
  Restack();
  control->FImpl->ApplyVisible();
  if (auto* w = dynamic_cast<TWinControl*>(control); w && w->Visible() && Showing()) CreateShowingHandles(w);
  if (control->Align() != alNone) Realign();
}

void TWinControl::RemoveControl(TControl* control)
{
  if (control->FParent != this) return;
  // The form is told while the control is still linked to this parent; the links are cut just
  // below.
  if (TCustomForm* form = GetParentForm(this)) form->ControlRemoving(control, LayerKey());
  EraseOne(FControls, control);
  EraseOne(FWinControls, control);
  FTabList.erase(std::remove(FTabList.begin(), FTabList.end(), control), FTabList.end());
  control->FParent = nullptr;
  // A windowless child's picture lies on this control, so the place it covered has to be cleared.
  if (!control->FImpl->Windowed) FImpl->ClearOverlay(control->BoundsRect());
  control->FImpl->SetParentWidget(nullptr);
  if (control->Align() != alNone) Realign();
}

void TWinControl::Restack()
{
  FImpl->Restack(FControls, FWinControls);
}

HWND TWinControl::Handle()
{
  CreateHandle();
  // The handle is the control's own address, and CreateParams fills WndParent the same way. It
  // identifies the control inside this library and is not a window of the system.
  return reinterpret_cast<HWND>(this);
}

bool TWinControl::HandleAllocated() const { return FImpl->HandleCreated; }

void TWinControl::CreateParams(TCreateParams& params)
{
  params.Caption = Text();
  params.X = Left();
  params.Y = Top();
  params.Width = Width();
  params.Height = Height();
  params.WndParent = Parent() ? reinterpret_cast<HWND>(Parent()) : nullptr;
  params.WindowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void TWinControl::CreateHandle()
{
  TControlBinding* impl = FImpl.get();
  if (impl->HandleCreated) return;
  // Parents get their windows first, all the way up the chain.
  if (Parent()) Parent()->CreateHandle();
  // Set before CreateParams and the messages below, because an override or handler that asks for
  // Handle() would otherwise enter this method again without end.
  impl->HandleCreated = true;
  TCreateParams params;
  CreateParams(params);
  // A class cursor that is already known is kept; the one from CreateParams is used just when none
  // was set.
  if (!impl->ClassCursorKnown) {
    impl->ClassCursor = params.WindowClass.hCursor;
    impl->ClassCursorKnown = true;
  }
  impl->UpdateCursor();
  // A new window hears of its size and place.
  Perform(WM_SIZE, SIZE_RESTORED, PointParam(Width(), Height()));
  Perform(WM_MOVE, 0, PointParam(Left(), Top()));
}

void TWinControl::Dispatch(TMessage& m)
{
  switch (m.Msg) {
    case WM_SIZE: WMSize(m); break;
    case WM_MOVE: WMMove(m); break;
    case WM_ERASEBKGND: WMEraseBkgnd(m); break;
    case WM_SETFOCUS: WMSetFocus(m); break;
    case WM_KILLFOCUS: WMKillFocus(m); break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: WMKeyDown(m); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: WMKeyUp(m); break;
    case WM_CHAR: WMChar(m); break;
    case CM_DIALOGKEY: CMDialogKey(m); break;
    case CM_SYSCOLORCHANGE: CMSysColorChange(m); break;
    case CM_ENTER: DoEnter(); break;
    case CM_EXIT: DoExit(); break;
    case CM_COLORCHANGED:
      // The brush changes before the base handler asks for a repaint, so the background is erased
      // in the new colour. The children are told last and read the finished Color.
      FBrush->SetColor(Color());
      TControl::Dispatch(m);
      NotifyControls(CM_PARENTCOLORCHANGED);
      break;
    case CM_FONTCHANGED:
      TControl::Dispatch(m);
      NotifyControls(CM_PARENTFONTCHANGED);
      break;
    case CM_ENABLEDCHANGED:
      // A disabled window gives the focus away.
      if (!Enabled() && Focused())
        if (TCustomForm* f = GetParentForm(this); f && f != this) f->SetFocusedControl(f, LayerKey());
      TControl::Dispatch(m);
      break;
    default: TControl::Dispatch(m); break;
  }
}

void TWinControl::WMSize(TMessage& m)
{
  // Children are placed before Resize, so an OnResize handler sees their new bounds.
  Realign();
  if (!ComponentState().Contains(csLoading)) Resize();
}

void TWinControl::WMMove(TMessage&) {}

void TWinControl::WMEraseBkgnd(TMessage& m)
{
  // An opaque control covers its whole area when painting, so filling it first would be wasted.
  // Result is 1 either way.
  if (!ControlStyle().Contains(csOpaque)) {
    auto* dc = reinterpret_cast<HDC__*>(m.WParam);
    const TRect r = ClientRect();
    if (dc) FillRect(dc, &r, FBrush->Handle());
  }
  m.Result = 1;
}

void TWinControl::WMSetFocus(TMessage&)
{
  if (TCustomForm* form = GetParentForm(this)) form->SetFocusedControl(this, LayerKey());
}

void TWinControl::WMKillFocus(TMessage&) {}

void TWinControl::DoEnter()
{
  if (OnEnter) OnEnter(this);
}

void TWinControl::DoExit()
{
  if (OnExit) OnExit(this);
}

bool TWinControl::DoKeyDown(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  // The form gets the key first, and a key it uses up never reaches this control. The test against
  // this stops the form from previewing its own keys.
  if (form && form != this && form->KeyPreview() && form->DoKeyDown(m)) return true;
  Word key = static_cast<Word>(m.WParam);
  if (!ControlStyle().Contains(csNoStdEvents)) {
    // The current state includes mouse buttons, which key events do not report.
    TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
    KeyDown(key, shift);
    // The changed key goes back into the message, so the default handling passes on what the
    // handler chose. A key set to 0 makes the method return true, and WMKeyDown then skips
    // DefaultHandler.
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyUp(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyUp(m)) return true;
  Word key = static_cast<Word>(m.WParam);
  if (!ControlStyle().Contains(csNoStdEvents)) {
    TShiftState shift = CurrentShiftState() - TShiftState{ssLeft, ssRight, ssMiddle};
    KeyUp(key, shift);
    m.WParam = key;
  }
  return key == 0;
}

bool TWinControl::DoKeyPress(TMessage& m)
{
  TCustomForm* form = GetParentForm(this);
  if (form && form != this && form->KeyPreview() && form->DoKeyPress(m)) return true;
  char key = static_cast<char>(static_cast<unsigned char>(m.WParam));
  if (!ControlStyle().Contains(csNoStdEvents)) {
    KeyPress(key);
    // Going through unsigned char stops sign extension: character 0xE9 returns as 0xE9, not as a
    // value with all its upper bits set.
    m.WParam = static_cast<unsigned char>(key);
  }
  return key == 0;
}

void TWinControl::WMKeyDown(TMessage& m)
{
  if (!DoKeyDown(m)) DefaultHandler(m);
}

void TWinControl::WMKeyUp(TMessage& m)
{
  if (!DoKeyUp(m)) DefaultHandler(m);
}

void TWinControl::WMChar(TMessage& m)
{
  if (!DoKeyPress(m)) DefaultHandler(m);
}

void TWinControl::KeyDown(Word& key, TShiftState shift)
{
  if (OnKeyDown) OnKeyDown(this, key, shift);
}

void TWinControl::KeyPress(char& key)
{
  if (OnKeyPress) OnKeyPress(this, key);
}

void TWinControl::KeyUp(Word& key, TShiftState shift)
{
  if (OnKeyUp) OnKeyUp(this, key, shift);
}

void TWinControl::CMDialogKey(TMessage& m)
{
  // Offered to the child controls (default and cancel buttons take Enter and Esc).
  Broadcast(m);
}

void TWinControl::CMSysColorChange(TMessage& m)
{
  Invalidate();
  Broadcast(m);
}

void TWinControl::Broadcast(TMessage& m)
{
  // The loop runs over a copy because a handler may change the child lists, which would invalidate
  // iterators into them.
  const std::vector<TControl*> all = [this] {
    std::vector<TControl*> v(FControls);
    v.insert(v.end(), FWinControls.begin(), FWinControls.end());
    return v;
  }();
  for (TControl* c : all) {
    if (!ContainsControl(c) || c->Parent() != this) continue;
    c->WndProc(m);
    // The first child that sets a nonzero Result ends the round. Windowed children send
    // CM_DIALOGKEY on to their own children, so the search goes down the whole tree.
    if (m.Result != 0) return;
  }
}

void TWinControl::NotifyControls(UINT msg)
{
  TMessage m{msg, 0, 0, 0};
  Broadcast(m);
}

void TWinControl::Invalidate() { TControl::Invalidate(); }

bool TWinControl::CanFocus() const
{
  TCustomForm* form = GetParentForm(this);
  if (!form) return false;
  // The form's own visibility is left out of the check, so a control can be chosen on a form that
  // is not shown yet.
  for (const TControl* c = this; c && c != form; c = c->Parent())
    if (!c->Visible() || !c->Enabled()) return false;
  return form->Enabled() || form == this;
}

void TWinControl::SetFocus()
{
  TCustomForm* form = GetParentForm(this);
  if (!form) throw EInvalidOperation("Control '%s' has no parent window", {Name()});
  form->FocusControl(this);
}

bool TWinControl::Focused() const
{
  return FImpl->HasFocus();
}

int TWinControl::TabOrder() const
{
  if (!Parent()) return -1;
  const auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

void TWinControl::SetTabOrder(int order)
{
  if (!Parent()) return;
  auto& list = Parent()->FTabList;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // The limit is taken after the removal. With three siblings the list now holds two, so an order
  // of 9 becomes 2 and the control goes last.
  order = std::clamp(order, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + order, this);
}

void TWinControl::GetTabOrderList(std::vector<TWinControl*>& list) const
{
  for (TWinControl* c : FTabList) {
    list.push_back(c);
    c->GetTabOrderList(list);
  }
}

TWinControl* TWinControl::FindNextControl(TWinControl* current, bool goForward, bool checkTabStop) const
{
  std::vector<TWinControl*> list;
  GetTabOrderList(list);
  if (list.empty()) return nullptr;
  const int n = static_cast<int>(list.size());
  int start = -1;
  for (int i = 0; i < n; ++i)
    if (list[static_cast<std::size_t>(i)] == current) start = i;
  // When current is not in the list, the start is chosen so that the first step lands on the first
  // control going forward, or on the last going back.
  if (start < 0) start = goForward ? n - 1 : 0;
  int i = start;
  for (int step = 0; step < n; ++step) {
    // Adding n before the remainder keeps the backward index from going negative: from 0 with n =
    // 4 it gives 3.
    i = goForward ? (i + 1) % n : (i - 1 + n) % n;
    TWinControl* c = list[static_cast<std::size_t>(i)];
    if (c == current) break;
    if (c->CanFocus() && (!checkTabStop || c->TabStop())) return c;
  }
  return nullptr;
}

void TWinControl::SelectNext(TWinControl* current, bool goForward, bool checkTabStop)
{
  if (TWinControl* next = FindNextControl(current, goForward, checkTabStop)) next->SetFocus();
}

void TWinControl::Realign()
{
  // SetBounds on an aligned child calls back here; the flag breaks that loop.
  if (FAligning) return;
  TRect rect = ClientRect();
  AlignControls(nullptr, rect);
}

void TWinControl::AlignControls(TControl*, TRect& rect)
{
  FAligning = true;
  // Clears the flag even when a child's SetBounds raises; otherwise the control would never align
  // again.
  ScopeExit done([this] { FAligning = false; });
  std::vector<TControl*> all(FControls);
  all.insert(all.end(), FWinControls.begin(), FWinControls.end());
  // The order decides who gets the corners: top and bottom take the full width, left and right the
  // height that remains, client the rest. In 200 x 100, a top child 20 high and a left child 50
  // wide leave the client child 150 x 80 at (50, 20).
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    for (TControl* c : all) {
      if (c->Align() != kind || !c->Visible()) continue;
      switch (kind) {
        case alTop:
          c->SetBounds(rect.Left, rect.Top, rect.Width(), c->Height());
          // The height is read again after SetBounds, which is virtual and may have settled on
          // another value than the one asked for.
          rect.Top += c->Height();
          break;
        case alBottom:
          c->SetBounds(rect.Left, rect.Bottom - c->Height(), rect.Width(), c->Height());
          rect.Bottom -= c->Height();
          break;
        case alLeft:
          c->SetBounds(rect.Left, rect.Top, c->Width(), rect.Height());
          rect.Left += c->Width();
          break;
        case alRight:
          c->SetBounds(rect.Right - c->Width(), rect.Top, c->Width(), rect.Height());
          rect.Right -= c->Width();
          break;
        // The rectangle is not reduced here, so several alClient children all get the same area
        // and overlap.
        default: c->SetBounds(rect.Left, rect.Top, rect.Width(), rect.Height()); break;
      }
    }
  }
}

// ---- TGraphicControl, TCustomControl, TControlCanvas --------------------------------------------

TGraphicControl::TGraphicControl(TComponent* AOwner) : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& m)
{
  if (m.Msg == WM_PAINT)
    WMPaint(m);
  else
    TControl::Dispatch(m);
}

void TGraphicControl::WMPaint(TMessage& m)
{
  // Paint is wrapped in a lambda so that the shared helper can call this protected virtual method
  // for both canvas-owning classes.
  PaintOnCanvas(FCanvas.get(), FImpl->SurfaceDC(), m, [this] { Paint(); });
}

TCustomControl::TCustomControl(TComponent* AOwner) : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl() = default;

void TCustomControl::Dispatch(TMessage& m)
{
  if (m.Msg == WM_PAINT)
    WMPaint(m);
  else
    TWinControl::Dispatch(m);
}

void TCustomControl::WMPaint(TMessage& m)
{
  PaintOnCanvas(FCanvas.get(), FImpl->SurfaceDC(), m, [this] { Paint(); });
}

void TControlCanvas::CreateHandle() { SetHandle(FControl->FImpl->SurfaceDC()); }
