// footprep: starts the library, runs the window, stops the library.
#include <QApplication>
#include <memory>

#include "foot/image/library_init.h"
#include "unit1.h"

int main(int argc, char** argv) {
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
