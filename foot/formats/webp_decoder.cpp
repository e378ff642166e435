// WebP files through Debian's libwebp: lossy, lossless and lossy with an alpha plane,
// decoded straight into the block as blue-green-red-alpha with straight alpha. Of an
// animation, the first frame as a viewer shows it first: on a transparent canvas, at its
// place. The ICCP chunk of an extended file (VP8X, still or animated) is handed on.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "foot/formats/decode_context_p.h"

namespace foot::formats {

namespace {

// WebPBitstreamFeatures::format.
constexpr int LossyFormat = 1;
constexpr int LosslessFormat = 2;

struct DemuxerDeleter {
  void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
using Demuxer = std::unique_ptr<WebPDemuxer, DemuxerDeleter>;

// An iterator over the demuxer's frames, released when it goes.
struct FrameIterator {
  FrameIterator() = default;
  ~FrameIterator() { WebPDemuxReleaseIterator(&iter); }
  FrameIterator(const FrameIterator&) = delete;
  FrameIterator& operator=(const FrameIterator&) = delete;
  WebPIterator iter{};
};

void Check(DecodeContext& context, VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return;
    case VP8_STATUS_OUT_OF_MEMORY:
      throw std::bad_alloc();
    case VP8_STATUS_NOT_ENOUGH_DATA:
    case VP8_STATUS_SUSPENDED:
      context.Refuse("premature end of data");
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      context.Refuse("a feature libwebp does not read");
    case VP8_STATUS_BITSTREAM_ERROR:
      context.Refuse("corrupt data");
    default:
      context.Refuse("libwebp error " + std::to_string(static_cast<int>(status)));
  }
}

const char* CompressionName(int format) {
  switch (format) {
    case LossyFormat:
      return "lossy";
    case LosslessFormat:
      return "lossless";
    default:
      return "mixed";
  }
}

// Decodes the picture in Data[0, Size) (a whole file or one frame's chunks) into Rows,
// Stride bytes apart, Bytes bytes in all; libwebp refuses a picture that does not fit.
void DecodeInto(DecodeContext& context, const uint8_t* data, std::size_t size, uint8_t* rows,
                int stride, std::size_t bytes) {
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) context.Refuse("libwebp is not the version built for");
  config.output.colorspace = MODE_BGRA;
  // The block is ours: libwebp allocates nothing for the output, so nothing is freed.
  config.output.is_external_memory = 1;
  config.output.u.RGBA.rgba = rows;
  config.output.u.RGBA.stride = stride;
  config.output.u.RGBA.size = bytes;
  Check(context, WebPDecode(data, size, &config));
}

// The demuxer of a whole animation of a Width x Height canvas.
Demuxer OpenAnimation(DecodeContext& context, const uint8_t* data, std::size_t size, int width,
                      int height) {
  const WebPData whole{data, size};
  // Partial, so that a cut file is told from a broken one.
  WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
  Demuxer demux(WebPDemuxPartial(&whole, &state));
  if (!demux && state == WEBP_DEMUX_PARSE_ERROR) {
    context.Refuse("the animation's chunks do not hold together");
  }
  if (!demux || state != WEBP_DEMUX_DONE) context.Refuse("premature end of data");
  if (WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH) != static_cast<uint32_t>(width) ||
      WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT) != static_cast<uint32_t>(height)) {
    context.Refuse("the animation's canvas is not the size its header gives");
  }
  return demux;
}

// The compression of all the frames: 0 ("mixed") when they differ.
int FramesFormat(DecodeContext& context, WebPDemuxer* demux) {
  FrameIterator frame;
  if (!WebPDemuxGetFrame(demux, 1, &frame.iter)) context.Refuse("an animation of no frames");
  int format = -1;
  do {
    WebPBitstreamFeatures features;
    Check(context, WebPGetFeatures(frame.iter.fragment.bytes, frame.iter.fragment.size, &features));
    format = format == -1 || format == features.format ? features.format : 0;
  } while (WebPDemuxNextFrame(&frame.iter));
  return format;
}

// The first frame on a transparent canvas of Width x Height, as libwebp's animation
// decoder gives it (and so Pillow), without its two canvases of the animation's size:
// the first frame is never blended, and the canvas outside it is zero in all four
// channels.
uint8_t* DecodeFirstFrame(DecodeContext& context, WebPDemuxer* demux, int width, int height) {
  FrameIterator frame;
  if (!WebPDemuxGetFrame(demux, 1, &frame.iter)) context.Refuse("an animation of no frames");
  const WebPIterator& first = frame.iter;
  // libwebp's demuxer keeps frames (at the size of their pictures) on the canvas; checked
  // again, as the offsets below rely on it.
  if (first.x_offset < 0 || first.y_offset < 0 || first.width <= 0 || first.height <= 0 ||
      first.x_offset > width - first.width || first.y_offset > height - first.height) {
    context.Refuse("the first frame lies outside the canvas");
  }
  uint8_t* bits = context.Allocate(width, height);
  const std::size_t stride = static_cast<std::size_t>(width) * 4;
  std::memset(bits, 0, stride * static_cast<std::size_t>(height));
  uint8_t* at = bits + static_cast<std::size_t>(first.y_offset) * stride +
                static_cast<std::size_t>(first.x_offset) * 4;
  // The frame's rows on the canvas, up to its last pixel: libwebp refuses a picture that
  // does not fit them.
  const std::size_t bytes = static_cast<std::size_t>(first.height - 1) * stride +
                            static_cast<std::size_t>(first.width) * 4;
  DecodeInto(context, first.fragment.bytes, first.fragment.size, at, static_cast<int>(stride),
             bytes);
  return bits;
}

// The EXIF and ICCP chunks of an extended file (VP8X), a still picture as well as an
// animation: through the animation's demuxer, or one made for a still file. A file whose
// chunks the demuxer cannot follow has neither (its picture is decoded, or refused, as
// before).
void HandOverMetadata(DecodeContext& context, const uint8_t* data, std::size_t size,
                      WebPDemuxer* animation) {
  Demuxer still;
  WebPDemuxer* demux = animation;
  if (demux == nullptr) {
    if (size < 16 || std::memcmp(data + 12, "VP8X", 4) != 0) return;
    const WebPData whole{data, size};
    still.reset(WebPDemux(&whole));
    demux = still.get();
    if (demux == nullptr) return;
  }
  // Each chunk is copied out and its iterator released, also when the copy fails.
  using Release = std::unique_ptr<WebPChunkIterator, void (*)(WebPChunkIterator*)>;
  WebPChunkIterator exif{};
  if (WebPDemuxGetChunk(demux, "EXIF", 1, &exif)) {
    const Release release(&exif, WebPDemuxReleaseChunkIterator);
    context.SetExif(std::vector<uint8_t>(exif.chunk.bytes, exif.chunk.bytes + exif.chunk.size));
  }
  if ((WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ICCP_FLAG) == 0) return;
  WebPChunkIterator icc{};
  if (WebPDemuxGetChunk(demux, "ICCP", 1, &icc)) {
    const Release release(&icc, WebPDemuxReleaseChunkIterator);
    context.SetIccProfile(std::vector<uint8_t>(icc.chunk.bytes, icc.chunk.bytes + icc.chunk.size));
  }
}

}  // namespace

void DecodeWebP(DecodeContext& context, const uint8_t* data, std::size_t size) {
  WebPBitstreamFeatures features;
  Check(context, WebPGetFeatures(data, size, &features));
  const int width = features.width;
  const int height = features.height;
  if (width <= 0 || height <= 0) context.Refuse("a picture of no pixels");
  // The size of the picture or, for an animation, of its canvas, which a file of one
  // small frame can make billions of pixels.
  context.CheckSize(width, height);
  Demuxer animation;
  if (features.has_animation) animation = OpenAnimation(context, data, size, width, height);
  context.AddText("compression", CompressionName(animation ? FramesFormat(context, animation.get())
                                                           : features.format));
  context.AddTruth("alpha", features.has_alpha != 0);
  context.AddTruth("animated", animation != nullptr);
  context.SetHasAlpha(features.has_alpha != 0);
  HandOverMetadata(context, data, size, animation.get());
  uint8_t* bits = nullptr;
  if (animation) {
    context.SetFrames(static_cast<int32_t>(WebPDemuxGetI(animation.get(), WEBP_FF_FRAME_COUNT)));
    bits = DecodeFirstFrame(context, animation.get(), width, height);
  } else {
    bits = context.Allocate(width, height);
    DecodeInto(context, data, size, bits, width * 4,
               static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  }
  // A file without alpha is opaque, whatever a lossless bitstream holds in its alpha
  // samples or an animation's canvas outside the first frame (Pillow reads such a file
  // as RGBX).
  if (!features.has_alpha) {
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    for (std::size_t i = 0; i < count; ++i)
      bits[i * 4 + 3] = 255;
  }
}

}  // namespace foot::formats
