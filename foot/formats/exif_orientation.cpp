#include "foot/formats/exif_orientation_p.h"

#include <libexif/exif-data.h>
#include <libexif/exif-log.h>
#include <libexif/exif-utils.h>

#include <cstdarg>
#include <cstring>
#include <memory>

namespace foot::formats {

namespace {

// The header of an APP1 segment's EXIF; libexif looks for it before the TIFF data.
constexpr unsigned char ExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};

struct ExifDataDeleter {
  void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct ExifLogDeleter {
  void operator()(ExifLog* log) const { exif_log_unref(log); }
};

// libexif tells its log of every damaged entry it skips; a broken block only means "as
// stored" here, so the log says nothing.
void Quiet(ExifLog* /*log*/, ExifLogCode /*code*/, const char* /*domain*/, const char* /*format*/,
           va_list /*args*/, void* /*data*/) {}

}  // namespace

int32_t ExifOrientation(const std::vector<uint8_t>& exif) {
  if (exif.empty()) return 1;
  std::vector<uint8_t> block;
  const std::vector<uint8_t>* data = &exif;
  if (exif.size() < sizeof ExifHeader || std::memcmp(exif.data(), ExifHeader, sizeof ExifHeader)) {
    block.reserve(sizeof ExifHeader + exif.size());
    block.assign(ExifHeader, ExifHeader + sizeof ExifHeader);
    block.insert(block.end(), exif.begin(), exif.end());
    data = &block;
  }
  if (data->size() > UINT32_MAX) return 1;
  const std::unique_ptr<ExifLog, ExifLogDeleter> log(exif_log_new());
  const std::unique_ptr<ExifData, ExifDataDeleter> parsed(exif_data_new());
  if (!log || !parsed) return 1;
  exif_log_set_func(log.get(), Quiet, nullptr);
  exif_data_log(parsed.get(), log.get());
  // The entries as the file holds them: libexif neither drops tags it does not know for an
  // IFD nor adds the ones the standard asks for.
  exif_data_unset_option(parsed.get(), EXIF_DATA_OPTION_IGNORE_UNKNOWN_TAGS);
  exif_data_unset_option(parsed.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
  exif_data_load_data(parsed.get(), data->data(), static_cast<unsigned int>(data->size()));
  ExifEntry* entry = exif_content_get_entry(parsed->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
  if (entry == nullptr || entry->components != 1 || entry->data == nullptr) return 1;
  const ExifByteOrder order = exif_data_get_byte_order(parsed.get());
  uint32_t value = 0;
  if (entry->format == EXIF_FORMAT_SHORT && entry->size >= 2) {
    value = exif_get_short(entry->data, order);
  } else if (entry->format == EXIF_FORMAT_LONG && entry->size >= 4) {
    value = exif_get_long(entry->data, order);
  } else {
    return 1;
  }
  return value >= 1 && value <= 8 ? static_cast<int32_t>(value) : 1;
}

}  // namespace foot::formats
