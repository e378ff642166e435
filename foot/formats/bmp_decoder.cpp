#include "foot/formats/decode_context_p.h"

namespace foot::formats {

void DecodeBmp(DecodeContext& context, const uint8_t* /*data*/, std::size_t /*size*/) {
  context.Refuse("not read yet");
}

}  // namespace foot::formats
