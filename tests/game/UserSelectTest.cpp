// The player dialog through its real window: both modes and every move between them, the
// stored players listed and loaded, the refusals of OK, deletion and a failed load with their
// effect on the store, the click sounds, and the hand-over of the player.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "CaptionFit.h"
#include "DialogsTestUtil.h"
#include "GameFixture.h"
#include "MessageBoxFormUnit.h"
#include "MyGameClasses.h"
#include "Registry.h"
#include "StartScreen.h"
#include "UserSelectUnit.h"
#include "VclHooks.h"

namespace {

const AnsiString EnterName = "Введите имя пользователя.";
const AnsiString NameTaken = "Пользователь с данным именем уже существует.";
const AnsiString ChoosePlayer = "Выберите пользователя.";
const AnsiString CannotLoad = "Невозможно загрузить данные о пользователе. Пользователь будет удален";

struct Stored {
  const char* Name;
  Byte Logo = 2;
  Integer Scores = 30;
  Byte Level = 1;
  Word LD = 0, LU = 0, MD = 0, MU = 0, HD = 0, HU = 0;
};

class UserSelectTest : public GameTest {
protected:

  static void Store(const Stored& s)
  {
    TUser user(s.Name, s.Logo);
    user.FScores = s.Scores;
    user.FLevel = s.Level;
    user.FLD = s.LD, user.FLU = s.LU, user.FMD = s.MD, user.FMU = s.MU, user.FHD = s.HD, user.FHU = s.HU;
    user.SaveToRegistry();
  }
  static bool KeyExists(const AnsiString& name)
  {
    TRegistry registry;
    return registry.KeyExists(UsersInfoKey + name + "\\");
  }
  std::string StoreText() const
  {
    const auto path = Config->Path() / "tazmerin" / "registry.reg";
    return std::filesystem::exists(path) ? ReadFileText(path) : std::string();
  }

  // Opens the dialog as the start screen does and runs `act` inside its loop; on mrOk the
  // player is taken into Taken. The dialog is freed right after ShowModal returns.
  int Run(const std::function<void(TUserSelectDialog*)>& act)
  {
    UserSelectDialog = NewForm<TUserSelectDialog>(nullptr);
    TUserSelectDialog* d = UserSelectDialog;
    WhenModal([&](TForm* shown) {
      EXPECT_EQ(shown, d);
      act(d);
      if (d->ModalResult() == mrNone) {
        ADD_FAILURE() << "the dialog is still open";
        d->SetModalResult(mrCancel);
      }
    });
    const int result = d->ShowModal();
    if (result == mrOk) Taken = d->TakeUser();
    FreeAndNil(UserSelectDialog);
    EXPECT_EQ(UserList, nullptr);
    return result;
  }

  void ExpectNotice(const AnsiString& message) { Shown.Expect(message); }
  void OkRefused(TUserSelectDialog* d, const AnsiString& message)
  {
    ExpectNotice(message);
    ClickControl(d->OKButton);
    EXPECT_EQ(d->ModalResult(), mrNone);
    EXPECT_TRUE(d->Visible());
  }

  static std::vector<std::string> Items(TUserSelectDialog* d)
  {
    std::vector<std::string> v;
    for (int i = 0; i < d->UserSelectComboBox->Items()->Count(); ++i) v.push_back(d->UserSelectComboBox->Items()->Get(i));
    return v;
  }
  static std::vector<std::string> Values(TUserSelectDialog* d)
  {
    std::vector<std::string> v;
    for (TLabel* l : {d->LevelLabel, d->ScoresLabel, d->LDLabel, d->LULabel, d->MDLabel, d->MULabel, d->HDLabel,
                      d->HULabel})
      v.push_back(l->Caption());
    return v;
  }
  static std::vector<TFlatButton*> LogoButtons(TUserSelectDialog* d)
  {
    std::vector<TFlatButton*> v;
    for (int i = 0; i < d->FlatTabControl1->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TFlatButton*>(d->FlatTabControl1->Controls(i)))
        if (b->Caption() == "<" || b->Caption() == ">") v.push_back(b);
    return v;
  }
  static AnsiString LogoName(int index)
  {
    char buffer[256] = {};
    LoadStringA(MediaModule, static_cast<UINT>(index), buffer, sizeof buffer);
    return buffer;
  }

  std::unique_ptr<TUser> Taken;
  Notices Shown;
};

const std::vector<std::string> NewGameValues{"1", "30", "0", "0", "0", "0", "0", "0"};

TEST_F(UserSelectTest, NoPlayerStoredYet)
{
  SoundLog sounds;
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              EXPECT_EQ(sounds.Count(ClickSound), 1);  // the dialog opened in new-game mode
              EXPECT_TRUE(d->NewGame());
              EXPECT_TRUE(d->NewGameRB->Checked());
              EXPECT_FALSE(d->LoadGameRB->Checked());
              EXPECT_EQ(d->UserSelectComboBox->Style(), csSimple);
              EXPECT_TRUE(d->UserSelectComboBox->Focused());
              EXPECT_EQ(d->UserImage->LabelIndex(), 1);
              EXPECT_EQ(d->LabelName->Caption(), LogoName(1));
              EXPECT_FALSE(d->DeleteButton->Enabled());
              EXPECT_EQ(Values(d), NewGameValues);
              EXPECT_EQ(UserList->Count(), 0);

              ClickControl(d->LoadGameRB);
              EXPECT_FALSE(d->NewGame());
              EXPECT_EQ(d->UserSelectComboBox->Style(), csDropDownList);
              EXPECT_TRUE(Items(d).empty());
              EXPECT_EQ(d->UserImage->LabelIndex(), -1);
              EXPECT_EQ(d->LabelName->Caption(), "");
              EXPECT_EQ(sounds.Count(ClickSound), 2);
              OkRefused(d, ChoosePlayer);
              EXPECT_EQ(sounds.Count(ClickSound), 3);  // OK's own click
              ClickControl(d->LoadGameRB);             // already chosen: no switch, no sound
              EXPECT_EQ(sounds.Count(ClickSound), 3);
              ClickControl(d->NewGameRB);
              EXPECT_TRUE(d->NewGame());
              EXPECT_EQ(sounds.Count(ClickSound), 4);
              PressKey(d, Qt::Key_Escape);
            }),
            mrCancel);
  EXPECT_EQ(sounds.Count(ClickSound), 5);  // Back's click
  EXPECT_EQ(StoreText(), "");
}

TEST_F(UserSelectTest, ANewPlayerIsMadeFromTheNameAsTypedAndThePickedLogo)
{
  Store({"Anna"});
  const std::string before = StoreText();
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              OkRefused(d, EnterName);
              // Another letter case of a stored name, or a name that would name another key.
              for (const char* typed : {"ANNA", "a\\b"}) {
                ClickControl(d->UserSelectComboBox);
                TypeText(d, typed);
                EXPECT_EQ(d->UserSelectComboBox->Text(), typed);
                OkRefused(d, std::string(typed) == "ANNA" ? NameTaken : AnsiString(BadUserNameMessage));
                d->UserSelectComboBox->SetText("");
              }
              // At most 14 characters; blanks and letter case stay as typed.
              ClickControl(d->UserSelectComboBox);
              TypeText(d, " Новый  игрок 12");
              EXPECT_EQ(d->UserSelectComboBox->Text(), " Новый  игрок ");
              EXPECT_EQ(d->User(), nullptr);
              // The logo shown at the moment of OK.
              ClickControl(LogoButtons(d).at(1));
              ClickControl(LogoButtons(d).at(1));
              EXPECT_EQ(d->UserImage->LabelIndex(), 3);
              EXPECT_EQ(d->LabelName->Caption(), LogoName(3));
              ClickControl(d->UserSelectComboBox);
              PressKey(d, Qt::Key_Return);
            }),
            mrOk);
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->FName, " Новый  игрок ");
  EXPECT_EQ(Taken->FLabelIndex, 3);
  EXPECT_EQ(Taken->FScores, 30);
  EXPECT_EQ(Taken->FLevel, 1);
  EXPECT_EQ(StoreText(), before);  // the dialog stores no new player
}

// Enter in the name box is one press of OK: refused, the notice comes once, and once it is
// closed the dialog waits with the keyboard in the box (the box's editor leaves Enter, and the
// toolkit hands it on to the control, which had it already).
TEST_F(UserSelectTest, EnterInTheNameBoxIsOnePressOfOk)
{
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              ExpectNotice(EnterName);
              ClickControl(d->UserSelectComboBox);
              PressKey(d, Qt::Key_Return);
              QTest::qWait(200);  // a second notice would be up by now (and reported)
              EXPECT_EQ(d->ModalResult(), mrNone);
              EXPECT_TRUE(d->Visible());
              TypeText(d, "Anna");
              PressKey(d, Qt::Key_Return);
            }),
            mrOk);
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->FName, "Anna");
}

TEST_F(UserSelectTest, AStoredPlayerIsLoadedAndShownAndHandedOver)
{
  Store({"Борис"});
  Store({"anna", 4, -12, 3, 5, 2, 1, 0, 0, 0});
  Store({"Яна"});
  const std::string before = StoreText();
  SoundLog sounds;
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              // The store's order in the list, the box's own order among its items.
              EXPECT_EQ(UserList->Text(), "Борис\r\nanna\r\nЯна\r\n");
              ClickControl(d->LoadGameRB);
              EXPECT_EQ(Items(d), (std::vector<std::string>{"anna", "Борис", "Яна"}));
              for (TFlatButton* b : LogoButtons(d)) EXPECT_FALSE(b->Enabled());
              // After new-game mode the values show level 1, score 30 and zeros.
              EXPECT_EQ(Values(d), NewGameValues);
              ChooseWithMouse(d->UserSelectComboBox, 0);
              ASSERT_NE(d->User(), nullptr);
              EXPECT_EQ(d->User()->FName, "anna");
              EXPECT_EQ(Values(d), (std::vector<std::string>{"3", "-12", "5", "2", "1", "0", "0", "0"}));
              EXPECT_EQ(d->UserImage->LabelIndex(), 4);
              EXPECT_EQ(d->LabelName->Caption(), LogoName(4));
              EXPECT_TRUE(d->DeleteButton->Enabled());
              for (TFlatButton* b : LogoButtons(d)) {
                EXPECT_FALSE(b->Enabled());
                ClickControl(b);
              }
              EXPECT_EQ(d->UserImage->LabelIndex(), 4);
              // Another name drops the first player and loads the new one.
              ChooseWithMouse(d->UserSelectComboBox, 2);
              EXPECT_EQ(d->User()->FName, "Яна");
              EXPECT_EQ(Values(d), NewGameValues);
              EXPECT_EQ(d->UserImage->LabelIndex(), 2);
              sounds.Clear();
              PressKey(d, Qt::Key_Return);  // OK's handler itself: one click sound
            }),
            mrOk);
  EXPECT_EQ(sounds.Count(ClickSound), 1);
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->FName, "Яна");
  EXPECT_EQ(StoreText(), before);
}

TEST_F(UserSelectTest, APlayerThatCannotBeLoadedIsDeletedButStaysListed)
{
  Store({"Anna"});
  {
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey(UsersInfoKey + "Broken\\", true));
    registry.WriteString("Name", "Broken");
  }
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              ClickControl(d->LoadGameRB);
              ASSERT_EQ(Items(d), (std::vector<std::string>{"Anna", "Broken"}));
              for (int attempt = 0; attempt < 2; ++attempt) {
                ExpectNotice(CannotLoad);
                ChooseWithMouse(d->UserSelectComboBox, 1);
                EXPECT_FALSE(KeyExists("Broken"));
                EXPECT_TRUE(KeyExists("Anna"));
                EXPECT_EQ(d->User(), nullptr);
                EXPECT_EQ(d->UserSelectComboBox->Text(), "");
                EXPECT_EQ(d->UserSelectComboBox->ItemIndex(), -1);
                EXPECT_FALSE(d->DeleteButton->Enabled());
                EXPECT_EQ(Items(d), (std::vector<std::string>{"Anna", "Broken"}));
                EXPECT_EQ(UserList->IndexOf("Broken"), 1);
              }
              OkRefused(d, ChoosePlayer);
              PressKey(d, Qt::Key_Escape);
            }),
            mrCancel);
}

TEST_F(UserSelectTest, DeletionAsksNothingAndRemovesTheKeyAndTheName)
{
  Store({"Anna"});
  Store({"Boris"});
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              ClickControl(d->LoadGameRB);
              // Delete with no player loaded does nothing.
              ClickControl(d->DeleteButton);
              ChooseWithMouse(d->UserSelectComboBox, 1);
              ASSERT_NE(d->User(), nullptr);
              ClickControl(d->DeleteButton);
              EXPECT_FALSE(KeyExists("Boris"));
              EXPECT_TRUE(KeyExists("Anna"));
              EXPECT_EQ(Items(d), std::vector<std::string>{"Anna"});
              EXPECT_EQ(UserList->Text(), "Anna\r\n");
              EXPECT_EQ(d->UserSelectComboBox->ItemIndex(), -1);
              EXPECT_EQ(d->User(), nullptr);
              EXPECT_FALSE(d->DeleteButton->Enabled());
              OkRefused(d, ChoosePlayer);
              // A new player may take the deleted name.
              ClickControl(d->NewGameRB);
              ClickControl(d->UserSelectComboBox);
              TypeText(d, "boris");
              PressKey(d, Qt::Key_Return);
            }),
            mrOk);
  ASSERT_TRUE(Taken);
  EXPECT_EQ(Taken->FName, "boris");
}

TEST_F(UserSelectTest, ClickingTheChosenContinueOptionDropsTheLoadedPlayer)
{
  Store({"Anna", 5, 44, 2});
  const std::string before = StoreText();
  SoundLog sounds;
  EXPECT_EQ(Run([&](TUserSelectDialog* d) {
              ClickControl(d->LoadGameRB);
              ChooseWithMouse(d->UserSelectComboBox, 0);
              ASSERT_NE(d->User(), nullptr);
              sounds.Clear();
              ClickControl(d->LoadGameRB);
              EXPECT_EQ(sounds.Total(), 0);
              EXPECT_EQ(d->User(), nullptr);
              EXPECT_EQ(d->UserSelectComboBox->Text(), "Anna");
              EXPECT_EQ(Values(d)[1], "44");
              EXPECT_EQ(d->UserImage->LabelIndex(), 5);
              EXPECT_TRUE(d->DeleteButton->Enabled());
              ClickControl(d->DeleteButton);  // holds no player: nothing is deleted
              EXPECT_TRUE(KeyExists("Anna"));
              OkRefused(d, ChoosePlayer);
              ChooseWithMouse(d->UserSelectComboBox, 0);  // the same name: no change, no load
              EXPECT_EQ(d->User(), nullptr);
              // Back in new-game mode, the values are a new player's again.
              ClickControl(d->NewGameRB);
              EXPECT_EQ(d->User(), nullptr);
              EXPECT_EQ(Values(d), NewGameValues);
              ClickControl(d->LoadGameRB);
              EXPECT_EQ(d->UserSelectComboBox->Text(), "");
              OkRefused(d, ChoosePlayer);
              ClickControl(d->BackButton);
            }),
            mrCancel);
  EXPECT_EQ(StoreText(), before);
}

TEST_F(UserSelectTest, CancelledFromTheStartScreenItStartsNoGameAndKeepsThePlayer)
{
  RestartApplication();
  Application->CreateForm(MainForm);
  MainForm->Show();
  CurrentUser = std::make_unique<TUser>("Прежний", 1);
  TUser* before = CurrentUser.get();
  WhenModal([](TForm* f) {
    EXPECT_NE(dynamic_cast<TUserSelectDialog*>(f), nullptr) << "the player dialog is not up";
    PressKey(f, Qt::Key_Escape);
  });
  ClickControl(MainForm->NewGameButton);
  EXPECT_EQ(UserSelectDialog, nullptr);
  EXPECT_EQ(CurrentUser.get(), before);
  FreeAndNil(MainForm);
  RestartApplication();
}

TEST_F(UserSelectTest, PicturesOfBothModes)
{
  Store({"Анна", 4, -12, 3, 5, 2, 1, 0, 0, 0});
  Run([&](TUserSelectDialog* d) {
    TypeText(d, "Новый игрок");
    ExpectCaptionsFit(d);
    SaveControlShot(d, "UserSelect-newgame");
    ClickControl(d->LoadGameRB);
    ChooseWithMouse(d->UserSelectComboBox, 0);
    ExpectCaptionsFit(d);
    SaveControlShot(d, "UserSelect-continue");
    PressKey(d, Qt::Key_Escape);
  });
}

}  // namespace
