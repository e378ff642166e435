// Helpers of the draw suites: images filled from a function and compared with one, an
// image class that opens the draw's inner steps, the mode word of each kernel, and a kernel table
// that records the kernel calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/foot_object.h"
#include "pixel_support.h"

namespace foot::test {

// Opens the inner steps of a draw to the tests.
class ProbeFoot : public TFoot {
 public:
  using TFoot::ClipDraw;
  using TFoot::DrawTiled;
  using TFoot::SelectKernel;
};

std::unique_ptr<ProbeFoot> MakeImage(int32_t w, int32_t h,
                                     const std::function<Px(int32_t, int32_t)>& pixel);
Px PixelAt(const TFoot& image, int32_t x, int32_t y);
// The first pixel of image that is not what expected(x, y) says, with both values, or "".
std::string FirstPixelDifference(const TFoot& image,
                                 const std::function<Px(int32_t, int32_t)>& expected);

// A draw mode word that selects kernel k (at an opacity below 255 for modes 9, 11, 15).
inline uint32_t ModeWordOf(const BlendKernelInfo& k) {
  const uint32_t channels = k.Family == KernelFamily::Color   ? dcColor
                            : k.Family == KernelFamily::Alpha ? dcAlpha
                                                              : dcAll;
  return k.Mode | channels | (k.Variant == KernelVariant::OpaqueDest ? dfOpaqueDest : 0);
}

// One recorded kernel call: the block in both images' coordinates.
struct KernelCall {
  int64_t src_x, src_y, dst_x, dst_y;
  int32_t width, height;
  uint8_t opacity;
  std::string fault;  // why the block does not lie inside both images, or ""
};

// While alive, every entry of BlendKernels records its calls against source and dest
// instead of drawing; the entries come back when it goes.
class KernelRecorder {
 public:
  KernelRecorder(const TFoot* source, const TFoot* dest);
  ~KernelRecorder();
  KernelRecorder(const KernelRecorder&) = delete;
  KernelRecorder& operator=(const KernelRecorder&) = delete;
  const std::vector<KernelCall>& Calls() const;
  void Clear();

 private:
  std::array<TBlendKernel, BlendKernelCount> saved_;
};

namespace detail {

inline const TFoot* g_source = nullptr;
inline const TFoot* g_dest = nullptr;
inline std::vector<KernelCall> g_calls;

// Where address lies in image as (x, y), with a fault text when the width x height block
// from there with the given gap leaves the image.
inline std::string Locate(const TFoot& image, const uint8_t* address, int32_t width, int32_t height,
                          int32_t gap, int64_t& x, int64_t& y) {
  const TFootData& d = *image.Data;
  if (address == nullptr || d.Bits == nullptr) return "null address";
  const auto offset =
      reinterpret_cast<std::intptr_t>(address) - reinterpret_cast<std::intptr_t>(d.Bits);
  if (offset < 0 || offset >= d.ByteSize || offset % 4 != 0) return "address outside the block";
  y = offset / d.LineSize;
  x = (offset % d.LineSize) / 4;
  if (width < 1 || height < 1) return "area below 1 x 1";
  if (x + width > d.Width || y + height > d.Height) return "area leaves the image";
  if (gap != d.LineSize - 4 * width) return "wrong gap";
  return "";
}

inline void Record(const TBlendContext& c, uint8_t opacity) {
  KernelCall call{};
  call.width = c.Width;
  call.height = c.Height;
  call.opacity = opacity;
  call.fault = Locate(*g_source, c.Src, c.Width, c.Height, c.SrcGap, call.src_x, call.src_y);
  const std::string dest_fault =
      Locate(*g_dest, c.Dst, c.Width, c.Height, c.DstGap, call.dst_x, call.dst_y);
  if (call.fault.empty() && !dest_fault.empty()) call.fault = "destination: " + dest_fault;
  if (!call.fault.empty() && call.fault.rfind("destination", 0) != 0) {
    call.fault = "source: " + call.fault;
  }
  g_calls.push_back(call);
}

}  // namespace detail

inline std::unique_ptr<ProbeFoot> MakeImage(int32_t w, int32_t h,
                                            const std::function<Px(int32_t, int32_t)>& pixel) {
  auto image = std::make_unique<ProbeFoot>();
  image->SetSize(w, h, false);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const Px p = pixel(x, y);
      std::memcpy(image->PixelPtr(x, y), p.data(), 4);
    }
  }
  return image;
}

inline Px PixelAt(const TFoot& image, int32_t x, int32_t y) {
  Px p{};
  std::memcpy(p.data(), image.PixelPtr(x, y), 4);
  return p;
}

inline std::string FirstPixelDifference(const TFoot& image,
                                        const std::function<Px(int32_t, int32_t)>& expected) {
  for (int32_t y = 0; y < image.Data->Height; ++y) {
    for (int32_t x = 0; x < image.Data->Width; ++x) {
      const Px want = expected(x, y);
      const Px got = PixelAt(image, x, y);
      if (got != want) {
        return "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is " + PixelText(got) +
               ", expected " + PixelText(want);
      }
    }
  }
  return "";
}

inline KernelRecorder::KernelRecorder(const TFoot* source, const TFoot* dest)
    : saved_(BlendKernels) {
  detail::g_source = source;
  detail::g_dest = dest;
  detail::g_calls.clear();
  BlendKernels.fill(&detail::Record);
}

inline KernelRecorder::~KernelRecorder() {
  BlendKernels = saved_;
  detail::g_calls.clear();
}

inline const std::vector<KernelCall>& KernelRecorder::Calls() const {
  return detail::g_calls;
}

inline void KernelRecorder::Clear() {
  detail::g_calls.clear();
}

}  // namespace foot::test
