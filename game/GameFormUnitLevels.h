// Dealing a player's levels, without a window: the game screen calls these, and tests call
// them directly with a generator of their own.
#pragma once

#include <random>

#include "MyGameClasses.h"

// The first catalogue problem (in catalogue order) with that id, or null.
TProblem* FindCatalogueProblem(const TList* catalogue, Word id);

// Clears the player's level list and deals `level` into it and into the dealt list: for
// easy, medium and hard in turn, the level's count of problems drawn at random from the
// catalogue problems of that difficulty the player was never dealt; no other difficulty is
// ever dealt. A level above MaxLevel deals nothing.
//
// Returns how many problems the level needed but could not get (too few undealt problems
// of a difficulty, or a full dealt list); what could be dealt stays dealt, so the level is
// playable in part, and neither list ever grows past its capacity.
int DealLevel(const TList* catalogue, int level, TUser& user, std::mt19937& random);

// How far the player's level has come, counting the entries whose problem the catalogue
// holds (an entry whose problem has left the catalogue cannot be shown or answered, and must
// not keep the level from being complete).
struct TLevelProgress {
  int Listed = 0;
  int Solved = 0;
  // Every listed entry solved (and at least one listed).
  bool Complete() const { return Listed > 0 && Solved == Listed; }
  // Solved of listed, in whole percent, a half to the even neighbour; 0 with nothing listed.
  int Percent() const;
};
TLevelProgress LevelProgress(const TProblemsList& level, const TList* catalogue);
