// GIF files through Debian's giflib: the first image, as Pillow 9.4 shows a GIF before it
// is moved to another frame. Read record by record from the bytes in memory; the decoding
// stops after the first image's data, and the frames after it are only counted, by a pass
// that hops over their data without decoding it.
//
// What Pillow shows, and so this reader:
// - The picture is the logical screen, grown to hold the first image where that image
//   reaches past the screen's right or bottom edge (nothing is clipped).
// - Around the first image lies colour index 0, opaque; or, when the image has a
//   transparent index, that index: transparent, with its colour kept.
// - The image's own colour map is used, or else the global one. An index past the end of
//   the map is the grey of that level (Pillow's palette goes on as a grey ramp), as every
//   index is where the file has no colour map at all.
// - The transparent index is the last one a graphic control extension before the image
//   names; its pixels get alpha 0 and keep their colour. Nothing else is transparent.
// - The screen's background colour is not used.
// A file cut short anywhere up to the end of the first image's data is refused; a first
// image without pixels is refused, as Pillow refuses it.
#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foot/formats/decode_context_p.h"

namespace foot::formats {

namespace {

// The file's bytes as giflib reads them. RanOut is set once a read asks for more than is
// left: any failure after that is the data ending early.
struct Reader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool ran_out = false;
};

int ReadBytes(GifFileType* gif, GifByteType* out, int count) {
  auto* reader = static_cast<Reader*>(gif->UserData);
  if (count <= 0) return 0;
  const std::size_t left = reader->size - reader->at;
  std::size_t n = static_cast<std::size_t>(count);
  if (n > left) {
    reader->ran_out = true;
    n = left;
  }
  std::memcpy(out, reader->data + reader->at, n);
  reader->at += n;
  return static_cast<int>(n);
}

struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Why giflib gave up, for a user.
std::string Reason(int error, const Reader& reader) {
  if (error == D_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  if (reader.ran_out) return "premature end of data";
  switch (error) {
    // Reading from memory fails only at its end (above); giflib reports an LZW code size
    // larger than 8 as a failed read too.
    case D_GIF_ERR_READ_FAILED:
    case D_GIF_ERR_IMAGE_DEFECT:
      return "corrupt image data";
    case D_GIF_ERR_NOT_GIF_FILE:
      return "not a GIF file";
    case D_GIF_ERR_WRONG_RECORD:
      return "unknown record type";
    case D_GIF_ERR_EOF_TOO_SOON:
      return "image data ends before the image is complete";
    case D_GIF_ERR_DATA_TOO_BIG:
      return "more image data than the image holds";
    default: {
      const char* text = GifErrorString(error);
      if (text == nullptr) return "error " + std::to_string(error);
      std::string reason = text;
      if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') {
        reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
      }
      return reason;
    }
  }
}

// Opens the bytes; a failure is given back in Error.
GifHandle Open(Reader& reader, int& error) {
  error = 0;
  return GifHandle(DGifOpen(&reader, ReadBytes, &error));
}

// This reader's own errors beside giflib's codes.
constexpr int NoImage = -1;
constexpr int ShortControlExtension = -2;

// Reads the records up to the first image's descriptor, included. Gives back 0 or the
// error, and the transparent index in Transparent (-1 for none).
int ReadToFirstImage(GifFileType* gif, int& transparent) {
  transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return gif->Error;
    if (type == TERMINATE_RECORD_TYPE) return NoImage;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      return DGifGetImageDesc(gif) == GIF_ERROR ? gif->Error : 0;
    }
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return gif->Error;
    if (code == GRAPHICS_EXT_FUNC_CODE) {
      // Flags, delay (2 bytes), transparent index. A later extension without the
      // transparency flag leaves an earlier one's index, as in Pillow.
      if (block == nullptr || block[0] < 4) return ShortControlExtension;
      if (block[1] & 1) transparent = block[4];
    }
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return gif->Error;
    }
  }
}

// The images of the file, from a second pass over the bytes that hops over each image's
// compressed data without decoding it. Complete is false when the file ends or breaks
// before its trailer: Images then counts those seen up to there.
struct ImageCount {
  int images = 0;
  bool complete = false;
};

ImageCount CountImages(const uint8_t* data, std::size_t size) {
  ImageCount count;
  Reader reader{data, size};
  int error = 0;
  GifHandle owner = Open(reader, error);
  GifFileType* gif = owner.get();
  if (gif == nullptr) return count;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) return count;
    if (type == TERMINATE_RECORD_TYPE) {
      count.complete = true;
      return count;
    }
    GifByteType* block = nullptr;
    if (type == IMAGE_DESC_RECORD_TYPE) {
      if (DGifGetImageDesc(gif) == GIF_ERROR) return count;
      ++count.images;
      int code_size = 0;
      if (DGifGetCode(gif, &code_size, &block) == GIF_ERROR) return count;
      while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) return count;
      }
      continue;
    }
    int code = 0;
    if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) return count;
    while (block != nullptr) {
      if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) return count;
    }
  }
}

}  // namespace

void DecodeGif(DecodeContext& context, const uint8_t* data, std::size_t size) {
  Reader reader{data, size};
  int error = 0;
  GifHandle owner = Open(reader, error);
  if (!owner) context.Refuse(Reason(error, reader));
  GifFileType* gif = owner.get();
  context.CheckSize(gif->SWidth, gif->SHeight);

  auto fail = [&](int code) {
    if (code == NoImage) context.Refuse("no image before the end of the file");
    if (code == ShortControlExtension) context.Refuse("graphic control extension too short");
    context.Refuse(Reason(code, reader));
  };
  int transparent = -1;
  if (const int code = ReadToFirstImage(gif, transparent)) fail(code);
  const GifImageDesc& image = gif->Image;
  if (image.Width == 0 || image.Height == 0) context.Refuse("the first image has no pixels");
  // Sides of at most 65535 each: these sums cannot overflow.
  const int64_t width = std::max<int64_t>(gif->SWidth, int64_t{image.Left} + image.Width);
  const int64_t height = std::max<int64_t>(gif->SHeight, int64_t{image.Top} + image.Height);
  context.CheckSize(width, height);
  // Each LZW code takes at least 1 bit and gives at most 4096 pixels (the longest string
  // its table can hold): an image of more pixels than the rest of the file can hold is cut
  // short, and is refused before the block is asked for.
  const uint64_t left = reader.size - reader.at;
  if (uint64_t{static_cast<uint32_t>(image.Width)} * static_cast<uint32_t>(image.Height) >
      left * 8 * 4096) {
    context.Refuse("premature end of data");
  }

  const ColorMapObject* map = image.ColorMap != nullptr ? image.ColorMap : gif->SColorMap;
  const int map_size = map != nullptr ? std::clamp(map->ColorCount, 0, 256) : 0;
  context.AddNumber("colour_map_size", map_size);
  context.AddTruth("interlaced", image.Interlace);
  if (transparent >= 0) context.AddNumber("transparent_index", transparent);
  const ImageCount count = CountImages(data, size);
  if (count.complete || count.images > 1) context.AddTruth("animated", count.images > 1);
  context.SetFrames(std::max(count.images, 1));
  context.SetHasAlpha(transparent >= 0);

  // Each index as blue, green, red, alpha.
  std::array<std::array<uint8_t, 4>, 256> colours{};
  for (int i = 0; i < 256; ++i) {
    const auto level = static_cast<uint8_t>(i);
    std::array<uint8_t, 4>& colour = colours[static_cast<std::size_t>(i)];
    colour = {level, level, level, 255};
    if (i < map_size) {
      const GifColorType& entry = map->Colors[i];
      colour = {entry.Blue, entry.Green, entry.Red, 255};
    }
    if (i == transparent) colour[3] = 0;
  }

  uint8_t* bits = context.Allocate(width, height);
  const std::size_t line = static_cast<std::size_t>(width) * 4;
  const std::array<uint8_t, 4>& fill = colours[static_cast<std::size_t>(std::max(transparent, 0))];
  for (std::size_t i = 0; i < static_cast<std::size_t>(height) * line; i += 4) {
    std::memcpy(bits + i, fill.data(), 4);
  }

  // An interlaced image's rows come in four passes: every 8th row from 0, every 8th from
  // 4, every 4th from 2, every 2nd from 1.
  constexpr int PassStart[] = {0, 4, 2, 1};
  constexpr int PassStep[] = {8, 8, 4, 2};
  const int passes = image.Interlace ? 4 : 1;
  std::vector<GifPixelType> indices(static_cast<std::size_t>(image.Width));
  for (int pass = 0; pass < passes; ++pass) {
    const int step = image.Interlace ? PassStep[pass] : 1;
    for (int y = image.Interlace ? PassStart[pass] : 0; y < image.Height; y += step) {
      if (DGifGetLine(gif, indices.data(), image.Width) == GIF_ERROR) fail(gif->Error);
      uint8_t* out = bits + static_cast<std::size_t>(image.Top + y) * line +
                     static_cast<std::size_t>(image.Left) * 4;
      for (const GifPixelType index : indices) {
        std::memcpy(out, colours[index].data(), 4);
        out += 4;
      }
    }
  }
}

}  // namespace foot::formats
