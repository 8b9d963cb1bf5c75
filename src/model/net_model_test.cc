#include "model/net_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace marovel {
namespace {

// The walk that asks ahead visits what a plain walk over the bag visits, in
// the same order, whatever the bag's form (empty, in place, array, table),
// with ids that have a node, ids that have none and ids past the map's
// names (a model made by hand).
TEST(NodeMapTest, VisitAheadVisitsWhatAPlainWalkVisits) {
  NodeMap map(400);
  for (uint32_t id = 0; id < 400; id += 3)
    map.at_id(NodeId(id)).in.insert(NodeId(7));
  for (const uint32_t distinct : {0u, 1u, 3u, 16u, 17u, 300u}) {
    NodeBag bag;
    // 7 and 450 share no factor: the ids are distinct.
    for (uint32_t k = 0; k < distinct; ++k)
      bag.insert(NodeId(k * 7 % 450), k % 3 + 1);
    std::vector<std::pair<NodeId, uint64_t>> plain;
    for (const auto& [id, copies] : bag) plain.emplace_back(id, copies);
    ASSERT_EQ(plain.size(), distinct);
    for (const bool out : {false, true}) {
      std::vector<std::pair<NodeId, uint64_t>> ahead;
      map.visit_ahead(bag, out, NodeId(7), [&](NodeId id, uint64_t copies) {
        ahead.emplace_back(id, copies);
      });
      EXPECT_TRUE(ahead == plain) << distinct << " ids, out " << out;
    }
  }
}

}  // namespace
}  // namespace marovel
