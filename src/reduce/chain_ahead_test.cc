#include "reduce/chain_ahead.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

namespace marovel {
namespace {

// The links one call asks for, as (candidate, link), over candidates that
// follow each other in `order`.
std::vector<std::pair<NameId, int>> advance(ChainAhead<3>& ahead, NameId from,
                                            const std::vector<NameId>& order) {
  std::vector<std::pair<NameId, int>> asked;
  ahead.advance(
      from,
      [&](NameId name) -> std::optional<NameId> {
        for (size_t k = 0; k + 1 < order.size(); ++k)
          if (order[k] == name) return order[k + 1];
        return std::nullopt;
      },
      [&](NameId name, int link) { asked.emplace_back(name, link); });
  return asked;
}

// Each candidate goes one link down its chain per call, never past its
// distance; one the order brings in unseen starts from the first link; a
// second call from the same candidate asks for nothing.
TEST(ChainAheadTest, AsksForEachLinkOnceTheOneBeforeWasAskedFor) {
  if (!MAROVEL_PREFETCH) GTEST_SKIP() << "built without prefetching";
  using Asked = std::vector<std::pair<NameId, int>>;
  ChainAhead<3> ahead;
  const std::vector<NameId> order = {10, 11, 12, 13, 14, 15};
  EXPECT_EQ(advance(ahead, 10, order), (Asked{{11, 3}, {12, 3}, {13, 3}}));
  EXPECT_EQ(advance(ahead, 10, order), Asked{});
  EXPECT_EQ(advance(ahead, 11, order), (Asked{{12, 2}, {13, 2}, {14, 3}}));
  EXPECT_EQ(advance(ahead, 12, order), (Asked{{13, 1}, {14, 2}, {15, 3}}));
  // 20 comes in ahead of 14 and 15: it starts afresh, they go on.
  const std::vector<NameId> changed = {13, 20, 14, 15};
  EXPECT_EQ(advance(ahead, 13, changed), (Asked{{20, 3}, {14, 2}, {15, 3}}));
  EXPECT_EQ(advance(ahead, 20, changed), (Asked{{14, 1}, {15, 2}}));
}

}  // namespace
}  // namespace marovel
