// The main window: a face and a mask bitmap, the mask channel that becomes the alpha,
// and the "Output" command that writes Output/foot.f and shows the preview.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "foot/tool/output_job.h"
#include "window_seams.h"

class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace footprep {

class PreviewView;

class TForm1 : public QWidget {
 public:
  // Builds the window and runs FormCreate. The seams default to the real dialog and
  // message box.
  explicit TForm1(std::unique_ptr<FileChooser> chooser = nullptr,
                  std::unique_ptr<ErrorDisplay> errors = nullptr);
  // Frees Preview; the library must still be running.
  ~TForm1() override;

  void FormCreate();
  void Button1Click();  // "Output"
  void Button2Click();  // "Face"
  void Button3Click();  // "Mask"
  void RadioButton1Click();
  void RadioButton2Click();
  void RadioButton3Click();
  void RadioButton4Click();

  // The window's state.
  foot::TFoot* Preview = nullptr;
  std::string FaceFile;
  std::string MaskFile;
  int32_t Channel = foot::tool::DefaultChannel;
  std::string WorkDir;

  // The controls.
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QGroupBox* GroupBox2;
  QRadioButton* RadioButton1;
  QRadioButton* RadioButton2;
  QRadioButton* RadioButton3;
  QRadioButton* RadioButton4;
  QFrame* Panel1;
  PreviewView* Image1;
  QLabel* StaticText1;

 private:
  // Runs a handler; an error that reaches it is shown with its message and the window
  // goes on.
  void Guarded(const std::function<void()>& handler);

  std::unique_ptr<FileChooser> chooser_;
  std::unique_ptr<ErrorDisplay> errors_;
};

}  // namespace footprep
