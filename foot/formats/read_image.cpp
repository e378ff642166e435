#include <sys/stat.h>

#include <cstdio>
#include <new>

#include "foot/formats.h"
#include "foot/formats/colour_profile_p.h"
#include "foot/formats/decode_context_p.h"
#include "foot/formats/foot_decoder_p.h"
#include "foot/formats/format_detection_p.h"
#include "foot/formats/format_errors_p.h"
#include "foot/formats/input_file_p.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

// "not a picture this library reads (starts with 25 50 44 46)": the first bytes tell a
// user what the file is (a PDF here) when its name does not.
[[noreturn]] void RefuseUnknown(const std::string& file_name, const formats::FileHead& head) {
  if (head.length == 0) formats::RefuseRead(file_name, "the file is empty");
  std::string first;
  for (std::size_t i = 0; i < head.first_size && i < 8; ++i) {
    char hex[4];
    std::snprintf(hex, sizeof hex, "%s%02X", i == 0 ? "" : " ", head.first[i]);
    first += hex;
  }
  formats::RefuseRead(file_name, "not a picture this library reads (starts with " + first + ")");
}

ImageFormat FormatOf(const std::string& file_name, const formats::FileHead& head) {
  const std::optional<ImageFormat> format = formats::FormatOfHead(head);
  if (!format) RefuseUnknown(file_name, head);
  return *format;
}

}  // namespace

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Foot:
      return "foot";
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Jpeg:
      return "JPEG";
    case ImageFormat::WebP:
      return "WebP";
    case ImageFormat::Tga:
      return "TGA";
    case ImageFormat::Gif:
      return "GIF";
  }
  return "unknown";
}

ImageFormat DetectImageFormat(const std::string& file_name) {
  // The first bytes, the file's length and its last bytes: never the whole file.
  formats::InputFile file(file_name, UINT64_MAX);
  return FormatOf(file_name, file.ReadHead());
}

DecodedImage DecodeImage(const std::string& file_name, const PixelBlockFor& allocate,
                         const ReadOptions& options) {
  formats::InputFile file(file_name, formats::MaxFileBytes(options.max_pixels));
  const ImageFormat format = FormatOf(file_name, file.ReadHead());
  using Decoder = void (*)(formats::DecodeContext&, const uint8_t*, std::size_t);
  Decoder decode = nullptr;
  switch (format) {
    case ImageFormat::Foot:
      // A ".f" file's pixels go from the file straight into the block: no second copy.
      return formats::DecodeFootFile(file_name, file, allocate, options);
    case ImageFormat::Bmp:
      decode = formats::DecodeBmp;
      break;
    case ImageFormat::Png:
      decode = formats::DecodePng;
      break;
    case ImageFormat::Jpeg:
      decode = formats::DecodeJpeg;
      break;
    case ImageFormat::WebP:
      decode = formats::DecodeWebP;
      break;
    case ImageFormat::Tga:
      decode = formats::DecodeTga;
      break;
    case ImageFormat::Gif:
      decode = formats::DecodeGif;
      break;
  }
  formats::FileBytes bytes;
  try {
    bytes = file.ReadAll();
  } catch (const std::bad_alloc&) {
    formats::RefuseRead(file_name, "out of memory");
  }
  formats::DecodeContext context(file_name, format, options.max_pixels, allocate);
  context.SetAutoOrient(options.auto_orient);
  try {
    decode(context, bytes.data.get(), bytes.size);
    context.Deliver();
  } catch (const std::bad_alloc&) {
    context.Refuse("out of memory");
  }
  if (!context.Allocated()) context.Refuse("the decoder gave no pixels");
  DecodedImage result = context.Result();
  try {
    formats::ApplyColourProfile(result, context.Bits(), context.ColoursStored(),
                                options.keep_profile, file_name);
  } catch (const std::bad_alloc&) {
    context.Refuse("out of memory");
  }
  if (options.identify) result.source = formats::IdentityOf(bytes);
  return result;
}

FileIdentity IdentifyFile(const std::string& file_name) {
  try {
    // Hashed a piece at a time: a file of any size is identified without being held.
    return formats::InputFile(file_name, UINT64_MAX).IdentityAfter({});
  } catch (const std::bad_alloc&) {
    formats::RefuseRead(file_name, "out of memory");
  }
}

FileIdentity StatusOfFile(const struct stat& status) {
  return formats::StatusOf(status);
}

bool FileStillHolds(const std::string& file_name, const FileIdentity& identity,
                    const FileIdentity* now) {
  // How long before its opening a file's last status change must lie for the status to
  // vouch for its bytes: file times come from a clock that may lag by a tick or more.
  constexpr int64_t Settled = int64_t{2} * 1000000000;
  FileIdentity looked_up;
  if (now == nullptr) {
    struct stat info {};
    if (::stat(platform::HostFileName(file_name).c_str(), &info) != 0) return false;
    looked_up = formats::StatusOf(info);
    now = &looked_up;
  }
  if (now->size != identity.size || now->mtime_ns != identity.mtime_ns) return false;
  if (now->device == identity.device && now->inode == identity.inode &&
      now->ctime_ns == identity.ctime_ns && identity.ctime_ns <= identity.opened_ns - Settled) {
    return true;
  }
  try {
    const FileIdentity read = formats::InputFile(file_name, UINT64_MAX).IdentityAfter({});
    return read.size == identity.size && read.mtime_ns == identity.mtime_ns &&
           read.hash == identity.hash;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

std::unique_ptr<TFoot> ReadImage(const std::string& file_name, const ReadOptions& options) {
  auto image = std::make_unique<TFoot>();
  DecodeImage(
      file_name,
      [&](int32_t width, int32_t height) {
        image->SetSize(width, height, false);
        return image->Data->Bits;
      },
      options);
  return image;
}

}  // namespace foot
