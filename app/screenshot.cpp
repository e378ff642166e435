// Takes a picture of the window after one "Output" on the given files:
//   footprep_screenshot WORKDIR FACE MASK CHANNEL OUT.png
// The working directory is entered before the window is made, as when the tool is
// started there; the open dialog is answered with FACE, then MASK.
#include <QApplication>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>

#include "foot/image/library_init.h"
#include "unit1.h"

namespace {

class ScriptedChooser : public footprep::FileChooser {
 public:
  explicit ScriptedChooser(std::deque<std::string> answers) : answers_(std::move(answers)) {}
  std::optional<std::string> ChooseFile(QWidget* /*parent*/) override {
    if (answers_.empty()) return std::nullopt;
    std::string answer = answers_.front();
    answers_.pop_front();
    return answer;
  }

 private:
  std::deque<std::string> answers_;
};

class PrintedErrors : public footprep::ErrorDisplay {
 public:
  void ShowError(QWidget* /*parent*/, const std::string& message) override {
    std::fprintf(stderr, "error shown: %s\n", message.c_str());
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s WORKDIR FACE MASK CHANNEL(0-3) OUT.png\n", argv[0]);
    return 2;
  }
  const std::string out = std::filesystem::absolute(argv[5]).string();
  const std::string face = std::filesystem::absolute(argv[2]).string();
  const std::string mask = std::filesystem::absolute(argv[3]).string();
  std::filesystem::current_path(argv[1]);
  foot::LibraryOptions options;
  options.log_path = "/dev/null";
  foot::InitLibrary(std::move(options));
  bool saved = false;
  {
    QApplication application(argc, argv);
    footprep::TForm1 form(std::make_unique<ScriptedChooser>(std::deque<std::string>{face, mask}),
                          std::make_unique<PrintedErrors>());
    form.show();
    form.Button2->click();
    form.Button3->click();
    QRadioButton* channels[] = {form.RadioButton3, form.RadioButton2, form.RadioButton1,
                                form.RadioButton4};
    channels[std::atoi(argv[4]) & 3]->click();
    form.Button1->click();
    QApplication::processEvents();
    saved = form.grab().save(QString::fromStdString(out));
  }
  foot::DoneLibrary();
  if (!saved) {
    std::fprintf(stderr, "cannot write %s\n", out.c_str());
    return 1;
  }
  std::printf("%s\n", out.c_str());
  return 0;
}
