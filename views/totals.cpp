/*
 * Adds and multiplies with results clamped to -LLONG_MAX..LLONG_MAX, and keeps one running total
 * per ID, found by a linear search.
 */
#include "views/totals.h"

#include <climits>

namespace vexa {
namespace {

long long Saturate(bool overflowed, long long value, bool positive) {
  if (overflowed) return positive ? LLONG_MAX : -LLONG_MAX;
  return value == LLONG_MIN ? -LLONG_MAX : value;
}

}  // namespace

long long SaturatedAdd(long long a, long long b) {
  long long sum = 0;
  const bool overflowed = __builtin_add_overflow(a, b, &sum);
  // Addition overflows only when both operands have the same sign, so the sign of b alone tells
  // the direction.
  return Saturate(overflowed, sum, b > 0);
}

long long SaturatedProduct(long long a, long long b) {
  long long product = 0;
  const bool overflowed = __builtin_mul_overflow(a, b, &product);
  // An overflowing product has no zero factor, so equal signs mean it was positive.
  return Saturate(overflowed, product, (a < 0) == (b < 0));
}

void Totals::Add(int id, long long amount) {
  for (auto& [key, total] : entries_) {
    if (key == id) {
      total = SaturatedAdd(total, amount);
      return;
    }
  }
  // A first amount skips the addition, so LLONG_MIN is clamped here.
  entries_.emplace_back(id, Saturate(false, amount, true));
}

}  // namespace vexa
