/*
 * Checks the stretch arithmetic on chosen addresses, including ones near the top of the address
 * space, and checks that allocated blocks are aligned and writable to their last byte.
 */
#include "base/huge_pages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace marovel {
namespace {

constexpr std::size_t kPage = kHugePageSize;

TEST(HugePagesTest, StretchIsTheAlignedPartInsideTheBlock) {
  // The cases near UINTPTR_MAX give no stretch: either the rounded-up start meets the rounded-down
  // end, or the guard sees a sum that would wrap.
  const std::uintptr_t top = UINTPTR_MAX;
  const struct {
    std::uintptr_t start;
    std::size_t size, begin, end;
  } kCases[] = {
      {4 * kPage, 2 * kPage, 0, 2 * kPage},  // aligned both ends
      {4 * kPage + 16, 3 * kPage, kPage - 16, 3 * kPage - 16},
      {4 * kPage + 16, 2 * kPage, kPage - 16, kPage - 16 + kPage},
      {4 * kPage + 16, 2 * kPage - 32, 0, 0},  // spans no whole page
      {4 * kPage, kPage - 1, 0, 0},
      {4 * kPage, 0, 0, 0},
      {top - kPage, kPage, 0, 0},  // ends at the top
      {top - 10, 5, 0, 0},
      {top - 10, 100, 0, 0},  // would wrap around
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.start << " + " << c.size);
    const AlignedStretch stretch = huge_page_stretch(c.start, c.size);
    EXPECT_EQ(stretch.begin, c.begin);
    EXPECT_EQ(stretch.end, c.end);
  }
}

TEST(HugePagesTest, BlocksStartOnAPageAndHoldWhatWasAskedFor) {
  for (const std::size_t size : {kPage, kPage + 1, 5 * kPage + 123}) {
    SCOPED_TRACE(size);
    auto* block = static_cast<unsigned char*>(allocate_on_huge_pages(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % kPage, 0u);
    // Writing every byte that was asked for checks that the block holds at least size bytes.
    std::memset(block, 0xab, size);
    EXPECT_EQ(block[0], 0xab);
    EXPECT_EQ(block[size - 1], 0xab);
    std::free(block);
  }
  // SIZE_MAX - 1 fails the overflow guard before any memory is asked for.
  EXPECT_EQ(allocate_on_huge_pages(SIZE_MAX - 1), nullptr);
}

}  // namespace
}  // namespace marovel
