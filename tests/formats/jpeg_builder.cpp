/*
 * Encodes samples into a JPEG file in memory with libjpeg's compressor, following EncodeOptions.
 * Settings are applied in the order libjpeg needs: the input colour space before defaults, the
 * stored colour space, then quality, sampling and scan settings, which the colour space call would
 * otherwise reset. ICC and other segments go after the compressor starts and before any row, and
 * the memory buffer libjpeg filled is copied into the returned vector and then freed.
 */
#include "jpeg_builder.h"

#include <cstdlib>
#include <utility>

namespace foot::test {

std::vector<uint8_t> Encode(const std::vector<uint8_t>& samples, int width, int height,
                            const EncodeOptions& options) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.in_color_space = options.input;
  // Any input other than greyscale or CMYK is taken as three components a pixel.
  info.input_components = options.input == JCS_GRAYSCALE ? 1 : options.input == JCS_CMYK ? 4 : 3;
  // Defaults read in_color_space, so it must be set first.
  jpeg_set_defaults(&info);
  jpeg_set_colorspace(&info, options.stored);
  jpeg_set_quality(&info, options.quality, TRUE);
  // Set after jpeg_set_colorspace, which sets sampling factors anew.
  if (options.full_chroma) {
    for (int i = 0; i < info.num_components; ++i)
      info.comp_info[i].h_samp_factor = info.comp_info[i].v_samp_factor = 1;
  }
  if (options.progressive) jpeg_simple_progression(&info);
  if (!options.scans.empty()) {
    // The script is borrowed from options, which must outlive jpeg_finish_compress.
    info.scan_info = options.scans.data();
    info.num_scans = static_cast<int>(options.scans.size());
  }
  info.arith_code = options.arithmetic;
  jpeg_start_compress(&info, TRUE);
  // Segments may only be written between jpeg_start_compress and the first scanline.
  if (!options.icc_profile.empty()) {
    jpeg_write_icc_profile(&info, options.icc_profile.data(),
                           static_cast<unsigned>(options.icc_profile.size()));
  }
  for (const auto& [marker, bytes] : options.markers) {
    jpeg_write_marker(&info, marker, bytes.data(), static_cast<unsigned>(bytes.size()));
  }
  // Samples must hold width * height * components bytes, row after row.
  const std::size_t line = static_cast<std::size_t>(width) * info.input_components;
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<uint8_t*>(samples.data()) + info.next_scanline * line;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> file(buffer, buffer + size);
  std::free(buffer);
  return file;
}

}  // namespace foot::test
