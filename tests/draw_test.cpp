// The draw operations: clipping, tiling, copy-on-write, and areas anywhere in the 32-bit
// range, checked pixel by pixel and through a recording kernel table.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "draw_support.h"
#include "foot/image/blend/draw_mode.h"
#include "foot/image/foot_manager.h"

namespace foot {
namespace {

using test::FirstPixelDifference;
using test::KernelCall;
using test::KernelRecorder;
using test::MakeImage;
using test::PixelAt;
using test::ProbeFoot;
using test::Px;

// Min and Max put rectangle edges at both ends of the 32-bit range, where negating or subtracting
// a coordinate would overflow.
constexpr int32_t Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Max = std::numeric_limits<int32_t>::max();
// Its alpha 0x11 differs from the 255 of every source pixel, so a background pixel can never pass
// for a drawn one.
constexpr Px BackgroundPixel = {0xEE, 0xDD, 0xCC, 0x11};

// Every source pixel tells where it came from.
Px SourcePixel(int32_t x, int32_t y) {
  // The low 8 bits of x and y name the source pixel; every source here is at most 100 wide and 50
  // high, so each pixel differs.
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(x ^ y), 255};
}

std::unique_ptr<ProbeFoot> Source(int32_t w, int32_t h) {
  return MakeImage(w, h, SourcePixel);
}
std::unique_ptr<ProbeFoot> Background(int32_t w, int32_t h) {
  return MakeImage(w, h, [](int32_t, int32_t) { return BackgroundPixel; });
}

// A copied block: W x H pixels from (SrcX, SrcY) of the source to (DstX, DstY).
struct Block {
  // dst_x and dst_y are where the block lands; a block with w or h of 0 means the destination must
  // stay all background.
  int32_t dst_x, dst_y, src_x, src_y, w, h;
};

// Expects the source's pixels inside the block and the background everywhere else, and returns the
// first pixel that differs.
std::string BlockMismatch(const TFoot& dest, const Block& b) {
  return FirstPixelDifference(dest, [&](int32_t x, int32_t y) {
    const bool inside = x >= b.dst_x && x < b.dst_x + b.w && y >= b.dst_y && y < b.dst_y + b.h;
    return inside ? SourcePixel(b.src_x + x - b.dst_x, b.src_y + y - b.dst_y) : BackgroundPixel;
  });
}

enum class Op { Draw, At, InRect };

// A 100 x 50 source drawn into a 249 x 241 destination. At (200, 200) the copy is 49 x 41, because
// 249 - 200 = 49 and 241 - 200 = 41. At (-20, 5) it starts at source column 20 and is 80 wide. At
// (249, 0) nothing lands, and InRect (60, 10, 10, 40), whose Right is left of its Left, draws
// nothing.
TEST(Draw, ClipsToBothImages) {
  const struct {
    Op op;
    // DrawAt uses only Left and Top, and Draw ignores the rectangle.
    TRect r;  // the point is (Left, Top)
    Block want;
  } cases[] = {
      {Op::At, {10, 10}, {10, 10, 0, 0, 100, 50}},
      {Op::At, {200, 200}, {200, 200, 0, 0, 49, 41}},
      {Op::At, {-20, 5}, {0, 5, 20, 0, 80, 50}},
      {Op::At, {248, 240}, {248, 240, 0, 0, 1, 1}},
      {Op::At, {-99, -49}, {0, 0, 99, 49, 1, 1}},
      {Op::At, {249, 0}, {0, 0, 0, 0, 0, 0}},
      {Op::At, {0, 241}, {0, 0, 0, 0, 0, 0}},
      {Op::At, {-100, 0}, {0, 0, 0, 0, 0, 0}},
      {Op::At, {500, -500}, {0, 0, 0, 0, 0, 0}},
      {Op::InRect, {10, 10, 60, 40}, {10, 10, 0, 0, 50, 30}},
      {Op::InRect, {-10, -10, 5, 5}, {0, 0, 10, 10, 5, 5}},
      {Op::InRect, {60, 10, 10, 40}, {0, 0, 0, 0, 0, 0}},
      {Op::Draw, {}, {0, 0, 0, 0, 100, 50}},
  };
  const auto source = Source(100, 50);
  for (const auto& c : cases) {
    // A new destination for each row, so one row's pixels cannot leak into the next.
    const auto dest = Background(249, 241);
    switch (c.op) {
      case Op::Draw:
        source->Draw(dest.get(), 255, dmCopy, false);
        break;
      case Op::At:
        source->DrawAt(dest.get(), MakePoint(c.r.Left, c.r.Top), 255, dmCopy, false);
        break;
      case Op::InRect:
        source->DrawInRect(dest.get(), c.r, 255, dmCopy, false);
        break;
    }
    EXPECT_EQ(BlockMismatch(*dest, c.want), "")
        << "(" << c.r.Left << "," << c.r.Top << "," << c.r.Right << "," << c.r.Bottom << ")";
  }
}

// Source pixel 0 has alpha 128, so 200 over 100 gives 150 and the result alpha is 255. Pixel 1 has
// alpha 0 and leaves the destination pixel as it was, and so does the pixel just left of the
// block.
TEST(Draw, BlendsThroughTheSelectedKernel) {
  // The Output command's draw: word $47 at (10, 10) blends by the source alpha.
  const auto source = MakeImage(2, 1, [](int32_t x, int32_t) -> Px {
    return {200, 200, 200, static_cast<uint8_t>(x == 0 ? 128 : 0)};
  });
  const auto dest = MakeImage(20, 20, [](int32_t, int32_t) -> Px { return {100, 100, 100, 40}; });
  source->DrawAt(dest.get(), MakePoint(10, 10), 255, dmBlend | dfOpaqueDest, false);
  EXPECT_EQ(PixelAt(*dest, 10, 10), (Px{150, 150, 150, 255}));
  EXPECT_EQ(PixelAt(*dest, 11, 10), (Px{100, 100, 100, 40}));
  EXPECT_EQ(PixelAt(*dest, 9, 10), (Px{100, 100, 100, 40}));
}

struct TileCall {
  int64_t x, y;
  int32_t w, h;
  bool operator==(const TileCall&) const = default;
};

// Reduces each recorded call to where it landed, checking that every call starts at the source's
// origin and has no fault.
std::vector<TileCall> Tiles(const KernelRecorder& recorder) {
  std::vector<TileCall> tiles;
  for (const KernelCall& c : recorder.Calls()) {
    EXPECT_EQ(c.fault, "");
    EXPECT_EQ(c.src_x, 0);
    EXPECT_EQ(c.src_y, 0);
    tiles.push_back({c.dst_x, c.dst_y, c.width, c.height});
  }
  return tiles;
}

// A 250 x 100 area from a 100 x 50 source gives three columns of two rows, recorded column by
// column, top before bottom. The last column is 250 - 200 = 50 wide in a 300-wide destination and
// 49 wide in a 249-wide one, where the destination's edge clips it.
TEST(Draw, TilesColumnByColumn) {
  const auto source = Source(100, 50);
  const struct {
    int32_t dest_width;
    int32_t last_width;
  } cases[] = {{300, 50}, {249, 49}};
  for (const auto& c : cases) {
    const auto dest = Background(c.dest_width, 241);
    KernelRecorder recorder(source.get(), dest.get());
    source->DrawInRect(dest.get(), MakeRect(0, 0, 250, 100), 255, dmCopy | dfTile, false);
    const std::vector<TileCall> want = {
        {0, 0, 100, 50},    {0, 50, 100, 50},           {100, 0, 100, 50},
        {100, 50, 100, 50}, {200, 0, c.last_width, 50}, {200, 50, c.last_width, 50}};
    EXPECT_EQ(Tiles(recorder), want) << "destination width " << c.dest_width;
  }
}

// Left -30 clips the source to columns 30 to 99, which is 70 wide, and the tiles repeat that
// clipped part, not the whole source.
TEST(Draw, TilesRepeatTheClippedSource) {
  const auto source = Source(100, 50);
  const auto dest = Background(300, 120);
  source->DrawInRect(dest.get(), MakeRect(-30, 0, 250, 100), 255, dmCopy | dfTile, false);
  // Source columns 30 to 99 every 70 columns from column 0, rows repeating every 50.
  EXPECT_EQ(FirstPixelDifference(*dest,
                                 [](int32_t x, int32_t y) {
                                   return x < 250 && y < 100 ? SourcePixel(30 + x % 70, y % 50)
                                                             : BackgroundPixel;
                                 }),
            "");
}

TEST(Draw, TilingAnAreaNoLargerThanTheSourceIsThePlainDraw) {
  const auto source = Source(100, 50);
  // Each area fits within one source's size once clipped, so tiling must make at most one kernel
  // call.
  for (const TRect r : {MakeRect(10, 10, 60, 40), MakeRect(-20, 5, 80, 55), MakeRect(0, 0, 100, 50),
                        MakeRect(200, 200, 300, 250), MakeRect(-100, 0, 0, 50)}) {
    const auto plain = Background(249, 241);
    const auto tiled = Background(249, 241);
    source->DrawInRect(plain.get(), r, 255, dmCopy, false);
    {
      // The recorder replaces every kernel, so this tiled draw only records and paints nothing.
      KernelRecorder recorder(source.get(), tiled.get());
      source->DrawInRect(tiled.get(), r, 255, dmCopy | dfTile, false);
      EXPECT_LE(recorder.Calls().size(), 1u) << r.Left << "," << r.Top;
    }
    // The draw repeated with the real kernels, so its bytes can be compared with the plain draw.
    source->DrawInRect(tiled.get(), r, 255, dmCopy | dfTile, false);
    EXPECT_EQ(std::memcmp(plain->Data->Bits, tiled->Data->Bits,
                          static_cast<std::size_t>(plain->Data->ByteSize)),
              0)
        << r.Left << "," << r.Top << "," << r.Right << "," << r.Bottom;
  }
}

// Left -100 and -150 clip away all 100 source columns and Top -50 all 50 rows, so even a 250 x 100
// tiled area makes no kernel call.
TEST(Draw, TiledAreaWhoseClippedSourceIsEmptyDrawsNothing) {
  const auto source = Source(100, 50);
  const auto dest = Background(300, 200);
  KernelRecorder recorder(source.get(), dest.get());
  for (const TRect r :
       {MakeRect(-100, 0, 250, 100), MakeRect(-150, 0, 250, 100), MakeRect(0, -50, 250, 100)}) {
    source->DrawInRect(dest.get(), r, 255, dmCopy | dfTile, false);
    EXPECT_TRUE(recorder.Calls().empty()) << r.Left << "," << r.Top;
  }
}

// dest shares its record with other, as two images loaded from one file do.
void ShareRecord(TFoot& dest, TFoot& other) {
  // Releases dest's own record before taking other's, and raises the count so both images hold a
  // share.
  FootManager->ReleaseData(dest.Data, KindFootData);
  dest.Data = other.Data;
  ++other.Data->RefCount;
}

// Every row is refused (opacity 0, dmOpacity at 255, channel bits 0x30). Without skip_unique the
// destination still gets its own record and other's count drops back to 1; with it the two keep
// sharing, with a count of 2. Neither image changes.
TEST(Draw, RefusedDrawStillMakesTheDestinationPrivate) {
  const auto source = Source(100, 50);
  const struct {
    uint8_t opacity;
    uint32_t mode;
    bool skip_unique;
  } cases[] = {
      {0, dmCopy, false},      {0, dmBlend | dfTile, false},
      {255, dmOpacity, false}, {255, dmCopy | 0x30, false},
      {0, dmCopy, true},
  };
  for (const auto& c : cases) {
    const auto other = Background(20, 10);
    const auto dest = std::make_unique<TFoot>();
    ShareRecord(*dest, *other);
    source->DrawAt(dest.get(), MakePoint(0, 0), c.opacity, c.mode, c.skip_unique);
    EXPECT_EQ(dest->Data == other->Data, c.skip_unique) << std::hex << c.mode;
    EXPECT_EQ(other->Data->RefCount, c.skip_unique ? 2 : 1);
    EXPECT_EQ(BlockMismatch(*dest, {0, 0, 0, 0, 0, 0}), "") << std::hex << c.mode;
    EXPECT_EQ(BlockMismatch(*other, {0, 0, 0, 0, 0, 0}), "") << std::hex << c.mode;
  }
}

// Pixel blocks are removed from the source, then from the destination, and put back after each
// draw so that later draws still have them. After that come a destination with no record and a
// null destination.
TEST(Draw, ImagesWithoutPixelBlocksDrawNothing) {
  const auto source = Source(10, 10);
  const auto dest = Background(10, 10);
  for (const uint32_t mode : {dmCopy, dmCopy | dfTile}) {
    KernelRecorder recorder(source.get(), dest.get());
    uint8_t* bits = source->Data->Bits;
    source->SetBits(nullptr);  // a record emptied for reloading keeps its size
    source->DrawInRect(dest.get(), MakeRect(0, 0, 30, 30), 255, mode, false);
    source->SetBits(bits);
    bits = dest->Data->Bits;
    dest->SetBits(nullptr);
    source->DrawInRect(dest.get(), MakeRect(0, 0, 30, 30), 255, mode, true);
    dest->SetBits(bits);
    EXPECT_TRUE(recorder.Calls().empty()) << mode;
  }
  const auto empty = std::make_unique<TFoot>();
  source->Draw(empty.get(), 255, dmCopy, false);
  empty->Draw(dest.get(), 255, dmCopy, false);
  source->Draw(nullptr, 255, dmCopy, false);
  // None of the draws above touched the destination's pixels.
  EXPECT_EQ(BlockMismatch(*dest, {0, 0, 0, 0, 0, 0}), "");
}

// What a draw of the whole sw x sh source into r must give, in exact arithmetic: the
// destination area clipped to Dest, filled from the clipped source's first pixel, once
// or (tiled) repeated.
Px Expected(const TRect& r, bool tiled, int64_t sw, int64_t sh, int64_t dw, int64_t dh, int32_t x,
            int32_t y) {
  // When the area starts left of or above the destination, that many source columns or rows are
  // skipped; for example, Left -3 gives sx 3 and x0 0.
  const int64_t sx = std::max<int64_t>(0, -int64_t{r.Left});
  const int64_t sy = std::max<int64_t>(0, -int64_t{r.Top});
  const int64_t x0 = std::max<int64_t>(r.Left, 0);
  const int64_t y0 = std::max<int64_t>(r.Top, 0);
  // The far edges are clipped to the destination too, so an area reaching past it stops at Dw or
  // Dh.
  const int64_t x1 = std::min<int64_t>(r.Right, dw);
  const int64_t y1 = std::min<int64_t>(r.Bottom, dh);
  // Either the skipped part covers the whole source or the pixel lies outside the clipped area.
  if (sx >= sw || sy >= sh || x < x0 || x >= x1 || y < y0 || y >= y1) return BackgroundPixel;
  // The tile is the clipped source, sw - sx wide: with Sw 10 and Left -3 it is 7 wide, so x = 8
  // takes source column 3 + 8 % 7 = 4.
  const int64_t tw = sw - sx;
  const int64_t th = sh - sy;
  // Untiled, only one copy of the clipped source lands, starting at (x0, y0).
  if (!tiled && (x - x0 >= tw || y - y0 >= th)) return BackgroundPixel;
  return SourcePixel(static_cast<int32_t>(sx + (x - x0) % tw),
                     static_cast<int32_t>(sy + (y - y0) % th));
}

// Rectangles and points from the ends of the 32-bit range and around both images'
// edges: every draw matches exact arithmetic, and every kernel call gets an area of at
// least 1 x 1 inside both images.
TEST(Draw, AreasAnywhereInTheRangeClipExactly) {
  // The 12 values hold both ends of the range and points around each image's edges (36 and 37 are
  // Dw - 1 and Dw), for 144 * 290 = 41760 checks.
  constexpr int32_t Sw = 10, Sh = 7, Dw = 37, Dh = 23;
  const int32_t values[] = {Min, Min + 1, -25, -10, -3, 0, 3, 10, 36, 37, Max - 1, Max};
  const auto source = Source(Sw, Sh);
  const auto dest = Background(Dw, Dh);
  // A clean copy that resets dest before each check.
  const auto fresh = Background(Dw, Dh);
  const auto size = static_cast<std::size_t>(dest->Data->ByteSize);
  // One counter caps the reports at 5 across both fault and pixel failures, so a broken clip does
  // not flood the output.
  int failures = 0;
  auto check = [&](const TRect& r, bool tiled, bool at) {
    std::memcpy(dest->Data->Bits, fresh->Data->Bits, size);
    const uint32_t mode = dmCopy | (tiled ? dfTile : 0);
    {
      // This draw runs under the recorder only to check each kernel call's area; it paints
      // nothing, so the draw below does the painting.
      KernelRecorder recorder(source.get(), dest.get());
      if (at) {
        source->DrawAt(dest.get(), MakePoint(r.Left, r.Top), 255, mode, false);
      } else {
        source->DrawInRect(dest.get(), r, 255, mode, false);
      }
      for (const KernelCall& c : recorder.Calls()) {
        if (!c.fault.empty() && failures++ < 5) ADD_FAILURE() << c.fault;
      }
    }
    if (at) {
      source->DrawAt(dest.get(), MakePoint(r.Left, r.Top), 255, mode, false);
    } else {
      source->DrawInRect(dest.get(), r, 255, mode, false);
    }
    const std::string bad = FirstPixelDifference(
        *dest, [&](int32_t x, int32_t y) { return Expected(r, tiled, Sw, Sh, Dw, Dh, x, y); });
    if (!bad.empty() && failures++ < 5) {
      ADD_FAILURE() << (at ? "DrawAt " : "DrawInRect ") << r.Left << "," << r.Top << "," << r.Right
                    << "," << r.Bottom << (tiled ? " tiled " : " ") << bad;
    }
  };
  for (const int32_t left : values) {
    for (const int32_t top : values) {
      for (const bool tiled : {false, true})
        check(MakeRect(left, top, Dw, Dh), tiled, true);
      for (const int32_t right : values) {
        for (const int32_t bottom : values) {
          for (const bool tiled : {false, true}) {
            check(MakeRect(left, top, right, bottom), tiled, false);
          }
        }
      }
    }
  }
}

// Only the -20 row returns true. There, ClipDraw moves the source start to column 20 and the
// destination start to (0, 5), leaving Right and Bottom as they were. At Left Min the source start
// is set to Max instead of a negated Min, and the call returns false.
TEST(Draw, ClipDrawKeepsItsResultsInRange) {
  // At X = -2147483648 the source start moves past the image: nothing to draw.
  const auto source = Source(100, 50);
  const auto dest = Background(249, 241);
  const struct {
    TRect dst;
    TRect want_src, want_dst;
  } cases[] = {
      {{Min, 0, 249, 241}, {Max, 0, 100, 50}, {0, 0, 249, 241}},
      {{Min, Min, Max, Max}, {Max, Max, 100, 50}, {0, 0, 249, 241}},
      {{-20, 5, 249, 241}, {20, 0, 100, 50}, {0, 5, 249, 241}},
  };
  for (const auto& c : cases) {
    TBlendContext context;
    TRect src = MakeRect(0, 0, 100, 50);
    TRect dst = c.dst;
    const bool ok = source->ClipDraw(context, dest.get(), dst, src);
    EXPECT_EQ(ok, c.dst.Left == -20);
    EXPECT_EQ((std::array{src.Left, src.Top, src.Right, src.Bottom}),
              (std::array{c.want_src.Left, c.want_src.Top, c.want_src.Right, c.want_src.Bottom}));
    EXPECT_EQ((std::array{dst.Left, dst.Top, dst.Right, dst.Bottom}),
              (std::array{c.want_dst.Left, c.want_dst.Top, c.want_dst.Right, c.want_dst.Bottom}));
  }
}

}  // namespace
}  // namespace foot
