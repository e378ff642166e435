// How a profile is used:
// - Little CMS converts a grid of colours over the whole cube from the profile to linear
//   sRGB (the primaries and white of its own sRGB profile, relative colorimetric intent,
//   floating point), and its sRGB curve makes them bytes. A profile that moves none of
//   them by more than a level is sRGB: its pictures are left as they are. (A description
//   is no proof; the tables and curves of the sRGB profiles programs write differ a little
//   from Little CMS's.)
// - Little CMS's own 8-bit transform costs 15 ns a pixel, more than a JPEG's decoding, and
//   5 ms to build. For a matrix-shaper profile (curves and a matrix: Adobe RGB, Display
//   P3, ProPhoto, most of what cameras and exports embed) the conversion to linear sRGB is
//   the sum of each channel's share, so Little CMS fills three tables of each channel
//   value's share and each pixel is three lookups, two sums and three lookups in the sRGB
//   curve's table (2.5 ns). The tables are used only when they give every colour of the
//   grid within a level of Little CMS's own conversion. (Over the whole cube they stay
//   within a level of Little CMS's 8-bit transform, and so of Pillow's ImageCms, for
//   Adobe RGB, Display P3 and ProPhoto.)
// - Any other profile (one of tables to Lab or XYZ, say) is converted by Little CMS's own
//   transform: blue, green, red, alpha bytes in and out, the alpha copied, without its
//   one-pixel cache so that several threads may run it at once.
// - Either way the rows are split over one thread a core for a picture large enough.
#include "foot/formats/colour_profile_p.h"

#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foot/platform/files/parallel_runs.h"

namespace foot::formats {

namespace {

// The message of the first error Little CMS reported on this thread since it was cleared.
thread_local std::string lcms_error;

void KeepError(cmsContext /*context*/, cmsUInt32Number /*code*/, const char* text) {
  if (lcms_error.empty() && text != nullptr) lcms_error = text;
}

// The library's one Little CMS context, whose errors are kept for the warning instead of
// printed. It is never freed: the cached transforms live in it until the program ends.
cmsContext Lcms() {
  static const cmsContext context = [] {
    const cmsContext made = cmsCreateContext(nullptr, nullptr);
    // Without a context of its own (no memory), Little CMS's global one says nothing.
    if (made != nullptr) cmsSetLogErrorHandlerTHR(made, KeepError);
    return made;
  }();
  return context;
}

struct ProfileCloser {
  void operator()(void* profile) const { cmsCloseProfile(profile); }
};
using Profile = std::unique_ptr<void, ProfileCloser>;

struct TransformDeleter {
  void operator()(void* transform) const { cmsDeleteTransform(transform); }
};
using Transform = std::unique_ptr<void, TransformDeleter>;

struct CurveFreer {
  void operator()(cmsToneCurve* curve) const { cmsFreeToneCurve(curve); }
};
using Curve = std::unique_ptr<cmsToneCurve, CurveFreer>;

Profile OpenProfile(const std::vector<uint8_t>& bytes) {
  if (bytes.size() > UINT32_MAX) return nullptr;
  return Profile(
      cmsOpenProfileFromMemTHR(Lcms(), bytes.data(), static_cast<cmsUInt32Number>(bytes.size())));
}

// The longest description kept: a hostile profile can hold megabytes of one.
constexpr std::size_t MaxDescription = 200;

// The profile's description (English), printable ASCII, without spaces at its ends.
std::string DescriptionOf(cmsHPROFILE profile) {
  const cmsUInt32Number size =
      cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", nullptr, 0);
  if (size == 0) return {};
  std::vector<char> text(size + 1, '\0');
  cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text.data(), size);
  std::string description;
  for (const char c : text) {
    if (c == '\0' || description.size() == MaxDescription) break;
    // Little CMS narrows wide characters byte by byte: what is not ASCII becomes '?'.
    const auto byte = static_cast<unsigned char>(c);
    description += byte >= 0x20 && byte < 0x7F ? c : '?';
  }
  const std::size_t first = description.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return description.substr(first, description.find_last_not_of(' ') + 1 - first);
}

// A profile's colour space, kept as the number the file holds: a damaged profile can hold
// one that is none of the enumeration's values.
using SpaceSignature = uint32_t;

std::string SpaceName(SpaceSignature space) {
  switch (space) {
    case SpaceSignature{cmsSigGrayData}:
      return "grey";
    case SpaceSignature{cmsSigCmykData}:
      return "CMYK";
    case SpaceSignature{cmsSigCmyData}:
      return "CMY";
    case SpaceSignature{cmsSigLabData}:
      return "Lab";
    case SpaceSignature{cmsSigXYZData}:
      return "XYZ";
    case SpaceSignature{cmsSigYCbCrData}:
      return "YCbCr";
    default:
      break;
  }
  std::string name;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const auto c = static_cast<char>((space >> shift) & 0xFF);
    name += c >= 0x20 && c < 0x7F ? c : '?';
  }
  return "'" + name + "'";
}

// What Little CMS said, after a colon, its first letter in lower case; empty when nothing.
std::string LcmsSays() {
  std::string said = lcms_error;
  lcms_error.clear();
  if (said.empty()) return {};
  if (said[0] >= 'A' && said[0] <= 'Z' && !(said.size() > 1 && said[1] >= 'A' && said[1] <= 'Z')) {
    said[0] = static_cast<char>(said[0] - 'A' + 'a');
  }
  return ": " + said;
}

// The tables' scale: linear values from 0 to 1 become 0 to EncodeSteps, the index of the
// sRGB curve's table (as Little CMS's own 8-bit matrix-shaper path divides them).
constexpr int EncodeSteps = 16384;

// What a profile asks of a picture, worked out once; never changed after, so that threads
// share it.
struct Plan {
  std::string description;
  SpaceSignature space = cmsSigRgbData;
  std::string problem;  // why it cannot be used; empty when it can
  bool srgb = false;    // converting would change no colour by more than a level
  bool tabled = false;  // the tables below give the conversion
  Transform transform;  // else Little CMS's, blue, green, red, alpha in and out
  // Each channel value's share of linear sRGB red, green and blue (and 0), times
  // EncodeSteps: channel 0 is the file's red. The sum of the three shares of a pixel is
  // its colour in linear sRGB.
  alignas(16) float shares[3][256][4] = {};
  const uint8_t* encode = nullptr;  // SrgbEncoding()
};

// Colours that stand for the whole cube: a grid of 9 levels a channel, every level of grey
// and of each channel alone, and a spread of others. Blue, green, red, alpha.
const std::vector<uint8_t>& SampleColours() {
  static const std::vector<uint8_t> colours = [] {
    std::vector<uint8_t> out;
    auto add = [&](int r, int g, int b) {
      out.insert(out.end(),
                 {static_cast<uint8_t>(b), static_cast<uint8_t>(g), static_cast<uint8_t>(r), 255});
    };
    for (int r = 0; r <= 256; r += 32) {
      for (int g = 0; g <= 256; g += 32) {
        for (int b = 0; b <= 256; b += 32)
          add(std::min(r, 255), std::min(g, 255), std::min(b, 255));
      }
    }
    for (int v = 0; v < 256; ++v) {
      add(v, v, v);
      add(v, 0, 0);
      add(0, v, 0);
      add(0, 0, v);
    }
    uint32_t seed = 12345;
    for (int i = 0; i < 1024; ++i) {
      seed = seed * 1664525u + 1013904223u;
      add(static_cast<int>(seed >> 24), static_cast<int>((seed >> 16) & 0xFF),
          static_cast<int>((seed >> 8) & 0xFF));
    }
    return out;
  }();
  return colours;
}

// The most any of blue, green, red differs between two runs of pixels.
int MostDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  int most = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 != 3) most = std::max(most, std::abs(int{a[i]} - int{b[i]}));
  }
  return most;
}

// The index in the sRGB curve's table of a linear value times EncodeSteps.
int EncodeIndex(float scaled) {
  return static_cast<int>(std::lrint(std::clamp(scaled, 0.0f, static_cast<float>(EncodeSteps))));
}

// Count pixels at Bits converted by the plan's tables, in place; alpha untouched.
void ConvertByTables(const Plan& plan, uint8_t* bits, std::size_t count) {
  const float* red = &plan.shares[0][0][0];
  const float* green = &plan.shares[1][0][0];
  const float* blue = &plan.shares[2][0][0];
  const uint8_t* encode = plan.encode;
#if defined(__SSE2__)
  const __m128 low = _mm_setzero_ps();
  const __m128 high = _mm_set1_ps(static_cast<float>(EncodeSteps));
  for (uint8_t* p = bits; p != bits + count * 4; p += 4) {
    __m128 linear =
        _mm_add_ps(_mm_add_ps(_mm_load_ps(red + 4 * p[2]), _mm_load_ps(green + 4 * p[1])),
                   _mm_load_ps(blue + 4 * p[0]));
    const __m128i index = _mm_cvtps_epi32(_mm_min_ps(_mm_max_ps(linear, low), high));
    p[2] = encode[_mm_cvtsi128_si32(index)];
    p[1] = encode[_mm_cvtsi128_si32(_mm_srli_si128(index, 4))];
    p[0] = encode[_mm_cvtsi128_si32(_mm_srli_si128(index, 8))];
  }
#else
  for (uint8_t* p = bits; p != bits + count * 4; p += 4) {
    const float* r = red + 4 * p[2];
    const float* g = green + 4 * p[1];
    const float* b = blue + 4 * p[0];
    const uint8_t out[3] = {encode[EncodeIndex(r[0] + g[0] + b[0])],
                            encode[EncodeIndex(r[1] + g[1] + b[1])],
                            encode[EncodeIndex(r[2] + g[2] + b[2])]};
    p[2] = out[0];
    p[1] = out[1];
    p[0] = out[2];
  }
#endif
}

// Linear i / EncodeSteps as an sRGB byte, by the curve of Little CMS's sRGB profile
// reversed; made once, shared by every plan. Null when Little CMS cannot make it.
const uint8_t* SrgbEncoding() {
  static const std::vector<uint8_t> table = [] {
    std::vector<uint8_t> out;
    const Profile srgb(cmsCreate_sRGBProfileTHR(Lcms()));
    auto* trc =
        srgb ? static_cast<cmsToneCurve*>(cmsReadTag(srgb.get(), cmsSigRedTRCTag)) : nullptr;
    const Curve encode(trc != nullptr ? cmsReverseToneCurve(trc) : nullptr);
    if (!encode) return out;
    // Through the curve's 16-bit table (a float evaluation each would cost a millisecond).
    out.resize(EncodeSteps + 1);
    for (uint32_t i = 0; i <= EncodeSteps; ++i) {
      const uint32_t in = (i * 65535 + EncodeSteps / 2) / EncodeSteps;
      const uint32_t value = cmsEvalToneCurve16(encode.get(), static_cast<cmsUInt16Number>(in));
      out[i] = static_cast<uint8_t>((value * 255 + 32767) / 65535);
    }
    return out;
  }();
  return table.empty() ? nullptr : table.data();
}

// Little CMS's conversion from the profile to linear sRGB (the primaries and white of its
// sRGB profile, a straight curve): blue, green, red, alpha bytes in, red, green, blue
// floats out, unbounded, so that colours outside sRGB keep their negative values. Built
// without Little CMS's optimisation, which costs more than the few colours it converts.
Transform ToLinearSrgb(cmsHPROFILE source) {
  const cmsCIExyY d65 = {0.3127, 0.3290, 1.0};
  const cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
  const Curve straight(cmsBuildGamma(Lcms(), 1.0));
  if (!straight) return nullptr;
  cmsToneCurve* curves[3] = {straight.get(), straight.get(), straight.get()};
  const Profile linear(cmsCreateRGBProfileTHR(Lcms(), &d65, &primaries, curves));
  if (!linear) return nullptr;
  return Transform(cmsCreateTransformTHR(Lcms(), source, TYPE_BGRA_8, linear.get(), TYPE_RGB_FLT,
                                         INTENT_RELATIVE_COLORIMETRIC,
                                         cmsFLAGS_NOCACHE | cmsFLAGS_NOOPTIMIZE));
}

// Fills the plan's tables with each channel value's share of linear sRGB: the colours of
// one channel alone, through To_linear. With every channel at 0 a pixel is black plus each
// channel's share of 0, so a colour is the sum of its channels' colours alone less twice
// black: black is taken off red's. False when a share is no number.
bool FillTables(Plan& plan, cmsHTRANSFORM to_linear) {
  std::vector<uint8_t> ramps(256 * 3 * 4, 255);
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      uint8_t* pixel = &ramps[static_cast<std::size_t>(c * 256 + v) * 4];
      pixel[0] = pixel[1] = pixel[2] = 0;
      pixel[2 - c] = static_cast<uint8_t>(v);  // blue, green, red
    }
  }
  std::vector<float> linear(256 * 3 * 3);
  cmsDoTransform(to_linear, ramps.data(), linear.data(), 256 * 3);
  const float* black = linear.data();
  for (int c = 0; c < 3; ++c) {
    for (int v = 0; v < 256; ++v) {
      for (int k = 0; k < 3; ++k) {
        float value = linear[static_cast<std::size_t>((c * 256 + v) * 3 + k)];
        if (c == 0) value -= 2 * black[k];
        if (!std::isfinite(value)) return false;
        plan.shares[c][v][k] = value * EncodeSteps;
      }
    }
  }
  return true;
}

std::shared_ptr<Plan> MakePlan(const std::vector<uint8_t>& bytes) {
  auto plan = std::make_shared<Plan>();
  lcms_error.clear();
  const Profile source = OpenProfile(bytes);
  if (!source) {
    plan->problem = "corrupt" + LcmsSays();
    return plan;
  }
  plan->description = DescriptionOf(source.get());
  plan->space = static_cast<SpaceSignature>(cmsGetColorSpace(source.get()));
  if (plan->space != cmsSigRgbData) {
    plan->problem = "a " + SpaceName(plan->space) + " profile, not an RGB one";
    return plan;
  }
  plan->encode = SrgbEncoding();
  const Transform to_linear = ToLinearSrgb(source.get());
  if (!to_linear || plan->encode == nullptr) {
    plan->problem = "Little CMS cannot convert from it" + LcmsSays();
    return plan;
  }
  // The sample in sRGB by Little CMS, and whether that moves any colour.
  const std::vector<uint8_t>& sample = SampleColours();
  const std::size_t count = sample.size() / 4;
  std::vector<float> linear(count * 3);
  cmsDoTransform(to_linear.get(), sample.data(), linear.data(),
                 static_cast<cmsUInt32Number>(count));
  std::vector<uint8_t> converted = sample;
  for (std::size_t i = 0; i < count; ++i) {
    for (std::size_t k = 0; k < 3; ++k)
      converted[i * 4 + 2 - k] = plan->encode[EncodeIndex(linear[i * 3 + k] * EncodeSteps)];
  }
  if (MostDifference(sample, converted) <= 1) {
    plan->srgb = true;
    return plan;
  }
  if (cmsIsMatrixShaper(source.get()) &&
      !cmsIsCLUT(source.get(), INTENT_RELATIVE_COLORIMETRIC, LCMS_USED_AS_INPUT) &&
      FillTables(*plan, to_linear.get())) {
    std::vector<uint8_t> tabled = sample;
    ConvertByTables(*plan, tabled.data(), count);
    plan->tabled = MostDifference(tabled, converted) <= 1;
  }
  if (!plan->tabled) {
    const Profile srgb(cmsCreate_sRGBProfileTHR(Lcms()));
    if (srgb) {
      plan->transform.reset(cmsCreateTransformTHR(Lcms(), source.get(), TYPE_BGRA_8, srgb.get(),
                                                  TYPE_BGRA_8, INTENT_RELATIVE_COLORIMETRIC,
                                                  cmsFLAGS_NOCACHE | cmsFLAGS_COPY_ALPHA));
    }
    if (!plan->transform) plan->problem = "Little CMS cannot convert from it" + LcmsSays();
  }
  lcms_error.clear();
  return plan;
}

// The plans of the last few profiles seen, the latest first, shared by every thread.
class PlanCache {
 public:
  // The plan for the profile: the cached one, or one made now (outside the lock: building
  // one takes a millisecond or two, which other threads need not wait for).
  std::shared_ptr<const Plan> For(const std::vector<uint8_t>& bytes) {
    {
      const std::lock_guard lock(mutex_);
      for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
        if (entry->first == bytes) {
          entries_.splice(entries_.begin(), entries_, entry);
          return entry->second;
        }
      }
    }
    std::shared_ptr<const Plan> plan = MakePlan(bytes);
    if (bytes.size() > MaxCachedBytes) return plan;
    const std::lock_guard lock(mutex_);
    // Another thread may have made one meanwhile: the first one made is kept.
    for (const auto& entry : entries_) {
      if (entry.first == bytes) return entry.second;
    }
    entries_.emplace_front(bytes, plan);
    if (entries_.size() > MaxEntries) entries_.pop_back();
    return plan;
  }

 private:
  static constexpr std::size_t MaxEntries = 8;
  // Larger profiles (device links, big LUTs) are rare in pictures and not kept.
  static constexpr std::size_t MaxCachedBytes = std::size_t{1} << 20;
  std::mutex mutex_;
  std::list<std::pair<std::vector<uint8_t>, std::shared_ptr<const Plan>>> entries_;
};

PlanCache& Plans() {
  static PlanCache cache;
  return cache;
}

// Below this many pixels a thread of its own costs more than it saves.
constexpr std::size_t PixelsPerThread = std::size_t{1} << 18;

// Convert(first_pixel, count) over the Height rows of Width pixels, in runs of whole rows,
// one thread a core (the caller's among them) for a large picture.
template <typename Convert>
void ConvertRows(int32_t width, int32_t height, const Convert& convert) {
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  const std::size_t pixels = w * h;
  if (pixels == 0) return;
  const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t runs = std::clamp<std::size_t>(pixels / PixelsPerThread, 1, std::min(cores, h));
  const std::size_t rows_each = (h + runs - 1) / runs;
  platform::RunInParallel(runs, runs, [&](std::size_t run) {
    const std::size_t row = run * rows_each;
    if (row < h) convert(row * w, std::min(rows_each, h - row) * w);
  });
}

}  // namespace

std::string UnusableProfileWarning(const std::string& file_name, const std::string& reason) {
  return "\"" + file_name + "\": its colour profile cannot be used (" + reason +
         "); colours taken as stored";
}

void ApplyColourProfile(DecodedImage& decoded, uint8_t* bits, StoredColours stored, bool keep,
                        const std::string& file_name) {
  if (decoded.icc_profile.empty()) return;
  if (keep) {
    // Only its description is needed.
    lcms_error.clear();
    const Profile profile = OpenProfile(decoded.icc_profile);
    if (profile) decoded.profile = DescriptionOf(profile.get());
    lcms_error.clear();
    return;
  }
  const std::shared_ptr<const Plan> plan = Plans().For(decoded.icc_profile);
  decoded.profile = plan->description;
  if (!plan->problem.empty()) {
    decoded.warnings.push_back(UnusableProfileWarning(file_name, plan->problem));
    return;
  }
  // An sRGB profile asks for nothing, whatever the picture (some greyscale files carry
  // one); another RGB profile fits only RGB colours.
  if (plan->srgb || bits == nullptr) return;
  if (stored != StoredColours::Rgb) {
    decoded.warnings.push_back(UnusableProfileWarning(
        file_name, std::string("an RGB profile on a ") +
                       (stored == StoredColours::Grey ? "greyscale" : "CMYK") + " picture"));
    return;
  }
  if (plan->tabled) {
    ConvertRows(decoded.width, decoded.height, [&](std::size_t first, std::size_t count) {
      ConvertByTables(*plan, bits + first * 4, count);
    });
  } else {
    ConvertRows(decoded.width, decoded.height, [&](std::size_t first, std::size_t count) {
      // Rows are whole: a picture has fewer than 2^29 pixels (W * H * 4 fits in 32 bits).
      cmsDoTransform(plan->transform.get(), bits + first * 4, bits + first * 4,
                     static_cast<cmsUInt32Number>(count));
    });
  }
}

}  // namespace foot::formats
