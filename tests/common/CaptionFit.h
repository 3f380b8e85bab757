// Caption fit: does every text of fixed size fit its box in the font the layer draws it with?
//
// HOW TO CALL IT (from any window or control test)
//   1. Make sure the game font stands in for "Comic Sans MS", as the game does at start-up:
//          TGameFont font;              // for the test's time (a fixture member, say)
//      or AddGameFont() to keep it for the rest of the test program (the game tests'
//      PrepareGame() already adds Fonts\comic.ttf from the game folder).
//   2. Build the window and bring it into the state whose captions you want to check (set
//      the captions a handler would set: "ответить" on the decide button, "Да" on the box...).
//   3. Check everything it owns or holds, with the names of the controls that may overflow:
//          ExpectCaptionsFit(form);
//          ExpectCaptionsFit(form, {"Text"});   // a control's Name(), or its path "Panel.Label4"
//      Each overflow not allowed is one gtest failure naming the control, its text, the room
//      it has and the overflow in pixels. FindCaptionOverflows(root) returns them instead.
//
// WHAT IS CHECKED, per kind, measured as the control draws its caption:
//   - a label (TLabel, TAlphaLabel...) whose size is fixed (AutoSize off) or whose width is
//     (WordWrap): the widest line against its width, and when it takes several lines, their
//     height against its height; a label that sizes itself to one line is not checked;
//   - the flat button and flat speed button, the large button (TdxButton), the speed button
//     and the push button: glyph, spacing and caption side by side within the frame;
//   - the flat radio button: its caption in the room right of its mark.
// The game's sign buttons, which size their one sign to fit by its ink, are left out.
// Controls of zero width or height are never seen and are skipped. Hidden controls are
// checked (a hidden "Нет" button shows later with the same caption).
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

class TComponent;
class TControl;

struct TCaptionOverflow {
  std::string Control;  // its path of names, "StatusPanel.Label4"
  std::string Kind;     // "label", "flat button", "radio button"...
  std::string Text;     // UTF-8
  int Room = 0;         // the width its caption has
  int Need = 0;         // the width its caption takes
  int RoomHeight = 0;   // for wrapped labels: the height it has
  int NeedHeight = 0;   //   and the height its lines take (0 when not checked)
  int Dx() const { return Need - Room; }
  int Dy() const { return NeedHeight - RoomHeight; }
  std::string Describe() const;
};

// The overflows of root (if it is a control) and of every component it owns and every child
// control it holds, deep, each control once.
std::vector<TCaptionOverflow> FindCaptionOverflows(TComponent* root);

// One failure per overflow whose control is not named in allowed (by Name() or path).
void ExpectCaptionsFit(TComponent* root, std::initializer_list<std::string> allowed = {});
void ExpectCaptionsFit(TComponent* root, const std::vector<std::string>& allowed);

// The game font as the content build makes it (byte for byte the game folder's
// Fonts/comic.ttf), and registering it so that "Comic Sans MS" maps to its family.
std::string GameFontFile();
void AddGameFont();

// The game font registered while this lives, and no longer after (so that tests of the font
// mapping that run later in the same program see only their own files).
class TGameFont {
public:
  TGameFont();
  ~TGameFont();
  TGameFont(const TGameFont&) = delete;
  TGameFont& operator=(const TGameFont&) = delete;
};
