// What every decoder is handed: the file's name and bytes, the pixel limit, the block to
// decode into and the one way to refuse the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foot/formats.h"

namespace foot::formats {

// What a file stores its colours as, whatever the decoder turns them into: an embedded
// profile is used only on colours of its kind.
enum class StoredColours { Rgb, Grey, Cmyk };

class DecodeContext {
 public:
  DecodeContext(std::string file_name, ImageFormat format, uint64_t max_pixels,
                const PixelBlockFor& allocate);

  const std::string& FileName() const { return file_name_; }
  ImageFormat Format() const { return result_.format; }

  // Throws Exception: Cannot read "<file>": <FORMAT>: <reason>.
  [[noreturn]] void Refuse(const std::string& reason) const;

  // Refuses a picture of more pixels than the limit, of a negative side, or whose
  // W * H * 4 bytes do not fit in a signed 32-bit integer. Call it as soon as the header
  // gives the size, before anything of that size is allocated.
  void CheckSize(int64_t width, int64_t height) const;

  // CheckSize, then the block for the picture: width * 4 bytes per row, top row first.
  // Called once; the decoder must write every byte of it. Only ".f" and BMP files can
  // hold a picture of no pixels; the other decoders refuse a side of 0 themselves.
  uint8_t* Allocate(int64_t width, int64_t height);

  // Records a fact of the file for foot info (bit depth, colour type, compression).
  void AddFact(std::string name, std::string value, ImageFact::Kind kind);
  void AddNumber(std::string name, int64_t value);
  void AddText(std::string name, std::string value);
  void AddTruth(std::string name, bool value);

  // What the decoders find beside the pixels, for DecodeImage to apply or report: the
  // embedded ICC profile as stored, the EXIF data (TIFF, with or without the
  // "Exif\0\0" of a JPEG's APP1), whether the file has alpha, and its frames.
  void SetIccProfile(std::vector<uint8_t> profile) { result_.icc_profile = std::move(profile); }
  void SetExif(std::vector<uint8_t> exif) { exif_ = std::move(exif); }
  const std::vector<uint8_t>& Exif() const { return exif_; }
  void SetHasAlpha(bool has_alpha) { result_.has_alpha = has_alpha; }
  void SetFrames(int32_t frames) { result_.frames = frames; }
  // RGB unless the decoder says otherwise (a greyscale PNG, a CMYK JPEG).
  void SetStoredColours(StoredColours colours) { stored_colours_ = colours; }
  StoredColours ColoursStored() const { return stored_colours_; }
  // Something the decoder read past (DecodedImage::warnings): a whole sentence that names
  // the file.
  void AddWarning(std::string warning) { result_.warnings.push_back(std::move(warning)); }

  // The size and facts once the block was allocated.
  const DecodedImage& Result() const { return result_; }
  bool Allocated() const { return allocated_; }
  // The block Allocate gave; null before.
  uint8_t* Bits() const { return bits_; }

 private:
  std::string file_name_;
  uint64_t max_pixels_;
  const PixelBlockFor& allocate_;
  DecodedImage result_;
  bool allocated_ = false;
  uint8_t* bits_ = nullptr;
  StoredColours stored_colours_ = StoredColours::Rgb;
  std::vector<uint8_t> exif_;
};

// One decoder a format: reads the whole file in Data[0, Size) into the context's block.
// Each refuses what it cannot read through Context.Refuse and lets std::bad_alloc pass.
void DecodeFoot(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeBmp(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodePng(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeJpeg(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeWebP(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeTga(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeGif(DecodeContext& context, const uint8_t* data, std::size_t size);

// The format of a file by its first bytes (and, for ".f", its length); none when the
// bytes are no format this library reads.
std::optional<ImageFormat> FormatOfContent(const uint8_t* data, std::size_t size);

// True when Data[0, Size) begins with a TGA header that holds together: a known image
// type, a colour map that fits its type, a depth the type allows, a size of at least one
// pixel, and, where the file ends with the TGA 2.0 footer, that footer.
bool LooksLikeTga(const uint8_t* data, std::size_t size);

}  // namespace foot::formats
