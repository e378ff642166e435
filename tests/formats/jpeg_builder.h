// JPEG files made by libjpeg for the formats suites: any colour space, progressive or
// arithmetic-coded, with a scan script or APP segments of the test's own.
#pragma once

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <cstdint>
#include <vector>

namespace foot::test {

// How the file is made.
struct EncodeOptions {
  J_COLOR_SPACE input = JCS_RGB;     // what the samples are: RGB, greyscale or CMYK
  J_COLOR_SPACE stored = JCS_YCbCr;  // what the file holds
  bool progressive = false;
  bool arithmetic = false;
  bool full_chroma = true;  // every component at full resolution
  int quality = 100;
  std::vector<jpeg_scan_info> scans;  // a scan script of its own, when not empty
  std::vector<uint8_t> icc_profile;   // written in APP2 segments by libjpeg, when not empty
  // Segments written as given after the header: marker (JPEG_APP0 + n) and bytes.
  std::vector<std::pair<int, std::vector<uint8_t>>> markers;
};

// A JPEG file of the samples (Width x Height, the input's components a pixel). libjpeg's
// default error routine ends the program: the settings a test gives must be valid.
std::vector<uint8_t> Encode(const std::vector<uint8_t>& samples, int width, int height,
                            const EncodeOptions& options);

}  // namespace foot::test
