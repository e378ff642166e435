// The main window: a face and a mask bitmap, the mask channel that becomes the alpha,
// and the "Output" command that writes Output/foot.f and shows the preview.
#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foot/tool/output_job.h"
#include "window_seams.h"

class QDragEnterEvent;
class QDropEvent;
class QFrame;
class QMimeData;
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

  // Takes a file as the face or the mask, as a choice in the dialog does, and shows it
  // on the button (tool tip, status tip, accessible description).
  void ChooseFace(const std::string& file_name);
  void ChooseMask(const std::string& file_name);

  // The window's state. Preview stays null when the library failed to start.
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

 protected:
  // A bitmap dropped on "Face" or "Mask" is chosen for it; two dropped anywhere on the
  // window (a button included) are the face and the mask, in name order.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // What a drop of Mime on Target (Button2, Button3 or the window) would choose; empty
  // when it would choose nothing.
  std::vector<std::string> DropChoice(const QMimeData* mime, const QObject* target) const;
  // Chooses what DropChoice gives; true when something was chosen.
  bool Drop(const QMimeData* mime, const QObject* target);
  // Runs a handler; an error that reaches it is shown with its message and the window
  // goes on.
  void Guarded(const std::function<void()>& handler);

  std::unique_ptr<FileChooser> chooser_;
  std::unique_ptr<ErrorDisplay> errors_;
};

}  // namespace footprep
