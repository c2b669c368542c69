// The plain insertion of a level's records into a dominance tree, one comparison at a time and
// keeping every record: the reference the search's Pareto frontier must match.
//
// A record walks the list of the node it is offered to. At the first record that dominates or
// equals it, it goes on into that record's own list; records it dominates leave the list and go
// below it; when nothing in the list covers it, it is appended there. The root's list is the
// frontier.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

#include "engine/pareto_frontier.h"

namespace vexa::test {

class ReferenceDominanceTree {
 public:
  ReferenceDominanceTree(int count, const std::array<int, kMaxRequestedSkills>& thresholds)
      : count_(count), thresholds_(thresholds) {}

  void Insert(const PartialBuild& candidate) {
    std::vector<size_t> below;  // records the candidate dominated on the way down
    long node = kRoot;
    for (;;) {
      std::vector<size_t>& list = ListOf(node);
      long next = kRoot;
      for (size_t i = 0; i < list.size();) {
        const int verdict = Compare(nodes_[list[i]].build, candidate);
        if (verdict > 0) {
          next = static_cast<long>(list[i]);
          break;
        }
        if (verdict < 0) {
          below.push_back(list[i]);
          list.erase(list.begin() + static_cast<long>(i));
        } else {
          ++i;
        }
      }
      if (next == kRoot) break;
      node = next;
    }
    nodes_.push_back({candidate, below});
    ListOf(node).push_back(nodes_.size() - 1);
  }

  size_t Size() const { return nodes_.size(); }
  // The records of the root's list, in list order.
  std::vector<PartialBuild> Frontier() const {
    std::vector<PartialBuild> frontier;
    for (size_t r : top_) frontier.push_back(nodes_[r].build);
    return frontier;
  }
  // The records (by insertion number) directly below the record inserted `record`-th.
  const std::vector<size_t>& Below(size_t record) const { return nodes_[record].dominated; }

 private:
  static constexpr long kRoot = -1;
  struct Node {
    PartialBuild build;
    std::vector<size_t> dominated;
  };

  std::vector<size_t>& ListOf(long node) {
    return node == kRoot ? top_ : nodes_[static_cast<size_t>(node)].dominated;
  }

  // Counts, over the compared skills and the slot total, where `e` is better, worse or equal:
  // +1 when `e` is better somewhere and nowhere worse, or equal everywhere; -1 when it is worse
  // somewhere and nowhere better; 0 otherwise. A zero threshold counts equality only.
  int Compare(const PartialBuild& e, const PartialBuild& c) const {
    int better = 0, worse = 0, equal = 0;
    auto count = [&](int ep, int cp, int direction) {
      if (ep == cp) {
        ++equal;
      } else if (direction != 0) {
        ((ep > cp) == (direction > 0)) ? ++better : ++worse;
      }
    };
    for (int k = 0; k < count_; ++k) count(e.SkillPoints[k], c.SkillPoints[k], thresholds_[k]);
    count(e.SlotTotal, c.SlotTotal, 1);
    const int all = count_ + 1;
    if ((better > 0 && better + equal == all) || equal == all) return 1;
    if (worse > 0 && worse + equal == all) return -1;
    return 0;
  }

  int count_;
  std::array<int, kMaxRequestedSkills> thresholds_;
  std::vector<Node> nodes_;
  std::vector<size_t> top_;
};

}  // namespace vexa::test
