#include "base/populate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <numeric>
#include <vector>

namespace marovel {
namespace {

// Asking for the room of a vector counts up to its capacity and no further,
// and changes none of its content, whether the pages were touched before or
// not, the range ends on a page or not.
TEST(PopulateTest, RoomIsCountedToTheCapacityAndContentStays) {
  std::vector<uint32_t> v;
  v.reserve(3 << 20);
  v.resize(1000);
  std::iota(v.begin(), v.end(), 1u);
  size_t populated = 0;
  for (const size_t count : {size_t{0}, size_t{1}, size_t{4095},
                             size_t{1} << 20, size_t{5} << 20, size_t{7}}) {
    const size_t before = populated;
    populate_room(v, count, &populated);
    EXPECT_EQ(populated, std::min(before + count, v.capacity()));
  }
  EXPECT_EQ(populated, v.capacity());
  for (uint32_t k = 0; k < 1000; ++k) ASSERT_EQ(v[k], k + 1);
  // Pages it asked for are filled like any others.
  v.resize(v.capacity(), 9);
  EXPECT_EQ(v.back(), 9u);
  // A range of less than a page, or none, asks for nothing.
  populate(v.data() + 1, 1);
  populate(nullptr, 0);
  EXPECT_EQ(v[1], 2u);
}

}  // namespace
}  // namespace marovel
