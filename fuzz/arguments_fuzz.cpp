// foot's command line: each input is split at zero bytes into words. A command line is
// either parsed into a command that holds together, or refused as a usage error.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "arguments.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace foot::cli;
  std::vector<std::string> args(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0) {
      args.emplace_back();
    } else {
      args.back() += static_cast<char>(data[i]);
    }
  }
  if (size == 0) args.clear();
  Command command;
  try {
    command = ParseArguments(args);
  } catch (const UsageError&) {
    return 0;
  }
  switch (command.kind) {
    case CommandKind::Compose:
      if (command.compose.faces.empty() || command.compose.read.max_pixels < 1 ||
          std::string(ChannelName(command.compose.channel)) == "unknown" ||
          command.compose.output.empty() ||
          (!command.compose.Batch() && !foot::WriteFormatOf(command.compose.output))) {
        std::abort();
      }
      if (!command.compose.Batch() && command.compose.faces.size() != 1) std::abort();
      break;
    case CommandKind::Info:
      if (command.info.files.empty() || command.info.max_pixels < 1) std::abort();
      break;
    case CommandKind::Convert:
      // An empty input is an operand like any other, refused when it is read; the output
      // must name a format.
      if (command.convert.output.empty() || command.convert.read.max_pixels < 1 ||
          !foot::WriteFormatOf(command.convert.output)) {
        std::abort();
      }
      break;
    case CommandKind::Help:
      if (HelpText(command.topic).empty()) std::abort();
      break;
    case CommandKind::Version:
      break;
  }
  return 0;
}
