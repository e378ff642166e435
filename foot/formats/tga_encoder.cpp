#include "foot/formats/encoders_p.h"
#include "foot/formats/format_errors_p.h"

namespace foot::formats {

void EncodeTga(TAReplaceFileStream& /*stream*/, const PixelsOut& /*pixels*/,
              const WriteOptions& /*options*/, const std::string& file_name) {
  RefuseWrite(file_name, "not written yet");
}

}  // namespace foot::formats
