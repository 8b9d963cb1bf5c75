// Asking ahead for what the next candidates of a rule will read, when each
// read depends on the one before (a name's node, the key in that node, the
// group of that key, ...): a chain of cache misses that no single hint can
// cover. The candidates after the one at hand are known in order, so each
// call moves every one of the next kLinks candidates one link further down
// its chain, and never further than its distance allows: the nearest gets
// link 1, the last link, the farthest link kLinks, the first. A link reads
// only what the call before asked for; a candidate the order brought in
// unseen starts from the first link, so that a changed order costs wasted
// hints, never a wait on memory.
#ifndef MAROVEL_REDUCE_CHAIN_AHEAD_H_
#define MAROVEL_REDUCE_CHAIN_AHEAD_H_

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>

#include "base/switches.h"
#include "model/ids.h"
#include "model/net_model.h"

namespace marovel {

template <int kLinks>
class ChainAhead {
 public:
  // From the candidate at hand, `from`: next(name) gives the candidate
  // after `name`, if any; ask(name, link) asks for link `link` of its
  // chain (kLinks the first, 1 the last). A second call from the same
  // candidate does nothing.
  template <typename Next, typename Ask>
  void advance(NameId from, const Next& next, const Ask& ask) {
    if constexpr (!MAROVEL_PREFETCH) return;
    if (from_ == from) return;
    from_ = from;
    Chains now;
    for (std::optional<NameId> at = next(from); at && now.count < kLinks;
         at = next(*at)) {
      const int distance = now.count + 1;
      int reached = kLinks + 1;
      for (int k = 0; k < chains_.count; ++k)
        if (chains_.names[k] == *at) reached = chains_.reached[k];
      const int link = std::max(distance, reached - 1);
      ask(*at, link);
      now.names[now.count] = *at;
      now.reached[now.count] = link;
      ++now.count;
    }
    chains_ = now;
  }

 private:
  // The candidates after from_, nearest first, each with the last link
  // asked for.
  struct Chains {
    std::array<NameId, kLinks> names{};
    std::array<int, kLinks> reached{};
    int count = 0;
  };
  std::optional<NameId> from_;
  Chains chains_;
};

// The first links of every candidate's chain, from its name to its node:
// link `first` asks for the name's id and aggregate, `first` - 1 for its
// slot, `first` - 2 for its node, and gives nothing; a later link gives
// the node, by then in the cache, for the rule's own links (nullptr when
// the name is no node of `nodes`).
inline const NetNode* node_link(const NodeMap& nodes,
                                const Aggregates& aggregates, NameId name,
                                int link, int first) {
  if (link >= first) {
    nodes.prefetch_id(name);
    aggregates.prefetch(name);
    return nullptr;
  }
  const NodeId id = nodes.id_of(name);
  if (link == first - 1) {
    nodes.prefetch_slot(id);
    return nullptr;
  }
  if (link == first - 2) {
    nodes.prefetch_node(id);
    return nullptr;
  }
  return nodes.node(id);
}

}  // namespace marovel

#endif  // MAROVEL_REDUCE_CHAIN_AHEAD_H_
