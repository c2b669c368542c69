/*
 * Caches whether the reported thread count exceeds 1; an unknown count, 0, gives false.
 */
#include "engine/second_core.h"

#include <thread>

namespace vexa {

bool HasSecondCore() {
  static const bool twoCores = std::thread::hardware_concurrency() > 1;
  return twoCores;
}

}  // namespace vexa
