#include "model/net_model.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "model/invariants.h"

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

// A model made in a room behaves as one made without, whether the room
// holds its names or falls short of them (its arrays then made afresh);
// in ample room, the nodes made first stay where they are as more come.
TEST(NetModelTest, ModelMadeInRoomBehavesAsWithout) {
  const std::vector<std::string_view> names = {"p1", "p2", "t1", "t2"};
  for (const size_t room_names :
       {size_t{0}, size_t{2}, size_t{4}, size_t{64}}) {
    SCOPED_TRACE(room_names);
    ModelRoom room(room_names);
    NetModel model(NameTable(names), std::move(room));
    NetModel plain{NameTable(names)};
    for (NetModel* m : {&model, &plain}) {
      EXPECT_EQ(m->p_map.size(), 0u);
      EXPECT_EQ(m->aggregates.size(), names.size());
      m->p_map.at(m->id("p1"));
    }
    const NetNode* first = model.p_map.find(model.id("p1"));
    for (NetModel* m : {&model, &plain}) {
      const NameId p2 = m->id("p2"), t1 = m->id("t1");
      m->p_map.at(p2).out.insert(m->t_map.id_of(t1), 2);
      m->t_map.at(t1).in.insert(m->p_map.id_of(p2), 2);
      m->aggregates.absorb(p2, m->id("p1"), /*removed_lives_on=*/false);
    }
    if (room_names >= names.size())
      EXPECT_EQ(first, model.p_map.find(model.id("p1")));
    EXPECT_TRUE(is_closed_and_mirrored(model));
    EXPECT_EQ(model.p_map.size(), plain.p_map.size());
    EXPECT_EQ(model.t_map.size(), plain.t_map.size());
    std::vector<NameId> in_room, without;
    model.aggregates.members(model.id("p2"), in_room);
    plain.aggregates.members(plain.id("p2"), without);
    EXPECT_EQ(in_room, without);
  }
}

}  // namespace
}  // namespace marovel
