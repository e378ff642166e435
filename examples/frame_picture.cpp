// Draws one frame set at two sizes over a checkerboard (which shows through the rounded
// corners) and writes the picture as a binary PPM: frame_picture OUT.ppm
//
// The nine parts are drawn here from code: 14 x 14 corners with a rounded outer edge,
// 8-pixel edges with a bead on each, and a 16 x 16 centre.
#include <foot/foot.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <numbers>
#include <string>

namespace {

constexpr int32_t Border = 14;      // thickness of the frame
constexpr int32_t EdgeLength = 8;   // length of one edge part
constexpr int32_t CentreSide = 16;  // the centre tile
constexpr double FarLight = 0.88;   // the right and bottom sides, in shade

struct Rgb {
  double r, g, b;
};

// The frame's colour at Depth pixels in from its outer edge: a dark outline, a
// highlight, gold shading to a dark inner line.
Rgb FrameColour(double depth) {
  struct Stop {
    double depth;
    Rgb colour;
  };
  static constexpr std::array<Stop, 7> Stops = {{{0.0, {70, 45, 20}},
                                                 {1.5, {70, 45, 20}},
                                                 {2.5, {255, 232, 170}},
                                                 {5.0, {228, 180, 90}},
                                                 {11.0, {160, 108, 38}},
                                                 {12.0, {90, 58, 22}},
                                                 {14.0, {140, 100, 50}}}};
  for (std::size_t i = 1; i < Stops.size(); ++i) {
    if (depth <= Stops[i].depth) {
      const Stop& a = Stops[i - 1];
      const Stop& b = Stops[i];
      const double t = std::clamp((depth - a.depth) / (b.depth - a.depth), 0.0, 1.0);
      return {a.colour.r + t * (b.colour.r - a.colour.r),
              a.colour.g + t * (b.colour.g - a.colour.g),
              a.colour.b + t * (b.colour.b - a.colour.b)};
    }
  }
  return Stops.back().colour;
}

uint8_t Byte(double v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0)));
}

// Writes one pixel: blue, green, red, alpha.
void Put(foot::TFoot& image, int32_t x, int32_t y, Rgb c, double light, double alpha) {
  uint8_t* p = image.PixelPtr(x, y);
  p[0] = Byte(c.b * light);
  p[1] = Byte(c.g * light);
  p[2] = Byte(c.r * light);
  p[3] = Byte(alpha * 255.0);
}

std::unique_ptr<foot::TFoot> NewImage(int32_t w, int32_t h) {
  auto image = std::make_unique<foot::TFoot>();
  image->SetSize(w, h, false);
  return image;
}

// A corner: the quarter of a ring around the frame's inner corner. FlipX and FlipY
// mirror the top-left corner into the others. The light falls from the top left: the
// far sides are darker, and a corner turns from one side's light to the other's.
std::unique_ptr<foot::TFoot> Corner(bool flip_x, bool flip_y) {
  auto image = NewImage(Border, Border);
  const double side_light = flip_x ? FarLight : 1.0;  // of the left or right edge
  const double end_light = flip_y ? FarLight : 1.0;   // of the top or bottom edge
  for (int32_t y = 0; y < Border; ++y) {
    for (int32_t x = 0; x < Border; ++x) {
      const double dx = Border - ((flip_x ? Border - 1 - x : x) + 0.5);
      const double dy = Border - ((flip_y ? Border - 1 - y : y) + 0.5);
      const double depth = Border - std::hypot(dx, dy);
      const double turn = std::atan2(dy, dx) / (std::numbers::pi / 2);
      const double light = side_light + turn * (end_light - side_light);
      Put(*image, x, y, FrameColour(depth), light, std::clamp(depth + 0.5, 0.0, 1.0));
    }
  }
  return image;
}

// An edge: the frame's cross-section along one side, with a bead in the middle of the
// gold band so that the repeats show.
std::unique_ptr<foot::TFoot> Edge(bool vertical, bool far_side) {
  auto image = vertical ? NewImage(Border, EdgeLength) : NewImage(EdgeLength, Border);
  const double light = far_side ? FarLight : 1.0;
  for (int32_t y = 0; y < image->Data->Height; ++y) {
    for (int32_t x = 0; x < image->Data->Width; ++x) {
      const int32_t across = vertical ? x : y;
      const int32_t along = vertical ? y : x;
      const double depth = (far_side ? Border - 1 - across : across) + 0.5;
      Rgb c = FrameColour(depth);
      const double bead = std::hypot(along + 0.5 - EdgeLength / 2.0, depth - 8.0);
      if (bead < 1.8) c = {255, 240, 200};
      Put(*image, x, y, c, light, 1.0);
    }
  }
  return image;
}

// The centre: parchment with a small diamond on each tile.
std::unique_ptr<foot::TFoot> Centre() {
  auto image = NewImage(CentreSide, CentreSide);
  for (int32_t y = 0; y < CentreSide; ++y) {
    for (int32_t x = 0; x < CentreSide; ++x) {
      const bool diamond = std::abs(x - CentreSide / 2) + std::abs(y - CentreSide / 2) < 3;
      Put(*image, x, y, diamond ? Rgb{225, 212, 182} : Rgb{246, 239, 222}, 1.0, 1.0);
    }
  }
  return image;
}

// Light and dark grey squares, opaque.
std::unique_ptr<foot::TFoot> Checkerboard(int32_t w, int32_t h) {
  auto image = NewImage(w, h);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const double v = ((x / 8 + y / 8) % 2 == 0) ? 204 : 153;
      Put(*image, x, y, {v, v, v}, 1.0, 1.0);
    }
  }
  return image;
}

bool WritePpm(const foot::TFoot& image, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.Data->Width << " " << image.Data->Height << "\n255\n";
  for (int32_t y = 0; y < image.Data->Height; ++y) {
    for (int32_t x = 0; x < image.Data->Width; ++x) {
      const uint8_t* p = image.PixelPtr(x, y);
      const char rgb[3] = {static_cast<char>(p[2]), static_cast<char>(p[1]),
                           static_cast<char>(p[0])};
      out.write(rgb, 3);
    }
  }
  return static_cast<bool>(out);
}

bool Run(const std::string& path) {
  // The parts in the order of the part indices.
  std::array<std::unique_ptr<foot::TFoot>, foot::FramePartCount> parts = {
      Corner(false, false), Corner(true, false), Corner(false, true),
      Corner(true, true),   Edge(true, false),   Edge(true, true),
      Edge(false, false),   Edge(false, true),   Centre()};
  std::array<const foot::TFoot*, foot::FramePartCount> list{};
  for (std::size_t i = 0; i < parts.size(); ++i)
    list[i] = parts[i].get();
  foot::TFootFrameData* set = foot::MakeFrameData("gold frame", list);

  auto wide = std::make_unique<foot::TFrameFoot>();
  auto tall = std::make_unique<foot::TFrameFoot>();
  wide->SetFrame(set);
  tall->SetFrame(set);
  foot::FootManager->ReleaseData(set, foot::KindFrameData);  // the images hold it now
  wide->SetSize(200, 100, false);  // each change of size rebuilds the image
  tall->SetSize(100, 150, false);

  auto canvas = Checkerboard(16 + 200 + 16 + 100 + 16, 16 + 150 + 16);
  const uint32_t over = foot::dmBlend | foot::dfOpaqueDest;
  wide->DrawAt(canvas.get(), foot::MakePoint(16, 41), 255, over, false);
  tall->DrawAt(canvas.get(), foot::MakePoint(16 + 200 + 16, 16), 255, over, false);
  return WritePpm(*canvas, path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: frame_picture OUT.ppm\n");
    return 2;
  }
  foot::LibraryOptions options;
  options.log_path = "/tmp/foot-frame-picture.log";
  foot::InitLibrary(std::move(options));
  const bool ok = Run(argv[1]);
  foot::DoneLibrary();
  if (!ok) std::fprintf(stderr, "frame_picture: cannot write %s\n", argv[1]);
  return ok ? 0 : 1;
}
