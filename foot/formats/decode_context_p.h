// What every decoder is handed: the file's name and bytes, the pixel limit, the block to
// decode into and the one way to refuse the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foot/formats.h"
#include "foot/platform/win32/memory_block.h"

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
  // hold a picture of no pixels; the other decoders refuse a side of 0 themselves. A
  // decoder hands its EXIF (SetExif) before: when its orientation is to be applied, the
  // block is one of the context's own, and Deliver turns it into the caller's.
  uint8_t* Allocate(int64_t width, int64_t height);

  // Whether Allocate and Deliver apply the EXIF orientation (ReadOptions::auto_orient);
  // off unless set.
  void SetAutoOrient(bool auto_orient) { auto_orient_ = auto_orient; }

  // After the decoding: where the orientation is applied, the caller's block of the
  // picture's oriented size, holding the decoded picture as its orientation shows it.
  // Nothing to do otherwise (the caller's block was the decoder's).
  void Deliver();

  // For a picture whose pixels are not read (ReadOptions::facts_only): its size, checked
  // as Allocate checks it, with no block asked for.
  void SetSizeOnly(int64_t width, int64_t height);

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
  bool auto_orient_ = false;
  platform::MemBlock stored_;  // the picture as stored, when it is to be oriented
};

// One decoder a format (".f" files have DecodeFootFile, which reads them from the file):
// reads the whole file in Data[0, Size) into the context's block.
// Each refuses what it cannot read through Context.Refuse and lets std::bad_alloc pass.
void DecodeBmp(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodePng(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeJpeg(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeWebP(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeTga(DecodeContext& context, const uint8_t* data, std::size_t size);
void DecodeGif(DecodeContext& context, const uint8_t* data, std::size_t size);

}  // namespace foot::formats
