// Frame images: the nine-part rebuild and its trigger in SetSize, the borrowed part blocks,
// frame sets made from images, and the class reference that makes frame images.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <ostream>
#include <string>

#include "draw_support.h"
#include "foot/image/blend/blend_kernels.h"
#include "foot/image/foot_class.h"
#include "foot/image/foot_manager.h"
#include "foot/image/frame_foot.h"
#include "foot/image/frame_set.h"
#include "foot/platform/win32/memory.h"
#include "foot/platform/win32/memory_p.h"
#include "store_count_check.h"

namespace foot {
namespace {

using test::MakeImage;
using test::PixelAt;
using test::Px;

constexpr int32_t Border = 8;  // every border part is 8 x 8 unless a test says otherwise
constexpr Px Zero = {0, 0, 0, 0};

// A border part's pixel tells its part and place; alpha runs 0, 255, 128 over the part.
Px PartPixel(int part, int32_t x, int32_t y) {
  static constexpr uint8_t Alpha[3] = {0, 255, 128};
  return {static_cast<uint8_t>(20 + 25 * part), static_cast<uint8_t>(10 + 9 * x),
          static_cast<uint8_t>(10 + 9 * y), Alpha[(x + 2 * y) % 3]};
}

// The centre part is opaque.
Px CentrePixel(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(20 + 25 * FrameCentre), static_cast<uint8_t>(10 + 9 * x),
          static_cast<uint8_t>(10 + 9 * y), 255};
}

// Source over destination through the reference kernel of mode 7.
Px BlendOver(const Px& s, const Px& d) {
  return test::RunReferenceOnPixel(BlendKernelId::BlendAllOver, s, d, 255);
}

// Where a pixel of the frame image comes from when every border part is 8 x 8 and the
// image is at least 16 x 16: the part, and the place in it. Corners sit once in the
// corners; edges repeat from the inner ends of the corners; the middle is the centre's.
struct Owner {
  int part;
  int32_t x, y;  // within the part; for the centre, the offset from the inner area's corner
};

Owner OwnerOf(int32_t x, int32_t y, int32_t iw, int32_t ih) {
  static constexpr int Parts[3][3] = {{FrameTopLeft, FrameTop, FrameTopRight},
                                      {FrameLeft, FrameCentre, FrameRight},
                                      {FrameBottomLeft, FrameBottom, FrameBottomRight}};
  const int col = x < Border ? 0 : (x >= iw - Border ? 2 : 1);
  const int row = y < Border ? 0 : (y >= ih - Border ? 2 : 1);
  const int32_t lx = col == 0 ? x : (col == 2 ? x - (iw - Border) : x - Border);
  const int32_t ly = row == 0 ? y : (row == 2 ? y - (ih - Border) : y - Border);
  return {Parts[row][col], lx, ly};
}

struct Layout {
  int32_t iw, ih;
  bool fill_centre;
  int32_t centre_w, centre_h;
  int zero_part = -1;  // a part of size 0 (an edge or the centre), or -1
};

void PrintTo(const Layout& l, std::ostream* out) {
  *out << l.iw << " x " << l.ih << (l.fill_centre ? ", centre filled" : "") << ", centre part "
       << l.centre_w << " x " << l.centre_h;
}

// The pixel at (x, y) in the frame image of Layout, built in a fresh (zeroed) image.
Px Expected(const Layout& l, int32_t x, int32_t y) {
  const Owner o = OwnerOf(x, y, l.iw, l.ih);
  Px beneath = Zero;
  if (l.zero_part != FrameCentre) {
    if (l.fill_centre) {
      beneath = CentrePixel(x % l.centre_w, y % l.centre_h);  // tiled from (0, 0)
    } else if (o.part == FrameCentre) {
      beneath = CentrePixel(o.x % l.centre_w, o.y % l.centre_h);  // tiled from (8, 8)
    }
  }
  if (o.part == FrameCentre || o.part == l.zero_part) return beneath;
  const Px part = PartPixel(o.part, o.x % Border, o.y % Border);
  return l.fill_centre ? BlendOver(part, beneath) : part;
}

// The first pixel that differs from Expected, or "".
std::string FirstDifference(const TFoot& image, const Layout& l) {
  if (image.Data->Width != l.iw || image.Data->Height != l.ih) return "the image's size differs";
  return test::FirstPixelDifference(image, [&](int32_t x, int32_t y) { return Expected(l, x, y); });
}

// Turns off the injected allocation failure on every way out.
struct AllocationFailure {
  explicit AllocationFailure(int after) { platform::FailAllocationAfter(after); }
  ~AllocationFailure() { platform::FailAllocationAfter(-1); }
  AllocationFailure(const AllocationFailure&) = delete;
  AllocationFailure& operator=(const AllocationFailure&) = delete;
};

class FrameFootBase {
 protected:
  void Begin() {
    store_.Begin();
    FootManager->ShareByName = true;
    FootManager->ReloadShared = false;
  }
  void End() {
    for (auto& part : parts_)
      part.reset();
    store_.End();
  }

  // The nine part images: 8 x 8 border parts, a cw x ch centre, and part zero (if any)
  // of size zero_w x zero_h.
  void MakeParts(int32_t cw, int32_t ch, int zero = -1, int32_t zero_w = 0, int32_t zero_h = 0) {
    for (int p = 0; p < FramePartCount; ++p) {
      int32_t w = p == FrameCentre ? cw : Border;
      int32_t h = p == FrameCentre ? ch : Border;
      if (p == zero) {
        w = zero_w;
        h = zero_h;
      }
      parts_[static_cast<std::size_t>(p)] = MakeImage(w, h, [p](int32_t x, int32_t y) {
        return p == FrameCentre ? CentrePixel(x, y) : PartPixel(p, x, y);
      });
    }
  }

  std::array<const TFoot*, FramePartCount> PartList() const {
    std::array<const TFoot*, FramePartCount> list{};
    for (std::size_t i = 0; i < list.size(); ++i)
      list[i] = parts_[i].get();
    return list;
  }

  // A frame image on a set made from the part images; the image holds the set's only
  // reference.
  std::unique_ptr<TFrameFoot> FrameImage(bool fill_centre) {
    TFootFrameData* set = MakeFrameData("frame test", PartList());
    auto image = std::make_unique<TFrameFoot>();
    image->SetFrame(set);
    FootManager->ReleaseData(set, KindFrameData);
    image->FillCentre = fill_centre;
    return image;
  }

  std::array<std::unique_ptr<TFoot>, FramePartCount> parts_;

 private:
  test::StoreCountCheck store_;
};

class FrameFoot : public FrameFootBase, public ::testing::Test {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
};

class FrameLayout : public FrameFootBase, public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override { Begin(); }
  void TearDown() override { End(); }
};

TEST_P(FrameLayout, EveryPixelComesFromItsPart) {
  const Layout l = GetParam();
  MakeParts(l.centre_w, l.centre_h);
  auto image = FrameImage(l.fill_centre);
  image->SetSize(l.iw, l.ih, false);
  EXPECT_EQ(FirstDifference(*image, l), "");
  // Again over opaque pixels: every pixel is rewritten, and without FillCentre a border
  // pixel of alpha 0 is copied as it is, not blended.
  for (int32_t y = 0; y < l.ih; ++y) {
    for (int32_t x = 0; x < l.iw; ++x)
      std::memset(image->PixelPtr(x, y), 0xFF, 4);
  }
  image->RebuildFrame();
  EXPECT_EQ(FirstDifference(*image, l), "");
  if (!l.fill_centre) return;
  // Over an opaque centre, a border pixel of alpha 0 leaves the centre pixel as it is and
  // an opaque one replaces it.
  for (int32_t y = 0; y < l.ih; ++y) {
    for (int32_t x = 0; x < l.iw; ++x) {
      const Owner o = OwnerOf(x, y, l.iw, l.ih);
      if (o.part == FrameCentre) continue;
      const Px part = PartPixel(o.part, o.x % Border, o.y % Border);
      const Px centre = CentrePixel(x % l.centre_w, y % l.centre_h);
      if (part[3] == 0) {
        ASSERT_EQ(PixelAt(*image, x, y), centre) << x << ", " << y;
      } else if (part[3] == 255) {
        ASSERT_EQ(PixelAt(*image, x, y), part) << x << ", " << y;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(FrameSizes, FrameLayout,
                         ::testing::Values(Layout{40, 24, false, 8, 8}, Layout{40, 24, true, 8, 8},
                                           Layout{40, 24, false, 5, 3}, Layout{40, 24, true, 5, 3},
                                           Layout{21, 19, false, 5, 3}, Layout{21, 19, true, 5, 3},
                                           Layout{16, 16, false, 8, 8},
                                           Layout{17, 30, true, 5, 3}));

TEST_F(FrameFoot, NinePartsOf8x8At40x24) {
  MakeParts(8, 8);
  auto image = FrameImage(false);
  image->SetSize(40, 24, false);
  // The corners.
  EXPECT_EQ(PixelAt(*image, 0, 0), PartPixel(FrameTopLeft, 0, 0));
  EXPECT_EQ(PixelAt(*image, 32, 0), PartPixel(FrameTopRight, 0, 0));
  EXPECT_EQ(PixelAt(*image, 0, 16), PartPixel(FrameBottomLeft, 0, 0));
  EXPECT_EQ(PixelAt(*image, 32, 16), PartPixel(FrameBottomRight, 0, 0));
  EXPECT_EQ(PixelAt(*image, 39, 23), PartPixel(FrameBottomRight, 7, 7));
  // Three copies along each edge and over the centre.
  for (int32_t k = 0; k < 3; ++k) {
    const int32_t left = 8 + 8 * k;
    EXPECT_EQ(PixelAt(*image, left, 0), PartPixel(FrameTop, 0, 0)) << k;
    EXPECT_EQ(PixelAt(*image, left + 7, 7), PartPixel(FrameTop, 7, 7)) << k;
    EXPECT_EQ(PixelAt(*image, left, 16), PartPixel(FrameBottom, 0, 0)) << k;
    EXPECT_EQ(PixelAt(*image, left + 7, 23), PartPixel(FrameBottom, 7, 7)) << k;
    EXPECT_EQ(PixelAt(*image, left, 8), CentrePixel(0, 0)) << k;
    EXPECT_EQ(PixelAt(*image, left + 7, 15), CentrePixel(7, 7)) << k;
  }
  EXPECT_EQ(PixelAt(*image, 0, 8), PartPixel(FrameLeft, 0, 0));
  EXPECT_EQ(PixelAt(*image, 39, 15), PartPixel(FrameRight, 7, 7));
  // Copied with its alpha: a border pixel of alpha 0 stays transparent.
  ASSERT_EQ(PartPixel(FrameTopLeft, 0, 0)[3], 0);
  EXPECT_EQ(PixelAt(*image, 0, 0)[3], 0);
}

TEST_F(FrameFoot, NarrowImageTopRightCornerCoversTopLeft) {
  MakeParts(8, 8);
  auto image = FrameImage(false);
  image->SetSize(12, 24, false);  // narrower than 8 + 8
  for (int32_t y = 0; y < 24; ++y) {
    const int band = y < 8 ? 0 : (y < 16 ? 1 : 2);
    static constexpr int Left[3] = {FrameTopLeft, FrameLeft, FrameBottomLeft};
    static constexpr int Right[3] = {FrameTopRight, FrameRight, FrameBottomRight};
    for (int32_t x = 0; x < 12; ++x) {
      const Px want =
          x < 4 ? PartPixel(Left[band], x, y % 8) : PartPixel(Right[band], x - 4, y % 8);
      ASSERT_EQ(PixelAt(*image, x, y), want) << x << ", " << y;
    }
  }
}

struct ZeroPartCase {
  int part;
  int32_t w, h;
  bool fill_centre;
};

TEST_F(FrameFoot, PartOfSize0IsSkippedAndTheRestDrawn) {
  const ZeroPartCase cases[] = {
      {FrameTop, 0, 0, true},      // the centre shows through the top band
      {FrameBottom, 8, 0, true},   // height 0
      {FrameRight, 0, 8, false},   // width 0: the right band keeps its zeros
      {FrameCentre, 0, 0, false},  // the inner area keeps its zeros
      {FrameCentre, 0, 0, true},   // the border parts are blended over nothing
  };
  for (const ZeroPartCase& c : cases) {
    SCOPED_TRACE("part " + std::to_string(c.part) + " of " + std::to_string(c.w) + " x " +
                 std::to_string(c.h));
    MakeParts(5, 3, c.part, c.w, c.h);
    auto image = FrameImage(c.fill_centre);
    image->SetSize(40, 24, false);
    EXPECT_EQ(FirstDifference(*image, Layout{40, 24, c.fill_centre, 5, 3, c.part}), "");
  }
}

TEST_F(FrameFoot, SameSizeDoesNotRebuild) {
  MakeParts(8, 8);
  auto image = FrameImage(false);
  image->SetSize(40, 24, false);
  constexpr Px Mark = {1, 2, 3, 4};
  std::memcpy(image->PixelPtr(20, 12), Mark.data(), 4);
  image->SetSize(40, 24, false);
  EXPECT_EQ(PixelAt(*image, 20, 12), Mark);
  image->SetSize(40, 25, false);  // a real change rebuilds
  EXPECT_EQ(PixelAt(*image, 20, 12), CentrePixel(4, 4));
}

TEST_F(FrameFoot, EmptyImageIsNotTouched) {
  struct Case {
    int32_t w, h;
    bool rebuilds;
  };
  // A draw onto a named record first gives the image a private copy; a rebuild that
  // draws anything therefore changes the record.
  const Case cases[] = {{0, 0, false}, {40, 0, false}, {0, 24, false}, {40, 24, true}};
  MakeParts(8, 8);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    auto image = FrameImage(false);
    image->SetSize(c.w, c.h, false);
    image->Data->Name = "named";
    const TFootData* before = image->Data;
    image->RebuildFrame();
    EXPECT_EQ(image->Data != before, c.rebuilds);
  }
}

TEST_F(FrameFoot, RebuildBorrowsPartsWithoutCopyingOrFreeing) {
  MakeParts(5, 3);
  auto image = FrameImage(true);
  image->SetSize(40, 24, false);
  TFootFrameData* set = image->Frame;
  const std::array<uint8_t*, FramePartCount> blocks = std::to_array(set->Bits);
  const int32_t records = FootManager->DataCount;
  {
    const AllocationFailure no_allocation(0);  // any pixel block made now would throw
    EXPECT_NO_THROW(image->RebuildFrame());
  }
  EXPECT_EQ(FootManager->DataCount, records);
  EXPECT_EQ(set->RefCount, 1);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_EQ(set->Bits[i], blocks[i]) << i;
    EXPECT_EQ(std::memcmp(set->Bits[i], parts_[i]->Data->Bits,
                          static_cast<std::size_t>(parts_[i]->Data->ByteSize)),
              0)
        << i;
  }
  EXPECT_EQ(FirstDifference(*image, Layout{40, 24, true, 5, 3}), "");
}

TEST_F(FrameFoot, FailedDrawGivesTheBorrowedPartBack) {
  MakeParts(5, 3);
  auto image = FrameImage(false);
  image->SetSize(40, 24, false);
  image->Data->Name = "named";  // the first draw copies the record, and that copy fails
  TFootFrameData* set = image->Frame;
  const std::array<uint8_t*, FramePartCount> blocks = std::to_array(set->Bits);
  {
    const AllocationFailure fail(0);
    EXPECT_THROW(image->RebuildFrame(), std::bad_alloc);
  }
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    ASSERT_EQ(set->Bits[i], blocks[i]) << i;
    EXPECT_EQ(std::memcmp(set->Bits[i], parts_[i]->Data->Bits,
                          static_cast<std::size_t>(parts_[i]->Data->ByteSize)),
              0)
        << i;
  }
}

TEST_F(FrameFoot, AssignFramePart) {
  MakeParts(5, 3);
  auto frame = FrameImage(false);
  TFootFrameData* set = frame->Frame;
  auto window = std::make_unique<TFoot>();
  const TFootData* record = window->Data;

  TFrameFoot without_set;
  struct Refused {
    TFrameFoot* frame;
    int32_t index;
  };
  for (const Refused& r : {Refused{nullptr, 0}, Refused{&without_set, 0}, Refused{frame.get(), -1},
                           Refused{frame.get(), FramePartCount}}) {
    EXPECT_FALSE(window->AssignFramePart(r.frame, r.index, false, true)) << r.index;
    EXPECT_EQ(window->Data, record);
    EXPECT_EQ(window->Data->Width, 0);
    EXPECT_EQ(window->Data->Bits, nullptr);
  }
  set->Width[FrameLeft] = -1;  // a size no record can hold
  EXPECT_FALSE(window->AssignFramePart(frame.get(), FrameLeft, false, true));
  EXPECT_EQ(window->Data->Bits, nullptr);
  set->Width[FrameLeft] = Border;

  // Borrowed: the window's record uses the part's own block.
  EXPECT_TRUE(window->AssignFramePart(frame.get(), FrameCentre, false, true));
  EXPECT_EQ(window->Data, record);
  EXPECT_EQ(window->Data->Bits, set->Bits[FrameCentre]);
  EXPECT_EQ(window->Data->Width, 5);
  EXPECT_EQ(window->Data->Height, 3);
  EXPECT_EQ(window->Data->ByteSize, 60);
  window->SetBits(nullptr);

  // Copied: a block of the window's own with the same pixels.
  EXPECT_TRUE(window->AssignFramePart(frame.get(), FrameTop, true, true));
  EXPECT_NE(window->Data->Bits, set->Bits[FrameTop]);
  EXPECT_EQ(std::memcmp(window->Data->Bits, set->Bits[FrameTop], 8 * 8 * 4), 0);
}

TEST_F(FrameFoot, FrameSetFromImages) {
  MakeParts(5, 3);
  std::array<const TFoot*, FramePartCount> list = PartList();
  list[FrameRight] = nullptr;  // gives a part of size 0
  EXPECT_EQ(MakeFrameData("", list), nullptr);

  TFootFrameData* set = MakeFrameData("Frames\\Panel", list);
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->Name, "Frames\\Panel");
  EXPECT_EQ(set->RefCount, 1);
  EXPECT_EQ(FootManager->FindData("frames\\panel", KindFrameData),
            FootManager->IndexOfData(set, KindFrameData));
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i] == nullptr) {
      EXPECT_EQ(set->Width[i], 0);
      EXPECT_EQ(set->Height[i], 0);
      EXPECT_EQ(set->Bits[i], nullptr);
      continue;
    }
    const TFootData& part = *list[i]->Data;
    EXPECT_EQ(set->Width[i], part.Width) << i;
    EXPECT_EQ(set->Height[i], part.Height) << i;
    EXPECT_NE(set->Bits[i], part.Bits) << i;  // a copy of the set's own
    EXPECT_EQ(std::memcmp(set->Bits[i], part.Bits, static_cast<std::size_t>(part.ByteSize)), 0)
        << i;
  }

  // Found live by name: the same set, one more user, not filled again.
  auto other = MakeImage(2, 2, [](int32_t, int32_t) { return Px{9, 9, 9, 9}; });
  std::array<const TFoot*, FramePartCount> others{};
  others.fill(other.get());
  EXPECT_EQ(MakeFrameData("FRAMES\\PANEL", others), set);
  EXPECT_EQ(set->RefCount, 2);
  EXPECT_EQ(set->Width[FrameTopLeft], Border);

  // Emptied for reloading: the same set, filled again from the new parts, and a frame
  // image on it rebuilds from them.
  auto image = std::make_unique<TFrameFoot>();
  image->SetFrame(set);
  EXPECT_EQ(set->RefCount, 3);
  FootManager->ReloadShared = true;
  EXPECT_EQ(MakeFrameData("Frames\\Panel", others), set);
  EXPECT_EQ(set->RefCount, 4);
  for (std::size_t i = 0; i < others.size(); ++i) {
    EXPECT_EQ(set->Width[i], 2) << i;
    EXPECT_EQ(std::memcmp(set->Bits[i], other->Data->Bits, 16), 0) << i;
  }
  image->SetSize(4, 4, false);
  EXPECT_EQ(PixelAt(*image, 3, 3), (Px{9, 9, 9, 9}));

  image.reset();  // gives its reference back
  EXPECT_EQ(set->RefCount, 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_TRUE(FootManager->ReleaseData(set, KindFrameData));
}

TEST_F(FrameFoot, SetFrameCountsReferences) {
  MakeParts(5, 3);
  TFootFrameData* first = MakeFrameData("first", PartList());
  TFootFrameData* second = MakeFrameData("second", PartList());
  {
    TFrameFoot image;
    image.SetFrame(first);
    image.SetFrame(first);  // the same set again keeps one reference
    EXPECT_EQ(first->RefCount, 2);
    image.SetFrame(second);
    EXPECT_EQ(first->RefCount, 1);
    EXPECT_EQ(second->RefCount, 2);
  }
  EXPECT_EQ(second->RefCount, 1);
  FootManager->ReleaseData(first, KindFrameData);
  FootManager->ReleaseData(second, KindFrameData);
}

// Makes an image of the class it is given, as code that only knows the base class would.
std::unique_ptr<TFoot> MakeSized(TFootClass image_class, int32_t w, int32_t h) {
  std::unique_ptr<TFoot> image(image_class());
  image->SetSize(w, h, false);
  return image;
}

TEST_F(FrameFoot, ClassReferenceMakesFrameImages) {
  const int32_t foots = FootManager->FootCount;
  std::unique_ptr<TFoot> plain = MakeSized(FootClass, 4, 4);
  EXPECT_STREQ(plain->ClassName(), "TFoot");
  EXPECT_EQ(dynamic_cast<TFrameFoot*>(plain.get()), nullptr);

  // Without a frame set, a frame image's change of size draws nothing.
  std::unique_ptr<TFoot> frame = MakeSized(FrameFootClass, 4, 4);
  EXPECT_STREQ(frame->ClassName(), "TFrameFoot");
  EXPECT_EQ(FootManager->FootCount, foots + 2);
  EXPECT_NE(FootManager->FootList->IndexOf(frame.get()), -1);
  EXPECT_EQ(PixelAt(*frame, 0, 0), Zero);

  // Through the base class, a change of size rebuilds the frame image.
  MakeParts(8, 8);
  TFootFrameData* set = MakeFrameData("class test", PartList());
  auto* as_frame = dynamic_cast<TFrameFoot*>(frame.get());
  ASSERT_NE(as_frame, nullptr);
  as_frame->SetFrame(set);
  FootManager->ReleaseData(set, KindFrameData);
  frame->SetSize(40, 24, false);
  EXPECT_EQ(FirstDifference(*frame, Layout{40, 24, false, 8, 8}), "");
}

}  // namespace
}  // namespace foot
