// The main job through libfoot formats: a face of any format, the alpha from a mask of any
// format (here a PNG face and a JPEG mask), and the sprite written as a WebP.
// Usage: foot_formats_demo FACE MASK OUT
#include <foot/foot.h>
#include <foot/formats.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s FACE MASK OUT\n", argv[0]);
    return 2;
  }
  foot::LibraryOptions options;
  options.log_path = "/tmp/foot-formats-demo.log";
  foot::InitLibrary(std::move(options));
  int status = 0;
  try {
    const std::unique_ptr<foot::TFoot> face = foot::ReadImage(argv[1]);
    const std::unique_ptr<foot::TFoot> mask = foot::ReadImage(argv[2]);
    foot::ImportAlphaFrom(*face, *mask, foot::Channel::Luma);
    foot::WriteImage(*face, argv[3]);
    // Read back by content: the sprite's size and format.
    const std::unique_ptr<foot::TFoot> back = foot::ReadImage(argv[3]);
    std::printf("%s (%s) + %s (%s) -> %s: %s, %d x %d\n", argv[1],
                foot::FormatName(foot::DetectImageFormat(argv[1])), argv[2],
                foot::FormatName(foot::DetectImageFormat(argv[2])), argv[3],
                foot::FormatName(foot::DetectImageFormat(argv[3])), back->Data->Width,
                back->Data->Height);
  } catch (const foot::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message.c_str());
    status = 1;
  }
  foot::DoneLibrary();
  return status;
}
