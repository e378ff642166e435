/*
 * Runs the convert command: it loads the input by content, prints the decoder's warnings, bleeds
 * colours when asked, and writes the output by its extension. Every failure, of whatever type, is
 * caught, described on err and turned into exit status 1.
 */
#include "convert_command.h"

#include <exception>
#include <string>
#include <utility>

#include "cli_error.h"
#include "image_io.h"
#include "pixel_edits.h"

namespace foot::cli {

int RunConvert(const ConvertOptions& options, std::ostream& err) {
  try {
    DecodedImage decoded;
    const FootPtr image = LoadImage(options.input, options.read, &decoded);
    for (const std::string& warning : decoded.warnings)
      err << "foot: " << warning << "\n";
    if (options.bleed) {
      // The image first gets a record of its own, so BleedColours may change its pixels without
      // holding the library lock.
      MakePrivate(*image);
      BleedColours(image->Data->Bits, image->Data->Width, image->Data->Height);
    }
    MakeFolderOf(options.output);
    WriteOptions write = options.write;
    // Colours kept as stored keep the profile that tells what they are.
    if (options.read.keep_profile) write.icc_profile = std::move(decoded.icc_profile);
    WriteImage(*image, options.output, write);
    return 0;
  } catch (...) {
    err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
    return 1;
  }
}

}  // namespace foot::cli
