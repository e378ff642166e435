// JPEG files through Debian's libjpeg-turbo: baseline, progressive and arithmetic-coded;
// greyscale, YCbCr, RGB, CMYK and YCCK. Decoded as Pillow decodes them (libjpeg's defaults:
// the accurate integer DCT, fancy upsampling), opaque. The EXIF of the first APP1 segment
// that holds one is handed to the context, which applies its orientation. An ICC profile
// (APP2 "ICC_PROFILE" segments, joined in their order) is handed on; segments that do not
// hold together are read past with a warning.
//
// libjpeg is C: it reports an error through a routine that must not return, which jumps
// back to DecodeJpeg (no C++ exception ever crosses libjpeg's frames). DecodeJpeg then
// destroys the decompressor and refuses the file with libjpeg's own message.
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>
// After jpeglib.h: the message codes it numbers depend on libjpeg's configuration (the
// arithmetic coding of jconfig.h), which jpeglib.h includes.
#include <jerror.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "foot/formats/colour_profile_p.h"
#include "foot/formats/decode_context_p.h"
#include "foot/formats/jpeg_arithmetic_p.h"

namespace foot::formats {

namespace {

// Encoders write ten scans or so to a progressive file; every scan passes over the whole
// picture, so a file of hundreds is made to keep the decoder busy.
constexpr int MaxScans = 500;

// A slack for libjpeg's tables and strip buffers beside the coefficients.
constexpr uint64_t MemorySlack = 64u << 20;

struct ErrorManager {
  jpeg_error_mgr manager;  // first, so that libjpeg's pointer to it is one to the whole
  std::jmp_buf jump;
  char reason[JMSG_LENGTH_MAX];
  bool out_of_memory;
  bool bogus_icc;  // the ICC profile's segments do not hold together
};

// Puts the reason for the refusal in the error manager and jumps back to DecodeJpeg.
[[noreturn]] void JumpBack(j_common_ptr info, const char* reason) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  std::snprintf(errors->reason, sizeof errors->reason, "%s", reason);
  std::longjmp(errors->jump, 1);
}

[[noreturn]] void ErrorExit(j_common_ptr info) {
  auto* errors = reinterpret_cast<ErrorManager*>(info->err);
  const int code = errors->manager.msg_code;
  if (code == JERR_OUT_OF_MEMORY) errors->out_of_memory = true;
  if (code == JERR_INPUT_EOF) JumpBack(info, "premature end of data");
  char message[JMSG_LENGTH_MAX];
  errors->manager.format_message(info, message);
  // libjpeg's messages start with a capital; the reasons of this library do not.
  if (message[0] >= 'A' && message[0] <= 'Z' && !(message[1] >= 'A' && message[1] <= 'Z')) {
    message[0] = static_cast<char>(message[0] - 'A' + 'a');
  }
  JumpBack(info, message);
}

// Warnings (level -1) are libjpeg going on past damage: the data ran out (it pads the rest
// of the picture with grey), a bad code, lost restart markers, bytes where a marker should
// be, an impossible progression. Each refuses the file, so that no picture with invented
// pixels is read. Two are harmless and ignored: an unknown JFIF revision and an unknown
// Adobe transform code, for which libjpeg takes the colour space from the component count.
// A bad ICC marker only loses the profile (a warning then). Trace messages (levels above 0)
// are not errors.
void EmitMessage(j_common_ptr info, int level) {
  if (level >= 0) return;
  const int code = info->err->msg_code;
  if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
  if (code == JWRN_BOGUS_ICC) {
    reinterpret_cast<ErrorManager*>(info->err)->bogus_icc = true;
    return;
  }
  if (code == JWRN_JPEG_EOF) JumpBack(info, "premature end of data");
  ErrorExit(info);
}

void OutputMessage(j_common_ptr /*info*/) {}

// Called for each row of blocks while the scans are read.
void Progress(j_common_ptr info) {
  if (info->is_decompressor &&
      reinterpret_cast<j_decompress_ptr>(info)->input_scan_number > MaxScans) {
    char reason[40];
    std::snprintf(reason, sizeof reason, "more than %d scans", MaxScans);
    JumpBack(info, reason);
  }
}

struct Decompressor {
  jpeg_decompress_struct info;
  ErrorManager errors;
  jpeg_progress_mgr progress;

  Decompressor() {
    std::memset(&info, 0, sizeof info);
    std::memset(&errors, 0, sizeof errors);
    std::memset(&progress, 0, sizeof progress);
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = ErrorExit;
    errors.manager.emit_message = EmitMessage;
    errors.manager.output_message = OutputMessage;
    progress.progress_monitor = Progress;
  }
  // Frees everything libjpeg holds, at any stage, created or not (info.mem is then null).
  ~Decompressor() { jpeg_destroy_decompress(&info); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
};

const char* ColourSpaceName(J_COLOR_SPACE space) {
  switch (space) {
    case JCS_GRAYSCALE:
      return "greyscale";
    case JCS_YCbCr:
      return "YCbCr";
    case JCS_RGB:
      return "RGB";
    case JCS_CMYK:
      return "CMYK";
    case JCS_YCCK:
      return "YCCK";
    default:
      return "unknown";
  }
}

// One colour channel from CMYK as Pillow 9.4 converts it: the file holds Adobe's inverted
// values (255 is no ink), and the colour is the channel's light times the black's,
// (255 - ink) * (255 - black ink) / 255 computed as Pillow rounds it.
uint8_t FromCmyk(unsigned stored, unsigned stored_black) {
  const unsigned product = (255 - stored) * stored_black + 128;
  return static_cast<uint8_t>(stored_black - (((product >> 8) + product) >> 8));
}

// CMYK pixels to blue, green, red, alpha, in place.
void ConvertCmykRow(uint8_t* row, std::size_t width) {
  for (std::size_t x = 0; x < width; ++x, row += 4) {
    const unsigned c = row[0], m = row[1], y = row[2], k = row[3];
    row[0] = FromCmyk(y, k);
    row[1] = FromCmyk(m, k);
    row[2] = FromCmyk(c, k);
    row[3] = 255;
  }
}

// The first APP1 segment that begins with "Exif\0\0", header and all, for its orientation.
void HandOverExif(DecodeContext& context, const jpeg_decompress_struct& info) {
  static const JOCTET Header[] = {'E', 'x', 'i', 'f', 0, 0};
  for (jpeg_saved_marker_ptr m = info.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= sizeof Header &&
        std::memcmp(m->data, Header, sizeof Header) == 0) {
      // The vector is made and moved into the context within this statement: nothing
      // with a destructor lives on across a libjpeg call.
      context.SetExif(std::vector<uint8_t>(m->data, m->data + m->data_length));
      return;
    }
  }
}

// Hands the profile jpeg_read_icc_profile gave (malloc'd, freed here) to the context, or
// warns of segments that do not hold together. Called between libjpeg's calls: what it
// makes is gone before the next.
void KeepIccProfile(DecodeContext& context, JOCTET* data, unsigned size, bool bogus) {
  const std::unique_ptr<JOCTET, decltype(&std::free)> owner(data, &std::free);
  if (data != nullptr && size != 0) {
    context.SetIccProfile(std::vector<uint8_t>(data, data + size));
  } else if (bogus) {
    context.AddWarning(
        UnusableProfileWarning(context.FileName(), "its APP2 segments do not hold together"));
  }
}

// Everything libjpeg does, where any of its calls may jump back to DecodeJpeg: nothing
// here holds an object with a destructor across such a call.
void Decode(DecodeContext& context, Decompressor& d, const uint8_t* data, std::size_t size) {
  jpeg_decompress_struct& info = d.info;
  jpeg_create_decompress(&info);
  info.progress = &d.progress;
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  // The ICC profile's segments are kept whole (each at most 64 KiB) for reading below.
  jpeg_save_markers(&info, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  JOCTET* icc = nullptr;
  unsigned icc_size = 0;
  jpeg_read_icc_profile(&info, &icc, &icc_size);
  KeepIccProfile(context, icc, icc_size, d.errors.bogus_icc);
  HandOverExif(context, info);
  const uint64_t width = info.image_width, height = info.image_height;
  context.CheckSize(static_cast<int64_t>(width), static_cast<int64_t>(height));
  if (ArithmeticDataTooShort(info)) context.Refuse("premature end of data");

  const J_COLOR_SPACE space = info.jpeg_color_space;
  context.AddText("colour_space", ColourSpaceName(space));
  context.AddTruth("progressive", info.progressive_mode != 0);
  context.AddNumber("components", info.num_components);

  bool cmyk = false;
  switch (space) {
    case JCS_GRAYSCALE:
      context.SetStoredColours(StoredColours::Grey);
      [[fallthrough]];
    case JCS_YCbCr:
    case JCS_RGB:
      info.out_color_space = JCS_EXT_BGRA;
      break;
    // CMYK is converted as Pillow converts it rather than refused: print work and
    // Photoshop make such files, Pillow reads them and the conversion is simple. libjpeg
    // turns YCCK into CMYK itself.
    case JCS_CMYK:
    case JCS_YCCK:
      context.SetStoredColours(StoredColours::Cmyk);
      info.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      context.Refuse(std::to_string(info.num_components) + " colour components");
  }

  // A file of several scans is held whole as coefficients: 2 bytes a sample, at most 4
  // components at full resolution, in blocks padded to the largest MCU (32 pixels). libjpeg
  // refuses to take more than that for a picture of this size.
  const uint64_t limit = 8 * (width + 32) * (height + 32) + MemorySlack;
  info.mem->max_memory_to_use =
      static_cast<long>(std::min<uint64_t>(limit, std::numeric_limits<long>::max()));

  // Reads every scan of a progressive file before it returns.
  jpeg_start_decompress(&info);
  if (info.output_width != width || info.output_height != height || info.output_components != 4) {
    context.Refuse("unexpected output size");
  }

  // A sequential Huffman-coded picture in one scan takes at least 2 bits a block (a DC code
  // and an end of block, each at least 1 bit long): a file too short for that is cut short,
  // and is refused before the block is asked for. Arithmetic coding has no such floor (see
  // jpeg_arithmetic_p.h); the other files were read whole by jpeg_start_decompress.
  if (!info.progressive_mode && !info.arith_code && info.comps_in_scan == info.num_components) {
    const uint64_t blocks = uint64_t{info.MCUs_per_row} * info.MCU_rows_in_scan *
                            static_cast<unsigned>(info.blocks_in_MCU);
    if (uint64_t{info.src->bytes_in_buffer} * 4 < blocks) context.Refuse("premature end of data");
  }

  uint8_t* bits = context.Allocate(static_cast<int64_t>(width), static_cast<int64_t>(height));
  const std::size_t line = static_cast<std::size_t>(width) * 4;
  ArithmeticTail tail(info);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = bits + info.output_scanline * line;
    if (jpeg_read_scanlines(&info, &row, 1) != 1) context.Refuse("premature end of data");
    if (cmyk) ConvertCmykRow(row, static_cast<std::size_t>(width));
    if (tail.RowInvented(info, row, row == bits ? nullptr : row - line, line)) {
      context.Refuse("premature end of data");
    }
  }
  // Reads on to the end of the image: a file cut short of it is refused, as Pillow does.
  jpeg_finish_decompress(&info);
}

}  // namespace

void DecodeJpeg(DecodeContext& context, const uint8_t* data, std::size_t size) {
  Decompressor d;
  if (setjmp(d.errors.jump) != 0) {
    if (d.errors.out_of_memory) throw std::bad_alloc();
    context.Refuse(d.errors.reason);
  }
  Decode(context, d, data, size);
}

}  // namespace foot::formats
