// Components of the class library: ownership, names, the loading state.
//
// Ownership: a component created with an owner is in the owner's Components list, and the
// owner frees it when the owner is freed (last created first). A component freed on its own
// leaves its owner's list first, so nothing is freed twice; the owner and the components it
// owns hear of the removal through Notification(c, opRemove), and so does every component that
// asked for it with FreeNotification.
//
// Freeing: prefer Free() (or FreeAndNil, which calls it for components). It runs
// BeforeDestruction first, while the whole object still exists: components mark themselves
// csDestroying there and forms fire OnDestroy. A plain `delete` frees just as well but skips
// that step. The layer itself always frees through Free().
//
// Loading: a form builds its components "as read from its form description" between
// BeginLoading and EndLoading on the form (see Forms.h for the form tables):
//   - BeginLoading puts csLoading on the root; every component created with the root as owner
//     until EndLoading gets csLoading too and is remembered in creation order;
//   - EndLoading calls Loaded on the root and then on each remembered component in creation
//     order. TComponent::Loaded takes csLoading away, so an override calls the inherited
//     Loaded first. If a Loaded raises, csLoading is taken off the rest and the exception goes
//     on to the caller (the form's constructor, and so to whoever creates the form).
#pragma once

#include <concepts>
#include <vector>

#include "Classes.h"
#include "SystemSet.h"

TAZ_EXCEPTION_CLASS(EComponentError, Exception);
TAZ_EXCEPTION_CLASS(EInvalidOperation, Exception);
TAZ_EXCEPTION_CLASS(EInvalidCast, Exception);  // "Invalid class typecast"

enum TComponentStateElement {
  csLoading,
  csReading,
  csWriting,
  csDestroying,
  csDesigning,
  csAncestor,
  csUpdating,
  csFixups,
  csFreeNotification,
  csInline,
  csDesignInstance
};
using TComponentState = Set<TComponentStateElement, csLoading, csDesignInstance>;

enum TOperation { opInsert, opRemove };

class TComponent : public TPersistent {
public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  // Runs BeforeDestruction, then deletes. Null-safe through the free function FreeObject.
  void Free();
  // Called by Free before the destructors run. Overrides call the inherited one.
  virtual void BeforeDestruction();
  // Called by the factories (NewForm, TApplication::CreateForm, NewComponent) once the whole
  // object is constructed; forms fire OnCreate here.
  virtual void AfterConstruction() {}

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int index) const;
  int ComponentIndex() const;
  void InsertComponent(TComponent* component);
  void RemoveComponent(TComponent* component);
  // Frees every owned component, last created first.
  void DestroyComponents();
  // The owned component of that name, compared without regard to case; null when none.
  TComponent* FindComponent(const AnsiString& name) const;

  const AnsiString& Name() const { return FName; }
  // Raises EComponentError when another component of the same owner has the name already.
  virtual void SetName(const AnsiString& name);
  Integer Tag() const { return FTag; }
  void SetTag(Integer tag) { FTag = tag; }

  TComponentState ComponentState() const { return FComponentState; }
  // Marks this component and all it owns csDestroying.
  void Destroying();

  // Asks to hear (Notification opRemove) when `component` is freed.
  void FreeNotification(TComponent* component);
  void RemoveFreeNotification(TComponent* component);

  void BeginLoading();
  void EndLoading();
  // Called once the component's properties have been read; clears csLoading.
  virtual void Loaded();

protected:
  virtual void Notification(TComponent* component, TOperation operation);
  void SetDesigning(bool value);

private:
  void NotifyAll(TComponent* component, TOperation operation);
  void Remember(TComponent* component);
  void Forget(TComponent* component);

  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  AnsiString FName;
  Integer FTag = 0;
  TComponentState FComponentState;
  std::vector<TComponent*>* FLoading = nullptr;  // while this root is loading
  bool FLoadingOpen = false;                      // components created now join the loading
};

// Frees a component through Free(); does nothing for null.
inline void FreeObject(TComponent* c)
{
  if (c) c->Free();
}

// FreeAndNil for components goes through Free() (see above).
template <class T>
  requires std::derived_from<T, TComponent>
void FreeAndNil(T*& p)
{
  T* q = p;
  p = nullptr;
  if (q) q->Free();
}

// Creates a component and calls AfterConstruction: NewComponent<TTimer>(owner).
template <class T, class... A>
T* NewComponent(A&&... args)
{
  T* c = new T(static_cast<A&&>(args)...);
  try {
    c->AfterConstruction();
  } catch (...) {
    c->Free();
    throw;
  }
  return c;
}
