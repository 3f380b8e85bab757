// Components and controls: who frees what, names, notifications, the loading state.
#include <gtest/gtest.h>

#include "ControlsFixture.h"
#include "ExtCtrls.h"

namespace {

// Writes down its life and what it is told.
class TProbe : public TComponent {
public:
  TProbe(TComponent* owner, const std::string& name, TLog& log) : TComponent(owner), Log(log)
  {
    SetName(name);
  }
  ~TProbe() override { Log.push_back("free " + Name()); }
  void Loaded() override
  {
    Log.push_back("loaded " + Name() + (ComponentState().Contains(csLoading) ? " loading" : ""));
    TComponent::Loaded();
    if (OnLoaded) OnLoaded();
  }
  std::function<void()> OnLoaded;
  TLog& Log;

protected:
  void Notification(TComponent* c, TOperation op) override
  {
    TComponent::Notification(c, op);
    if (op == opRemove) Log.push_back(Name() + " hears " + c->Name() + " go");
  }
};

class TProbeBox : public TTestBox {
public:
  TProbeBox(TComponent* owner, const std::string& name, TLog& log) : TTestBox(owner), Log(log) { SetName(name); }
  ~TProbeBox() override { Log.push_back("free " + Name()); }
  TLog& Log;
};

class TProbePanel : public TTestPanel {
public:
  TProbePanel(TComponent* owner, const std::string& name, TLog& log) : TTestPanel(owner), Log2(log) { SetName(name); }
  ~TProbePanel() override { Log2.push_back("free " + Name()); }
  TLog& Log2;
};

}  // namespace

TEST(Components, OwnerFreesWhatItOwnsAndAFreedComponentLeavesItsOwner)
{
  TLog log;
  auto* root = new TProbe(nullptr, "root", log);
  auto* a = new TProbe(root, "a", log);
  auto* b = new TProbe(root, "b", log);
  new TProbe(root, "c", log);
  EXPECT_EQ(root->ComponentCount(), 3);
  EXPECT_EQ(root->FindComponent("B"), b);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_THROW(new TProbe(root, "A", log), EComponentError);  // names are unique per owner
  EXPECT_THROW(b->SetName("a"), EComponentError);
  log.clear();

  // Freed alone: the owner and its other components hear of it, and the owner forgets it.
  a->Free();
  EXPECT_EQ(log, (TLog{"free a", "root hears a go", "b hears a go", "c hears a go"}));
  EXPECT_EQ(root->ComponentCount(), 2);
  EXPECT_EQ(root->FindComponent("a"), nullptr);

  // Whoever asked hears of the end of a component it does not own.
  auto* other = new TProbe(nullptr, "other", log);
  other->FreeNotification(b);
  log.clear();
  root->Free();  // last created first; each leaves the list before it is freed
  EXPECT_EQ(log, (TLog{"free root", "b hears c go", "free c", "free b", "other hears b go"}));
  other->Free();
}

TEST(Components, ParentFreesChildControlsAndNothingIsFreedTwice)
{
  TLog log;
  // Owned by the form, parented to a panel: the panel frees them and the form forgets them.
  auto* form = NewForm<TForm>(nullptr);
  form->SetName("form");
  auto* panel = new TProbePanel(form, "panel", log);
  panel->SetParent(form);
  auto* box = new TProbeBox(form, "box", log);
  box->SetParent(panel);
  auto* inner = new TProbePanel(form, "inner", log);
  inner->SetParent(panel);
  auto* unparented = new TProbeBox(form, "loose", log);
  EXPECT_EQ(panel->ControlCount(), 2);

  box->Free();
  EXPECT_EQ(panel->ControlCount(), 1);
  EXPECT_EQ(form->FindComponent("box"), nullptr);

  panel->Free();
  EXPECT_EQ(log, (TLog{"free box", "free panel", "free inner"}));
  EXPECT_EQ(form->ControlCount(), 0);
  EXPECT_EQ(form->ComponentCount(), 1);
  EXPECT_EQ(form->Components(0), unparented);
  // A control cannot become its own descendant's child.
  auto* outer = new TTestPanel(form);
  auto* child = new TTestPanel(form);
  child->SetParent(outer);
  EXPECT_THROW(outer->SetParent(child), EInvalidOperation);
  log.clear();
  form->Free();
  EXPECT_EQ(log, (TLog{"free loose"}));
}

TEST(Components, LoadingStateAndLoadedOrder)
{
  TLog log;
  auto* form = NewForm<TForm>(nullptr);
  form->BeginLoading();
  EXPECT_TRUE(form->ComponentState().Contains(csLoading));
  auto* a = new TProbe(form, "a", log);
  auto* gone = new TProbe(form, "gone", log);
  auto* b = new TProbe(form, "b", log);
  auto* nested = new TProbe(b, "nested", log);  // not the form's: not part of its loading
  EXPECT_TRUE(a->ComponentState().Contains(csLoading));
  EXPECT_FALSE(nested->ComponentState().Contains(csLoading));
  gone->Free();
  // A component made by a Loaded is not loaded with the others.
  a->OnLoaded = [&] { new TProbe(form, "late", log); };
  log.clear();
  form->EndLoading();
  EXPECT_EQ(log, (TLog{"loaded a loading", "loaded b loading"}));
  EXPECT_FALSE(form->ComponentState().Contains(csLoading));
  EXPECT_FALSE(form->FindComponent("late")->ComponentState().Contains(csLoading));

  // A failing Loaded ends the loading of all and goes on to the caller.
  auto* form2 = NewForm<TForm>(nullptr);
  form2->BeginLoading();
  auto* bad = new TProbe(form2, "bad", log);
  auto* after = new TProbe(form2, "after", log);
  bad->OnLoaded = [] { throw EResNotFound("Resource %s not found", {"mDIFF1"}); };
  EXPECT_THROW(form2->EndLoading(), EResNotFound);
  EXPECT_FALSE(after->ComponentState().Contains(csLoading));
  EXPECT_FALSE(form2->ComponentState().Contains(csLoading));
  form2->Free();
  form->Free();
}

TEST(Components, WindowlessSizeChangesResizeOnlyOutsideLoading)
{
  auto* form = NewForm<TForm>(nullptr);
  auto* box = new TTestBox(form);
  int resizes = 0;
  box->OnResize = [&](TObject*) { ++resizes; };
  form->BeginLoading();
  auto* loading = new TTestBox(form);
  loading->OnResize = [&](TObject*) { ++resizes; };
  loading->SetBounds(1, 1, 30, 30);
  EXPECT_EQ(resizes, 0);
  form->EndLoading();
  box->SetBounds(0, 0, 30, 30);
  box->SetBounds(0, 0, 30, 30);
  EXPECT_EQ(resizes, 1);
  form->Free();
}
