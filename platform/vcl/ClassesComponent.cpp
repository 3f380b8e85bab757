/*
 * Links components into ownership trees and keeps the references between them consistent as they
 * come and go. A component enters its owner's list in its constructor and leaves it in its
 * destructor at the latest; both steps go through NotifyAll, so the owner and its other components
 * hear of them. FreeNotification adds links outside the tree. While a root is loading, components
 * inserted into it are also collected, and EndLoading walks that list.
 */
#include "ClassesComponent.h"

#include <algorithm>

#include "ScopeExit.h"

namespace {

void EraseOne(std::vector<TComponent*>& v, TComponent* c)
{
  auto it = std::find(v.begin(), v.end(), c);
  if (it != v.end()) v.erase(it);
}

}  // namespace

// The owner's Notification(opInsert) runs from here, when just the TComponent part of the new
// object exists, so a receiver cannot use its derived class yet.
TComponent::TComponent(TComponent* AOwner)
{
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent()
{
  Destroying();
  // Those who asked to hear of this component's end, and the owned components' own
  // notifications, must not point back here afterwards.
  std::vector<TComponent*> notifies;
  // Swapped out because the inherited Notification ends in RemoveFreeNotification, which erases
  // from FFreeNotifies and would upset a loop over it.
  notifies.swap(FFreeNotifies);
  for (TComponent* c : notifies) {
    EraseOne(c->FFreeNotifies, this);
    c->Notification(this, opRemove);
  }
  DestroyComponents();
  delete FLoading;
  FLoading = nullptr;
  // Null when the owner is freeing this component, since DestroyComponents detaches it first.
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::Free()
{
  BeforeDestruction();
  delete this;
}

void TComponent::BeforeDestruction() { Destroying(); }

TComponent* TComponent::Components(int index) const
{
  if (index < 0 || index >= ComponentCount()) throw EListError("List index out of bounds (%d)", {index});
  return FComponents[static_cast<std::size_t>(index)];
}

int TComponent::ComponentIndex() const
{
  if (!FOwner) return -1;
  auto it = std::find(FOwner->FComponents.begin(), FOwner->FComponents.end(), this);
  return it == FOwner->FComponents.end() ? -1 : static_cast<int>(it - FOwner->FComponents.begin());
}

void TComponent::InsertComponent(TComponent* component)
{
  if (!component || component->FOwner == this) return;
  // Checked before the old owner lets go, so a name clash leaves both owners unchanged.
  if (!component->FName.empty() && FindComponent(component->FName))
    throw EComponentError("A component named %s already exists", {component->FName});
  if (component->FOwner) component->FOwner->RemoveComponent(component);
  FComponents.push_back(component);
  component->FOwner = this;
  if (FComponentState.Contains(csDesigning)) component->SetDesigning(true);
  Remember(component);
  NotifyAll(component, opInsert);
}

void TComponent::RemoveComponent(TComponent* component)
{
  if (!component || component->FOwner != this) return;
  NotifyAll(component, opRemove);
  Forget(component);
  EraseOne(FComponents, component);
  component->FOwner = nullptr;
}

void TComponent::DestroyComponents()
{
  // The last component is looked up afresh after each round, as a destructor or notification may
  // take others out. Detaching before Free keeps the component's destructor from calling
  // RemoveComponent again.
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    RemoveComponent(c);
    c->Free();
  }
}

TComponent* TComponent::FindComponent(const AnsiString& name) const
{
  if (name.empty()) return nullptr;
  for (TComponent* c : FComponents)
    if (AnsiSameText(c->FName, name)) return c;
  return nullptr;
}

void TComponent::SetName(const AnsiString& name)
{
  if (name == FName) return;
  if (FOwner && !name.empty()) {
    TComponent* other = FOwner->FindComponent(name);
    if (other && other != this) throw EComponentError("A component named %s already exists", {name});
  }
  FName = name;
}

void TComponent::Destroying()
{
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState << csDestroying;
  for (TComponent* c : FComponents) c->Destroying();
}

void TComponent::FreeNotification(TComponent* component)
{
  if (!component || component == this) return;
  // The link is two-way: if A asks about B, each holds the other, so whichever goes first can
  // unlink itself and tell the other. One side is enough to check for a duplicate because both are
  // changed together.
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), component) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(component);
    component->FFreeNotifies.push_back(this);
  }
}

void TComponent::RemoveFreeNotification(TComponent* component)
{
  if (!component) return;
  EraseOne(FFreeNotifies, component);
  EraseOne(component->FFreeNotifies, this);
}

void TComponent::Notification(TComponent* component, TOperation operation)
{
  if (operation == opRemove && component) RemoveFreeNotification(component);
}

void TComponent::NotifyAll(TComponent* component, TOperation operation)
{
  Notification(component, operation);
  // The owned components hear of it too; the list may change under the calls.
  const std::vector<TComponent*> owned = FComponents;
  // An earlier call may have freed a later component, so its address is looked up in the live list
  // before it is used.
  for (TComponent* c : owned)
    if (c != component && std::find(FComponents.begin(), FComponents.end(), c) != FComponents.end())
      c->Notification(component, operation);
}

void TComponent::SetDesigning(bool value)
{
  if (value)
    FComponentState << csDesigning;
  else
    FComponentState >> csDesigning;
  for (TComponent* c : FComponents) c->SetDesigning(value);
}

void TComponent::BeginLoading()
{
  if (FLoading) return;
  FLoading = new std::vector<TComponent*>();
  FLoadingOpen = true;
  FComponentState << csLoading;
}

void TComponent::Remember(TComponent* component)
{
  if (!FLoading || !FLoadingOpen) return;
  component->FComponentState << csLoading;
  FLoading->push_back(component);
}

void TComponent::Forget(TComponent* component)
{
  // Works after the loading has closed too, so a component freed by a Loaded is not called later.
  if (FLoading) EraseOne(*FLoading, component);
}

void TComponent::EndLoading()
{
  if (!FLoading || !FLoadingOpen) return;
  // Components may be freed or created by a Loaded; the list is read afresh each step (a
  // freed one leaves it through Forget), and what a Loaded creates is not part of the loading.
  FLoadingOpen = false;
  std::vector<TComponent*>* list = FLoading;
  // On leaving, detach runs first and cleanup second, also when a Loaded raises, so FLoading is
  // null before the list is deleted.
  ScopeExit cleanup([list, this] {
    for (TComponent* c : *list) c->FComponentState >> csLoading;
    FComponentState >> csLoading;
    delete list;
  });
  ScopeExit detach([this] { FLoading = nullptr; });
  Loaded();
  for (std::size_t i = 0; i < list->size(); ++i) {
    TComponent* c = (*list)[i];
    c->Loaded();
  }
}

void TComponent::Loaded() { FComponentState >> csLoading; }
