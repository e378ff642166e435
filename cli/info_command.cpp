#include "info_command.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <utility>

#include "cli_error.h"
#include "foot/image/codec/bmp_header.h"
#include "foot/image/codec/foot_header.h"
#include "foot/image/foot_object.h"
#include "foot/support/file_stream.h"
#include "image_io.h"
#include "png_codec.h"

namespace foot::cli {

namespace {

std::string Size(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

std::string DescribeBmp(const std::string& file_name) {
  std::lock_guard lock(LibraryMutex());
  TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
  const BmpHeaders headers = ReadBmpHeaders(stream);
  return "BMP " + Size(headers.biWidth, headers.AbsHeight()) + ", " +
         std::to_string(headers.biBitCount) + "-bit, " +
         (headers.TopDown() ? "top-down" : "bottom-up");
}

std::string DescribeFootFile(const std::string& file_name) {
  FootHeader header;
  {
    std::lock_guard lock(LibraryMutex());
    TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
    header = ReadFootHeader(stream);
  }
  const std::pair<const char*, std::string> fields[] = {
      {"width", std::to_string(header.Width)},
      {"height", std::to_string(header.Height)},
      {"pixel count", std::to_string(header.PixelCount)},
      {"byte size", std::to_string(header.ByteSize)},
      {"line size", std::to_string(header.LineSize)},
      {"slot", std::to_string(header.Slot)},
  };
  std::string text = "foot " + Size(header.Width, header.Height) + "; header:";
  const char* separator = " ";
  for (const auto& [name, value] : fields) {
    text += std::string(separator) + name + " " + value;
    separator = ", ";
  }
  return text;
}

std::string DescribePng(const std::string& file_name, uint64_t max_pixels) {
  const PngHeader header = ReadPngHeader(file_name, max_pixels);
  return "PNG " + Size(header.Width, header.Height) + ", " + std::to_string(header.BitDepth) +
         "-bit " + PngColourTypeName(header.ColourType) + (header.Interlaced ? ", interlaced" : "");
}

}  // namespace

std::string DescribeImageFile(const std::string& file_name, uint64_t max_pixels) {
  RequireInput(file_name);
  // A PNG's pixels are not decoded: a small file may claim gigabytes of them.
  if (FormatOf(file_name) == ImageFormat::Png) return DescribePng(file_name, max_pixels);
  const std::string text = FormatOf(file_name) == ImageFormat::Bmp ? DescribeBmp(file_name)
                                                                   : DescribeFootFile(file_name);
  // The headers may pass where the whole file does not: the verdict is the loader's.
  LoadImage(file_name, max_pixels);
  return text;
}

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& file : options.files) {
    try {
      const std::string text = DescribeImageFile(file, options.max_pixels);
      out << file << ": " << text << "\n";
    } catch (...) {
      // Every failure's message names the file.
      out << std::flush;
      err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace foot::cli
