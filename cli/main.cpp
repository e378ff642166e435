// foot: the command-line twin of footprep. Parses the command line, starts the library,
// runs the command, stops the library.
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

#include "arguments.h"
#include "cli_error.h"
#include "compose_command.h"
#include "convert_command.h"
#include "foot/image/library_init.h"
#include "foot/support/replace_file_stream.h"
#include "image_io.h"
#include "info_command.h"

namespace {

int Run(const foot::cli::Command& command) {
  using foot::cli::CommandKind;
  switch (command.kind) {
    case CommandKind::Compose:
      return foot::cli::RunCompose(command.compose, std::cout, std::cerr,
                                   ::isatty(STDERR_FILENO) == 1);
    case CommandKind::Info:
      return foot::cli::RunInfo(command.info, std::cout, std::cerr);
    case CommandKind::Convert:
      return foot::cli::RunConvert(command.convert, std::cerr);
    case CommandKind::Help:
    case CommandKind::Version:
      break;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // A stop by signal removes the temporaries of the outputs being written.
  foot::InstallStopHandlers();
  const std::vector<std::string> args(argv + 1, argv + argc);
  foot::cli::Command command;
  try {
    command = foot::cli::ParseArguments(args);
  } catch (const foot::cli::UsageError& e) {
    std::cerr << "foot: " << e.what() << "\nTry 'foot" << (e.Topic.empty() ? "" : " " + e.Topic)
              << " --help'.\n";
    return 2;
  }
  if (command.kind == foot::cli::CommandKind::Help) {
    std::cout << foot::cli::HelpText(command.topic);
    return 0;
  }
  if (command.kind == foot::cli::CommandKind::Version) {
    std::cout << "foot " << FOOT_VERSION << "\n";
    return 0;
  }
  // foot shows every failure on standard error itself, so the library's log is kept only
  // when asked for (FOOT_LOG=1): a build tool keeps no diary unasked. Without a log file the
  // entries are discarded, or each failure would show twice.
  foot::LibraryOptions options;
  const char* log = std::getenv("FOOT_LOG");
  options.open_log = log != nullptr && std::string(log) == "1";
  options.log_fallback = foot::platform::LogFile::Fallback::Discard;
  foot::InitLibrary(std::move(options));
  foot::cli::ConfigureStore();
  int status = 2;
  try {
    status = Run(command);
  } catch (const foot::cli::UsageError& e) {
    std::cerr << "foot: " << e.what() << "\nTry 'foot " << e.Topic << " --help'.\n";
  } catch (...) {
    // A failure before the work began (a folder of faces that cannot be read).
    std::cerr << "foot: " << foot::cli::DescribeFailure(std::current_exception()) << "\n";
    status = 1;
  }
  foot::DoneLibrary();
  return status;
}
