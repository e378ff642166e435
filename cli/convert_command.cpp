#include "convert_command.h"

#include <exception>

#include "cli_error.h"
#include "image_io.h"
#include "pixel_edits.h"

namespace foot::cli {

int RunConvert(const ConvertOptions& options, std::ostream& err) {
  try {
    const FootPtr image = LoadImage(options.input, options.read);
    if (options.bleed) {
      MakePrivate(*image);
      BleedColours(image->Data->Bits, image->Data->Width, image->Data->Height);
    }
    MakeFolderOf(options.output);
    WriteImage(*image, options.output, options.write);
    return 0;
  } catch (...) {
    err << "foot: " << DescribeFailure(std::current_exception()) << "\n";
    return 1;
  }
}

}  // namespace foot::cli
