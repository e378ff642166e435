// footprep: starts the library, runs the window, stops the library.
//   footprep [--user-folder]
// The window works in the current folder. With --user-folder (the desktop entry's way) it
// works in the user's own footprep folder instead, made ready on first start.
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <memory>

#include "foot/image/library_init.h"
#include "foot/support/replace_file_stream.h"
#include "unit1.h"
#include "user_folder.h"

int main(int argc, char** argv) {
  // A stop by signal removes the temporary of a save under way.
  foot::InstallStopHandlers();
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--user-folder") != 0) continue;
    const std::string problem = footprep::EnterUserFolder(footprep::InstalledBackground());
    if (!problem.empty()) std::fprintf(stderr, "footprep: %s\n", problem.c_str());
    break;
  }
  foot::InitLibrary();
  int exit_code = 0;
  {
    QApplication application(argc, argv);
    auto form1 = std::make_unique<footprep::TForm1>();
    form1->show();
    exit_code = QApplication::exec();
  }  // the window, and its preview image, go before the library stops
  foot::DoneLibrary();
  return exit_code;
}
