#include "foot/formats/decode_context_p.h"

namespace foot::formats {

void DecodeTga(DecodeContext& context, const uint8_t* /*data*/, std::size_t /*size*/) {
  context.Refuse("not read yet");
}

bool LooksLikeTga(const uint8_t* /*data*/, std::size_t /*size*/) {
  return false;
}

}  // namespace foot::formats
