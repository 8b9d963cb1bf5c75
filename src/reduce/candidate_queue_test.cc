#include "reduce/candidate_queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <set>
#include <vector>

namespace marovel {
namespace {

// Drains the queue smallest first, as the match index takes candidates.
std::vector<NameId> drain(CandidateQueue& queue) {
  std::vector<NameId> order;
  while (!queue.empty()) {
    order.push_back(queue.smallest());
    queue.erase(order.back());
  }
  return order;
}

TEST(CandidateQueueTest, GivesMembersInIdOrderWhateverWentBefore) {
  CandidateQueue queue(10);
  for (const NameId id : {7, 3, 9, 3, 1}) queue.insert(id);
  EXPECT_EQ(queue.size(), 4u);
  EXPECT_EQ(queue.smallest(), 1u);
  // Erased, then some of them back: each counts once and comes out once.
  queue.erase(1);
  queue.erase(3);
  queue.erase(4);  // never a member
  queue.insert(3);
  queue.insert(1);
  queue.erase(1);
  EXPECT_TRUE(queue.contains(3));
  EXPECT_FALSE(queue.contains(1));
  EXPECT_EQ(queue.size(), 3u);
  EXPECT_EQ(drain(queue), (std::vector<NameId>{3, 7, 9}));
  queue.insert(0);
  EXPECT_EQ(drain(queue), (std::vector<NameId>{0}));
}

// Against a std::set, through random inserts and erases, at sizes on either
// side of where a level of summary is added: every id, the smallest
// member, the member after an id and the count agree after each change.
TEST(CandidateQueueTest, AgreesWithAnOrderedSetAcrossLevels) {
  for (const size_t names : {1, 63, 64, 65, 4096, 4097, 262145}) {
    SCOPED_TRACE(names);
    CandidateQueue queue(names);
    std::set<NameId> expected;
    std::mt19937 random(static_cast<unsigned>(names));
    // Ids bunched at both ends as well as spread, so that words and
    // summary words fill and empty.
    const auto pick = [&] {
      const size_t k = random() % names;
      switch (random() % 3) {
        case 0:
          return static_cast<NameId>(k % 70 % names);
        case 1:
          return static_cast<NameId>(names - 1 - k % 70 % names);
        default:
          return static_cast<NameId>(k);
      }
    };
    for (int change = 0; change < 20000; ++change) {
      const NameId id = pick();
      if (random() % 2 == 0) {
        queue.insert(id);
        expected.insert(id);
      } else {
        queue.erase(id);
        expected.erase(id);
      }
      ASSERT_EQ(queue.size(), expected.size());
      ASSERT_EQ(queue.contains(id), expected.contains(id));
      const NameId other = pick();
      const auto above = expected.upper_bound(other);
      ASSERT_EQ(queue.next_after(other), above == expected.end()
                                             ? std::nullopt
                                             : std::optional<NameId>(*above));
      if (!expected.empty()) {
        ASSERT_EQ(queue.smallest(), *expected.begin());
      }
    }
    std::vector<NameId> rest(expected.begin(), expected.end());
    EXPECT_EQ(drain(queue), rest);
    EXPECT_TRUE(queue.empty());
  }
}

}  // namespace
}  // namespace marovel
