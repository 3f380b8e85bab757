// Small helpers of the dialog tests: which sounds were played, whether a window was freed,
// and a wheel turn as the user gives it.
#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "ClassesComponent.h"
#include "Sound.h"
#include "Windows.h"

// Records every sound asked of PlaySoundA while it lives.
class SoundLog {
public:
  SoundLog()
  {
    SetSoundObserver([played = FPlayed](const void* s) { played->push_back(s); });
  }
  ~SoundLog() { SetSoundObserver({}); }
  int Count(HGLOBAL sound) const
  {
    const void* image = LockResource(sound);
    return static_cast<int>(std::count(FPlayed->begin(), FPlayed->end(), image));
  }
  int Total() const { return static_cast<int>(FPlayed->size()); }
  void Clear() { FPlayed->clear(); }

private:
  std::shared_ptr<std::vector<const void*>> FPlayed = std::make_shared<std::vector<const void*>>();
};

// A component owned by the watched one: it tells when its owner frees what it owns.
class FreeWatch : public TComponent {
public:
  FreeWatch(TComponent* owner, std::shared_ptr<bool> freed) : TComponent(owner), FFreed(std::move(freed)) {}
  ~FreeWatch() override { *FFreed = true; }
  static std::shared_ptr<bool> On(TComponent* owner)
  {
    auto freed = std::make_shared<bool>(false);
    new FreeWatch(owner, freed);
    return freed;
  }

private:
  std::shared_ptr<bool> FFreed;
};

class TControl;
// Turns the wheel over a control by whole notches (positive: away from the user, "up").
void TurnWheel(TControl* over, int notches);

class TProblem;
// A problem of the build's sample catalogue with its data loaded: the one with that id, or
// the first of that answer kind.
std::unique_ptr<TProblem> SampleProblem(int id);
std::unique_ptr<TProblem> SampleProblemOfKind(int kind);


class TFlatComboBox;
// Opens a drop-down list with a click on the box and clicks its item `row`, as the user
// chooses with the mouse.
void ChooseWithMouse(TFlatComboBox* box, int row);
// A key pressed while the box's list is open (the list has the keyboard then).
void PressInOpenList(int qtKey);

class QTimer;
// The error notices of the shared message box while it lives: an expected one must say its
// message and is closed with Enter; one that no step expects is reported and closed, so the
// test goes on.
class Notices {
public:
  Notices();
  ~Notices();
  Notices(const Notices&) = delete;
  Notices& operator=(const Notices&) = delete;
  void Expect(const AnsiString& message);

private:
  QTimer* FGuard;
  std::shared_ptr<int> FExpected = std::make_shared<int>(0);
};
