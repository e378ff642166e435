// WebP files through Debian's libwebp: lossless by default, every pixel's four bytes
// kept, the colour under alpha 0 included; lossy at the quality asked for. An ICC profile
// goes in an ICCP chunk, added by libwebpmux (which makes the file an extended one).
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <new>

#include "foot/formats/encoders_p.h"
#include "foot/formats/format_errors_p.h"

namespace foot::formats {

namespace {

// The encoded file is written in pieces that WriteBuffer's count holds.
constexpr std::size_t MaxWrite = std::size_t{1} << 30;

// A picture libwebp holds, freed when it goes.
struct Picture {
  Picture() { WebPPictureInit(&picture); }
  ~Picture() { WebPPictureFree(&picture); }
  Picture(const Picture&) = delete;
  Picture& operator=(const Picture&) = delete;
  WebPPicture picture{};
};

// The encoded file in memory, freed when it goes.
struct MemoryWriter {
  MemoryWriter() { WebPMemoryWriterInit(&writer); }
  ~MemoryWriter() { WebPMemoryWriterClear(&writer); }
  MemoryWriter(const MemoryWriter&) = delete;
  MemoryWriter& operator=(const MemoryWriter&) = delete;
  WebPMemoryWriter writer{};
};

std::string EncodingError(WebPEncodingError error) {
  switch (error) {
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "a WebP file holds at most 16383 x 16383 pixels";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
      return "the WebP encoder's first partition passes 512 KiB; write it lossless or at a "
             "lower quality";
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "a WebP partition passes 16 MiB; write it lossless or at a lower quality";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "the WebP file would pass 4 GiB";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION:
      return "the WebP encoder refused its settings";
    default:
      return "WebP encoder error " + std::to_string(static_cast<int>(error));
  }
}

// The muxer's output, freed when it goes.
struct MuxOutput {
  MuxOutput() { WebPDataInit(&data); }
  ~MuxOutput() { WebPDataClear(&data); }
  MuxOutput(const MuxOutput&) = delete;
  MuxOutput& operator=(const MuxOutput&) = delete;
  WebPData data{};
};

struct MuxDeleter {
  void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

void CheckMux(WebPMuxError error, const std::string& file_name) {
  if (error == WEBP_MUX_OK) return;
  if (error == WEBP_MUX_MEMORY_ERROR) throw std::bad_alloc();
  RefuseWrite(file_name, "libwebpmux could not add the ICC profile (error " +
                             std::to_string(static_cast<int>(error)) + ")");
}

void WriteBytes(TAReplaceFileStream& stream, const uint8_t* bytes, std::size_t size) {
  for (std::size_t at = 0; at < size; at += MaxWrite) {
    stream.WriteBuffer(bytes + at, static_cast<int32_t>(std::min(MaxWrite, size - at)));
  }
}

}  // namespace

void EncodeWebP(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
                const std::string& file_name) {
  if (options.webp_quality < 0 || options.webp_quality > 100) {
    RefuseWrite(file_name,
                "WebP quality " + std::to_string(options.webp_quality) + " is not 0 to 100");
  }
  if (pixels.width > WEBP_MAX_DIMENSION || pixels.height > WEBP_MAX_DIMENSION) {
    RefuseWrite(file_name, "a WebP file holds at most 16383 x 16383 pixels, not " +
                               SizeText(pixels.width, pixels.height));
  }
  WebPConfig config;
  if (!WebPConfigInit(&config)) RefuseWrite(file_name, "libwebp is not the version built for");
  config.lossless = options.webp_lossless ? 1 : 0;
  // Lossless, quality is the effort spent on a smaller file: libwebp's default is kept.
  if (!options.webp_lossless) config.quality = static_cast<float>(options.webp_quality);
  // Without it libwebp replaces the colour under alpha 0 to make the file smaller.
  config.exact = 1;
  Picture owner;
  WebPPicture& picture = owner.picture;
  // ARGB samples, as the lossless coder takes them; the lossy one converts them itself.
  picture.use_argb = 1;
  picture.width = pixels.width;
  picture.height = pixels.height;
  if (!WebPPictureImportBGRA(&picture, pixels.bits, pixels.width * 4)) throw std::bad_alloc();
  MemoryWriter out;
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &out.writer;
  if (!WebPEncode(&config, &picture)) {
    if (picture.error_code == VP8_ENC_ERROR_OUT_OF_MEMORY ||
        picture.error_code == VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY) {
      throw std::bad_alloc();
    }
    RefuseWrite(file_name, EncodingError(picture.error_code));
  }
  const std::vector<uint8_t>* icc = ProfileToEmbed(options);
  if (icc == nullptr) {
    WriteBytes(stream, out.writer.mem, out.writer.size);
    return;
  }
  // The encoded file and the profile are not copied: both outlive the muxer.
  const WebPData encoded{out.writer.mem, out.writer.size};
  const std::unique_ptr<WebPMux, MuxDeleter> mux(WebPMuxCreate(&encoded, 0));
  if (!mux) CheckMux(WEBP_MUX_BAD_DATA, file_name);
  const WebPData profile{icc->data(), icc->size()};
  CheckMux(WebPMuxSetChunk(mux.get(), "ICCP", &profile, 0), file_name);
  MuxOutput assembled;
  CheckMux(WebPMuxAssemble(mux.get(), &assembled.data), file_name);
  WriteBytes(stream, assembled.data.bytes, assembled.data.size);
}

}  // namespace foot::formats
