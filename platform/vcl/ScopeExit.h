// Runs a piece of code when the scope it was made in ends, however it ends (a return, an
// exception): ScopeExit restore([&] { FBusy = false; });
#pragma once

#include <utility>

template <class F>
class ScopeExit {
public:
  explicit ScopeExit(F f) : FAction(std::move(f)) {}
  ~ScopeExit() { FAction(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

private:
  F FAction;
};
