// Level dealing: see GameFormUnitLevels.h.
#include "GameFormUnitLevels.h"

#include <vector>

// Scans from the front, so a repeated id gives the same entry each time. The catalogue keeps
// ownership of the result.
TProblem* FindCatalogueProblem(const TList* catalogue, Word id)
{
  if (!catalogue) return nullptr;
  for (int i = 0; i < catalogue->Count(); ++i) {
    TProblem* p = catalogue->At<TProblem>(i);
    if (p->FId == id) return p;
  }
  return nullptr;
}

int DealLevel(const TList* catalogue, int level, TUser& user, std::mt19937& random)
{
  TProblemsList& onLevel = *user.FProblemsOnLevel;
  TUsedIdList& used = *user.FUsedProblems;
  onLevel.Clear();
  // The level indexes the tables below, so it is checked first; the old level list is already
  // cleared by then.
  if (level < 1 || level > MaxLevel) return 0;

  std::vector<Word> candidates[3];
  if (catalogue) {
    for (int i = 0; i < catalogue->Count(); ++i) {
      const TProblem* p = catalogue->At<TProblem>(i);
      // A repeated id is one problem, the first of its sections (as FindCatalogueProblem
      // finds it): dealt once at most.
      if (FindCatalogueProblem(catalogue, p->FId) != p) continue;
      // The difficulty check also keeps the index into the three candidate lists in range.
      if (p->FDifficulty > dfHard || used.Contains(p->FId)) continue;
      candidates[p->FDifficulty].push_back(p->FId);
    }
  }

  const TLevelTable* tables[3] = {&EasyProblemsOnLevel, &MediumProblemsOnLevel, &HardProblemsOnLevel};
  int missing = 0;
  for (int d = 0; d < 3; ++d) {
    const int n = (*tables[d])[level];
    for (int drawn = 0; drawn < n; ++drawn) {
      std::vector<Word>& list = candidates[d];
      if (list.empty() || onLevel.FCount >= TProblemsList::Capacity() ||
          used.FCount >= TUsedIdList::Capacity()) {
        // With 5 needed and 2 drawn, 3 are added; the next difficulty is still tried.
        missing += n - drawn;
        break;
      }
      // Both bounds are inclusive, and the list is not empty here, so size() - 1 cannot wrap.
      std::uniform_int_distribution<std::size_t> pick(0, list.size() - 1);
      const std::size_t k = pick(random);
      onLevel.Add(list[k]);
      used.Add(list[k]);
      // Removing the id prevents a second draw, since the dealt list was consulted only while
      // collecting.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(k));
    }
  }
  return missing;
}

int TLevelProgress::Percent() const
{
  if (Listed <= 0) return 0;
  // solved * 100 / listed, rounded to the nearest whole number, a half to the even one.
  const int num = Solved * 100;
  // 1 of 8 gives 12 remainder 4, a tie that stays at the even 12; 3 of 8 gives 37 remainder 4 and
  // goes up to 38.
  const int q = num / Listed, r = num % Listed;
  if (2 * r > Listed || (2 * r == Listed && q % 2 == 1)) return q + 1;
  return q;
}

TLevelProgress LevelProgress(const TProblemsList& level, const TList* catalogue)
{
  TLevelProgress progress;
  for (int i = 0; i < level.FCount; ++i) {
    const TProblemState& e = level.FItems[i];
    // With a null catalogue no entry is found, so the level counts as incomplete at 0 percent.
    if (!FindCatalogueProblem(catalogue, e.Id)) continue;
    ++progress.Listed;
    if (e.Solved == 1) ++progress.Solved;
  }
  return progress;
}
