// Sets of a small enumeration, as the class library's "set of" types (TShiftState,
// TComponentState, TControlStyle...).
//
//   TShiftState s{ssShift, ssLeft};
//   if (s.Contains(ssShift)) ...
//   s << ssCtrl;  s >> ssLeft;  s = s + other;
#pragma once

#include <cstdint>
#include <initializer_list>

// Keeps a set of enumeration values as one 64-bit mask, one bit per element. Membership tests and
// the in-place changes go through Bit, while the set operators work on whole masks and return new
// sets through FromBits. The in-place operators return the set itself, so calls can be chained.
template <class T, int MinEl, int MaxEl>
class Set {
  static_assert(MaxEl - MinEl < 64, "a set holds at most 64 elements");

public:
  constexpr Set() = default;
  constexpr Set(std::initializer_list<T> items)
  {
    for (T t : items) FBits |= Bit(t);
  }

  constexpr bool Contains(T t) const { return (FBits & Bit(t)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  constexpr Set& operator<<(T t)
  {
    FBits |= Bit(t);
    return *this;
  }
  constexpr Set& operator>>(T t)
  {
    FBits &= ~Bit(t);
    return *this;
  }
  constexpr Set& Include(T t) { return *this << t; }
  constexpr Set& Exclude(T t) { return *this >> t; }
  constexpr void Clear() { FBits = 0; }

  friend constexpr Set operator+(Set a, Set b) { return FromBits(a.FBits | b.FBits); }
  // Elements only in b have no effect: masks 3 - 6 give 3 & ~6 = 1.
  friend constexpr Set operator-(Set a, Set b) { return FromBits(a.FBits & ~b.FBits); }
  friend constexpr Set operator*(Set a, Set b) { return FromBits(a.FBits & b.FBits); }
  friend constexpr bool operator==(Set a, Set b) { return a.FBits == b.FBits; }

  constexpr std::uint64_t Bits() const { return FBits; }
  // Takes the mask unchecked; bit 0 stands for MinEl, as in Bits().
  static constexpr Set FromBits(std::uint64_t bits)
  {
    Set s;
    s.FBits = bits;
    return s;
  }

private:
  // With MinEl 2, element 5 gives 1 << 3 = 8. The one is 64 bits wide so that shifts past 31 work.
  static constexpr std::uint64_t Bit(T t) { return std::uint64_t{1} << (static_cast<int>(t) - MinEl); }
  std::uint64_t FBits = 0;
};
