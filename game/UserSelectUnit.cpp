/*
 * Runs the dialog in one of two modes and ends with at most one player in FUser. SetNewGameMode is
 * the switch: it refills the name box and the logo and is reached from the two radio options and
 * from FormCreate. In continue mode a choice in the box loads FUser from the registry at once; in
 * new game mode FUser stays empty until OKButtonClick has checked the typed name. UserList, read
 * once in FormCreate, serves both modes: as the choices to continue with, and as the names a new
 * player may not take.
 */
#include "UserSelectUnit.h"

#include "MessageBoxFormUnit.h"
#include "Registry.h"
#include "Windows.h"

TUserSelectDialog* UserSelectDialog = nullptr;
std::unique_ptr<TStringList> UserList;

const char* const BadUserNameMessage = "Имя пользователя не должно содержать знак \"\\\".";

namespace {

// Also the pressed colour of the buttons, radio options and logo, so that a pressed control blends
// into the form; HotColor marks the focused one.
constexpr TColor FormColor = 0xC4EDFD;
constexpr TColor HotColor = 0x9AE1FC;

void SetComicFont(TControl* c, int pixels, TColor color = clBlack, TFontStyles style = {})
{
  c->Font()->SetName("Comic Sans MS");
  // A negative height sets the size of the characters themselves, without the leading above them,
  // so `pixels` is a glyph size and not a line height.
  c->Font()->SetHeight(-pixels);
  c->Font()->SetColor(color);
  c->Font()->SetStyle(style);
}

TLabel* PlaceLabel(TComponent* owner, const char* name, TWinControl* parent, int left, int top,
                   const AnsiString& caption, int pixels)
{
  auto* label = PlaceControl<TLabel>(owner, name, parent, left, top, 65, 17);
  label->SetCaption(caption);
  SetComicFont(label, pixels);
  return label;
}

// A counter label whose right edge stays at `right` as its text changes.
TLabel* PlaceRightLabel(TComponent* owner, const char* name, TWinControl* parent, int right, int top)
{
  // The label starts 8 wide and ends at `right`: for 366 it spans 358 to 366, just before the
  // slash placed at 368. Right alignment then lets longer numbers grow to the left, away from the
  // slash.
  auto* label = PlaceControl<TLabel>(owner, name, parent, right - 8, top, 8, 16);
  label->SetAlignment(taRightJustify);
  label->SetCaption("0");
  SetComicFont(label, 11);
  return label;
}

void SetButtonLook(TFlatButton* b, const AnsiString& caption)
{
  b->SetCaption(caption);
  b->SetColor(FormColor);
  b->SetColorDown(FormColor);
  b->SetColorFocused(HotColor);
  b->SetColorBorder(clGray);
  b->SetColorHighLight(clBlack);
  SetComicFont(b, 11);
}

void SetRadioLook(TFlatRadioButton* rb, const AnsiString& caption)
{
  rb->SetCaption(caption);
  rb->SetColorFocused(HotColor);
  rb->SetColorDown(FormColor);
  rb->SetColorBorder(clGray);
  SetComicFont(rb, 13, clBlack, TFontStyles{fsBold});
}

// UsersInfoKey already ends in a backslash, so "Ann" gives "...\Users info\Ann\".
// TUser::SaveToRegistry builds the same path from the player's name; the two must stay equal, or
// saved players can't be found or deleted here.
AnsiString KeyOf(const AnsiString& name) { return UsersInfoKey + name + "\\"; }

}  // namespace

TUserSelectDialog::TUserSelectDialog(TComponent* AOwner) : TForm(AOwner)
{
  // Everything up to EndLoading sets initial properties. The handlers below are attached after it,
  // so that setting up the controls can't run them; the logo's handler is the one exception.
  BeginLoading();
  SetName("UserSelectDialog");
  SetBorderStyle(bsNone);
  SetBorderIcons({});
  SetClientWidth(433);
  SetClientHeight(223);
  SetColor(FormColor);
  SetPosition(poScreenCenter);
  SetKeyPreview(true);
  SetCaption("Dialog");
  SetCursor(crArrow);

  FlatTabControl1 = PlaceControl<TFlatTabControl>(this, "FlatTabControl1", this, 8, 8, 417, 209);
  FlatTabControl1->SetColorBorder(clGray);
  TWinControl* frame = FlatTabControl1;

  NewGameRB = PlaceControl<TFlatRadioButton>(this, "NewGameRB", frame, 8, 8, 113, 25);
  SetRadioLook(NewGameRB, "Новая игра");
  LoadGameRB = PlaceControl<TFlatRadioButton>(this, "LoadGameRB", frame, 8, 32, 137, 33);
  SetRadioLook(LoadGameRB, "Продолжить игру");

  Label2 = PlaceLabel(this, "Label2", frame, 173, 8, "Логотип", 13);
  Label2->SetAlignment(taCenter);
  LabelName = PlaceControl<TLabel>(this, "LabelName", frame, 160, 32, 81, 18);
  LabelName->SetAutoSize(false);
  LabelName->SetAlignment(taCenter);
  LabelName->SetCaption("(волшебник)");
  SetComicFont(LabelName, 13, clNavy);

  UserImage = PlaceControl<TLabelImage>(this, "UserImage", frame, 264, 8, 50, 50);
  {
    TBitmap design;
    design.SetPixelFormat(pf24bit);
    design.SetSize(50, 50);
    design.Canvas()->Brush()->SetColor(clWhite);
    design.Canvas()->FillRect(TRect(0, 0, 50, 50));
    UserImage->Picture()->SetBitmap(&design);
  }
  UserImage->SetBorderColor(clGray);
  UserImage->SetFocusedColor(HotColor);
  UserImage->SetDownColor(FormColor);
  // Read with the properties: the picker's loading shows logo 1 and reports it.
  UserImage->OnLabelChange = [this](TObject* s) { UserImageLabelChange(s); };

  OKButton = PlaceControl<TFlatButton>(this, "OKButton", frame, 336, 8, 73, 22);
  SetButtonLook(OKButton, "OK");
  // The button by itself must not close the dialog: OKButtonClick sets mrOk only once a player is
  // ready. BackButton needs no such check and carries mrCancel itself.
  OKButton->SetModalResult(mrNone);
  BackButton = PlaceControl<TFlatButton>(this, "BackButton", frame, 336, 36, 73, 22);
  SetButtonLook(BackButton, "Назад");
  BackButton->SetModalResult(mrCancel);

  Label1 = PlaceLabel(this, "Label1", frame, 8, 70, "Имя пользователя", 13);
  UserSelectComboBox = PlaceControl<TFlatComboBox>(this, "UserSelectComboBox", frame, 136, 69, 161, 21);
  UserSelectComboBox->SetColor(clWhite);
  UserSelectComboBox->SetColorArrowBackground(HotColor);
  UserSelectComboBox->SetColorBorder(clGray);
  UserSelectComboBox->SetItemHeight(15);
  // Bounds a typed name, which becomes both the player's name and the last part of the registry
  // key.
  UserSelectComboBox->SetMaxLength(14);
  UserSelectComboBox->SetSorted(true);
  SetComicFont(UserSelectComboBox, 11);
  DeleteButton = PlaceControl<TFlatButton>(this, "DeleteButton", frame, 304, 69, 73, 21);
  SetButtonLook(DeleteButton, "Удалить");

  FlatTabControl2 = PlaceControl<TFlatTabControl>(this, "FlatTabControl2", frame, 8, 112, 401, 89);
  FlatTabControl2->SetColorBorder(clGray);
  FlatTabControl2->SetTabHeight(0);
  FlatTabControl2->SetColor(HotColor);
  TWinControl* box = FlatTabControl2;

  Label3 = PlaceLabel(this, "Label3", box, 8, 16, "Уровень:", 19);
  LevelLabel = PlaceLabel(this, "LevelLabel", box, 88, 16, "1", 19);
  Label4 = PlaceLabel(this, "Label4", box, 8, 48, "Очки:", 19);
  ScoresLabel = PlaceLabel(this, "ScoresLabel", box, 88, 48, "30", 19);
  Label5 = PlaceLabel(this, "Label5", box, 144, 8, "К-во правильных/неправильных ответов", 12);
  Label6 = PlaceLabel(this, "Label6", box, 144, 32, "На легкие задачи:", 11);
  Label7 = PlaceLabel(this, "Label7", box, 144, 48, "На средние задачи:", 11);
  Label8 = PlaceLabel(this, "Label8", box, 144, 64, "На тяжелые задачи:", 11);
  LDLabel = PlaceRightLabel(this, "LDLabel", box, 366, 32);
  MDLabel = PlaceRightLabel(this, "MDLabel", box, 366, 48);
  HDLabel = PlaceRightLabel(this, "HDLabel", box, 366, 64);
  Label9 = PlaceLabel(this, "Label9", box, 368, 32, "/", 11);
  Label10 = PlaceLabel(this, "Label10", box, 368, 48, "/", 11);
  Label11 = PlaceLabel(this, "Label11", box, 368, 64, "/", 11);
  LULabel = PlaceLabel(this, "LULabel", box, 376, 32, "0", 11);
  MULabel = PlaceLabel(this, "MULabel", box, 377, 48, "0", 11);
  HULabel = PlaceLabel(this, "HULabel", box, 377, 64, "0", 11);

  // Each control above was created with this form as its owner, so the component list reaches
  // those nested in the tab controls too. The cast passes over components that are not controls.
  for (int i = 0; i < ComponentCount(); ++i)
    if (auto* c = dynamic_cast<TControl*>(Components(i))) c->SetCursor(crArrow);
  EndLoading();

  OnCreate = [this](TObject* s) { FormCreate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  OnKeyDown = [this](TObject* s, Word& k, TShiftState sh) { FormKeyDown(s, k, sh); };
  NewGameRB->OnClick = [this](TObject* s) { NewGameRBClick(s); };
  LoadGameRB->OnClick = [this](TObject* s) { LoadGameRBClick(s); };
  OKButton->OnClick = [this](TObject* s) { OKButtonClick(s); };
  BackButton->OnClick = [this](TObject* s) { BackButtonClick(s); };
  UserSelectComboBox->OnChange = [this](TObject* s) { UserSelectComboBoxChange(s); };
  DeleteButton->OnClick = [this](TObject* s) { DeleteButtonClick(s); };
}

// UserList is a global, so it would outlive the dialog if it were not released here. After
// FormClose it is already null and the reset does nothing.
TUserSelectDialog::~TUserSelectDialog()
{
  // Freed without having been closed: the list goes with the dialog that made it.
  UserList.reset();
  if (UserSelectDialog == this) UserSelectDialog = nullptr;
}

// ---- Handlers ----------------------------------------------------------------------------

void TUserSelectDialog::FormCreate(TObject* Sender)
{
  // The list must exist before the registry fills it, and before a mode change, since continue
  // mode copies it into the box. If the players' key can't be opened, the list just stays empty.
  UserList = std::make_unique<TStringList>();
  DeleteButton->SetEnabled(false);
  {
    TRegistry registry;
    if (registry.OpenKeyReadOnly(UsersInfoKey)) registry.GetKeyNames(UserList.get());
  }
  // FNewGame starts as false, so this call is a real change and fills in the new game values; were
  // it to start as true, the early return would leave the box and logo unprepared.
  SetNewGameMode(true);
  NewGameRB->SetChecked(true);
  SetClassLongA(Handle(), GCL_HCURSOR, CustomCursor);
}

void TUserSelectDialog::FormClose(TObject* Sender, TCloseAction& Action)
{
  // OKButtonClick and DeleteButtonClick test UserList for null because it is gone from here on,
  // while the dialog object and its FUser live until the caller has taken the player.
  UserList.reset();
}

void TUserSelectDialog::FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift)
{
  // Enter goes straight to the handler, which decides about closing. Escape has to go through
  // Click, because BackButtonClick only plays the sound and the closing comes from the button's
  // mrCancel.
  if (Key == VK_RETURN)
    OKButtonClick(OKButton);
  else if (Key == VK_ESCAPE)
    BackButton->Click();
}

void TUserSelectDialog::SetNewGameMode(bool Value)
{
  // Both radio handlers may ask for the mode that is already set; returning here keeps a typed
  // name from being cleared and the click from sounding.
  if (Value == FNewGame) return;
  PlayClickSound(this);
  FNewGame = Value;
  if (Value) {
    // Stored names are removed before the box turns into a plain edit field, so a new game offers
    // none of them. The logo becomes editable and starts at 1.
    UserSelectComboBox->Items()->Clear();
    UserSelectComboBox->SetStyle(csSimple);
    UserImage->SetReadOnly(false);
    UserImage->SetLabelIndex(1);
    LabelName->SetCaption(UserImage->LabelCaption());
    DeleteButton->SetEnabled(false);
    LevelLabel->SetCaption("1");
    ScoresLabel->SetCaption(IntToStr(InitialScores));
    for (TLabel* counter : {LDLabel, LULabel, MDLabel, MULabel, HDLabel, HULabel}) counter->SetCaption("0");
  } else {
    // The box gets its own copy of the names, and UserList stays the reference for duplicates and
    // deletions. No player is chosen yet, so the logo index is -1 and DeleteButton keeps the
    // disabled state it has in new game mode.
    UserSelectComboBox->Items()->Assign(UserList.get());
    UserImage->SetReadOnly(true);
    UserImage->SetLabelIndex(-1);
    LabelName->SetCaption(UserImage->LabelCaption());
    UserSelectComboBox->SetStyle(csDropDownList);
  }
}

void TUserSelectDialog::NewGameRBClick(TObject* Sender)
{
  // A player loaded in continue mode must not survive into a new game, where User() would still
  // return it.
  FUser.reset();
  SetNewGameMode(NewGameRB->Checked());
}

void TUserSelectDialog::LoadGameRBClick(TObject* Sender)
{
  FUser.reset();
  // The mode flag means "new game", so the continue option passes its state inverted: checked
  // gives false.
  SetNewGameMode(!LoadGameRB->Checked());
}

void TUserSelectDialog::UserSelectComboBoxChange(TObject* Sender)
{
  const AnsiString name = UserSelectComboBox->Text();
  // In new game mode typing changes the text as well, but a typed name is not looked up; it is
  // judged only on OK.
  if (FNewGame || name.empty()) {
    FUser.reset();
    DeleteButton->SetEnabled(false);
    return;
  }
  FUser.reset();
  try {
    DeleteButton->SetEnabled(true);
    // CreateFromRegistry returns a player the caller must free, and FUser takes it over at once.
    // It throws when the key is missing, a count is out of range or the picture can't be loaded,
    // and each of these ends in the catch block below.
    FUser.reset(TUser::CreateFromRegistry(KeyOf(name)));
    UserImage->SetLabelIndex(FUser->FLabelIndex);
    LabelName->SetCaption(UserImage->LabelCaption());
    ShowValues(*FUser);
  } catch (...) {
    MessageBoxForm->ShowError("Невозможно загрузить данные о пользователе. Пользователь будет удален");
    {
      // The inner block destroys the registry object, and with it any open key, before the
      // dialog's state is cleared.
      TRegistry registry;
      registry.DeleteKey(KeyOf(name));
    }
    FUser.reset();
    UserSelectComboBox->SetText(AnsiString());
    DeleteButton->SetEnabled(false);
  }
}

void TUserSelectDialog::ShowValues(const TUser& user)
{
  LevelLabel->SetCaption(IntToStr(user.FLevel));
  ScoresLabel->SetCaption(IntToStr(user.FScores));
  LDLabel->SetCaption(IntToStr(user.FLD));
  LULabel->SetCaption(IntToStr(user.FLU));
  MDLabel->SetCaption(IntToStr(user.FMD));
  MULabel->SetCaption(IntToStr(user.FMU));
  HDLabel->SetCaption(IntToStr(user.FHD));
  HULabel->SetCaption(IntToStr(user.FHU));
}

void TUserSelectDialog::OKButtonClick(TObject* Sender)
{
  PlayClickSound(Sender);
  if (FNewGame) {
    const AnsiString name = UserSelectComboBox->Text();
    if (name.empty()) {
      MessageBoxForm->ShowError("Введите имя пользователя.");
    } else if (UserList && UserList->IndexOf(name) != -1) {
      MessageBoxForm->ShowError("Пользователь с данным именем уже существует.");
    } else if (name.find('\\') != AnsiString::npos) {
      // The name becomes the player's key: "\" would put the player under another key.
      MessageBoxForm->ShowError(BadUserNameMessage);
    } else {
      // The player exists only in memory so far. FUser must be set before mrOk, because the caller
      // takes it with TakeUser once ShowModal has returned.
      FUser = std::make_unique<TUser>(name, static_cast<Byte>(UserImage->LabelIndex()));
      SetModalResult(mrOk);
    }
  } else if (FUser) {
    SetModalResult(mrOk);
  } else {
    MessageBoxForm->ShowError("Выберите пользователя.");
  }
}

void TUserSelectDialog::DeleteButtonClick(TObject* Sender)
{
  PlayClickSound(Sender);
  if (!FUser) return;
  // The name is copied before the box is refilled, because the refill may change the box's text
  // while the key and the list entry are both found by it.
  const AnsiString name = UserSelectComboBox->Text();
  {
    TRegistry registry;
    registry.DeleteKey(KeyOf(name));
  }
  if (UserList) {
    // The list is searched by name and not by the box's item index, because the box sorts its
    // items and UserList keeps the store's order.
    const int index = UserList->IndexOf(name);
    if (index != -1) UserList->Delete(index);
    UserSelectComboBox->Items()->Assign(UserList.get());
  }
  FUser.reset();
  DeleteButton->SetEnabled(false);
}

void TUserSelectDialog::UserImageLabelChange(TObject* Sender)
{
  LabelName->SetCaption(UserImage->LabelCaption());
}

void TUserSelectDialog::BackButtonClick(TObject* Sender)
{
  PlayClickSound(Sender);
}
