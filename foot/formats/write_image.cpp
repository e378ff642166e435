/*
 * Picks a writable format from a file name's extension and writes a TFoot image in it. WriteImage
 * refuses unknown extensions, with its own message for JPEG, and refuses empty images in any
 * format but BMP and ".f". It then opens a TAReplaceFileStream and fills it, through the chosen
 * encoder or the ".f" header and bits. Last, it commits the stream or hands it to the caller's
 * commit group.
 */
#include "foot/formats.h"
#include "foot/formats/encoders_p.h"
#include "foot/formats/format_errors_p.h"
#include "foot/image/codec/foot_header.h"
#include "foot/support/path_routines.h"
#include "foot/support/text_routines.h"

namespace foot {

std::optional<ImageFormat> WriteFormatOf(const std::string& file_name) {
  // The extension is lowercased first, so "A.PNG" gives Png; any other extension, or none, gives
  // no format.
  const std::string ext = LowerText(ExtractExt(file_name));
  if (ext == ".f") return ImageFormat::Foot;
  if (ext == ".bmp") return ImageFormat::Bmp;
  if (ext == ".png") return ImageFormat::Png;
  if (ext == ".webp") return ImageFormat::WebP;
  if (ext == ".tga") return ImageFormat::Tga;
  return std::nullopt;
}

namespace {

// The library's own ".f" file, as TFoot::SaveToFile writes it.
void EncodeFoot(TAReplaceFileStream& stream, const TFootData& data) {
  WriteFootHeader(stream, data);
  // The header comes first, then the pixel block as it lies in memory, ByteSize bytes of it.
  stream.WriteBuffer(data.Bits, data.ByteSize);
}

}  // namespace

void WriteImage(const TFoot& image, const std::string& file_name, const WriteOptions& options) {
  const std::optional<ImageFormat> format = WriteFormatOf(file_name);
  if (!format) {
    const std::string ext = LowerText(ExtractExt(file_name));
    if (ext == ".jpg" || ext == ".jpeg") {
      formats::RefuseWrite(file_name, "JPEG holds no alpha; write .png, .webp or .tga");
    }
    formats::RefuseWrite(file_name, "not a .f, .bmp, .png, .webp or .tga file");
  }
  using Encoder = void (*)(TAReplaceFileStream&, const formats::PixelsOut&, const WriteOptions&,
                           const std::string&);
  Encoder encode = nullptr;
  switch (*format) {
    case ImageFormat::Foot:
      break;  // written from the image's record below
    case ImageFormat::Bmp:
      encode = formats::EncodeBmp;
      break;
    case ImageFormat::Png:
      encode = formats::EncodePng;
      break;
    case ImageFormat::WebP:
      encode = formats::EncodeWebP;
      break;
    case ImageFormat::Tga:
      encode = formats::EncodeTga;
      break;
    case ImageFormat::Jpeg:
    case ImageFormat::Gif:
      return;  // not writable: WriteFormatOf names neither
  }
  const TFootData& data = *image.Data;
  // The writers refuse what their format cannot hold before a temporary is made; BMP
  // and ".f" hold an empty picture.
  if ((data.Width == 0 || data.Height == 0) && *format != ImageFormat::Bmp &&
      *format != ImageFormat::Foot) {
    formats::RefuseWrite(
        file_name, std::string("a ") + FormatName(*format) + " file cannot hold an empty image");
  }
  // The stream is opened only after every refusal above has been passed.
  TAReplaceFileStream stream(file_name);
  if (encode != nullptr) {
    encode(stream, formats::PixelsOut{data.Bits, data.Width, data.Height}, options, file_name);
  } else {
    EncodeFoot(stream, data);
  }
  // With a commit group, the stream is handed over under commit_tag rather than committed here, so
  // the group decides when the file replaces the old one.
  if (options.commit_group != nullptr) {
    stream.HandOver(*options.commit_group, options.commit_tag);
  } else {
    stream.Commit();
  }
}

}  // namespace foot
