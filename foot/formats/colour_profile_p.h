// Embedded ICC colour profiles, through Little CMS 2: a picture's colours converted from
// its profile to sRGB, as Pillow's ImageCms.profileToProfile converts them (relative
// colorimetric intent, 8 bits a channel, alpha kept), unless the caller keeps them as
// stored.
//
// A profile that is sRGB (one whose conversion to sRGB changes no colour by more than 1 of
// 255 over a grid of the cube) leaves the pixels untouched, bit for bit, whatever its
// description says. A profile that cannot be used (corrupt, not RGB, or on a grey or
// CMYK picture) leaves them as stored too, with a warning that names the file.
//
// What a profile asks of a picture is worked out once and kept in a small cache shared by
// every thread (a few profiles, the oldest dropped first), so that a batch of pictures
// from one camera or one export builds its transform once.
#pragma once

#include <cstdint>
#include <string>

#include "foot/formats.h"
#include "foot/formats/decode_context_p.h"

namespace foot::formats {

// Fills decoded.profile with the description of the profile in decoded.icc_profile (when
// there is one) and, unless keep, converts the decoded.width x decoded.height pixels at
// Bits (blue, green, red, alpha; alpha untouched) from that profile to sRGB, on several
// threads for a large picture. Stored is what the file stores its colours as: a profile
// that does not fit them is not used. A profile that cannot be used adds a warning to
// decoded.warnings and changes no pixel. Lets std::bad_alloc pass.
void ApplyColourProfile(DecodedImage& decoded, uint8_t* bits, StoredColours stored, bool keep,
                        const std::string& file_name);

// "\"a.jpg\": its colour profile cannot be used (<reason>); colours taken as stored".
std::string UnusableProfileWarning(const std::string& file_name, const std::string& reason);

}  // namespace foot::formats
