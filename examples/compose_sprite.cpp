// The library's main job: a face, its alpha taken from a mask, drawn over a background.
// Usage: compose_sprite FACE.bmp MASK.bmp BACKGROUND.bmp OUT.bmp
#include <foot/foot.h>

#include <cstdio>
#include <memory>

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: compose_sprite FACE.bmp MASK.bmp BACKGROUND.bmp OUT.bmp\n");
    return 2;
  }
  foot::InitLibrary();  // the log, the pixel store, the blend kernels
  int status = 0;
  try {
    auto face = std::make_unique<foot::TFoot>();
    auto background = std::make_unique<foot::TFoot>();
    // False means a missing file, or a mask whose size is not the face's.
    if (!face->LoadFromFile(argv[1]) || !face->ImportAlpha(argv[2], foot::asAverage, false) ||
        !background->LoadFromFile(argv[3])) {
      std::fprintf(stderr, "compose_sprite: a file is missing or the sizes differ\n");
      status = 1;
    } else {
      // Blend by the face's alpha onto the opaque background, top-left at (10, 10).
      face->DrawAt(background.get(), foot::MakePoint(10, 10), 255,
                   foot::dmBlend | foot::dfOpaqueDest, false);
      background->SaveToFile(argv[4]);  // through a temporary, renamed when complete
    }
  } catch (const foot::Exception& e) {  // a refused file or a failed write
    std::fprintf(stderr, "compose_sprite: %s\n", e.Message.c_str());
    status = 1;
  }
  foot::DoneLibrary();
  return status;
}
