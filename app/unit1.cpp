/*
 * Builds the fixed-layout picture-prep window and turns its clicks and drops into one output run.
 * The constructor places the controls, routes every button click through Guarded and ends with
 * FormCreate, which records the working folder and, when the pixel store exists, makes the preview
 * image. Face and mask paths come either from the chooser or from a dropped file; both ways end in
 * ChooseFace or ChooseMask, which store the path and show it on the button. Button1Click hands
 * FaceFile, MaskFile, Channel and WorkDir to RunOutputJob and then copies Preview into Image1's
 * surface. A thrown error reaches the ErrorDisplay instead of ending the program.
 */
#include "unit1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <algorithm>
#include <exception>

#include "foot/foot.h"
#include "foot/tool/output_job.h"
#include "preview_view.h"

namespace footprep {

namespace {

// Every size of the icon that app/CMakeLists.txt builds in; each file gives its own size.
QIcon WindowIcon() {
  // Sorted resource names are added without a size, so each PNG is registered at its own pixel
  // size; the test checks that the 16 and 256 sizes are present.
  QIcon icon;
  const QDir folder(QStringLiteral(":/footprep/icons"));
  for (const QString& name : folder.entryList({QStringLiteral("footprep-*.png")}))
    icon.addFile(folder.filePath(name));
  return icon;
}

// The path is shown as a tooltip, a status tip and an accessible description, so the "Face" and
// "Mask" captions never change. fromLocal8Bit matches the toLocal8Bit that DropChoice uses to make
// the names.
void ShowChoice(QPushButton* button, const std::string& file_name) {
  const QString path = QString::fromLocal8Bit(file_name);
  button->setToolTip(path);
  button->setStatusTip(path);
  button->setAccessibleDescription(path);
}

// Returns the control with its own type, so each member can be made, placed and stored in a single
// statement.
template <typename Control>
Control* Place(Control* control, int x, int y, int width, int height) {
  control->setGeometry(x, y, width, height);
  return control;
}

}  // namespace

// A null chooser or error display is replaced by the real dialog or message box. Tests pass their
// own, and one test passes a null chooser to get the real dialog.
TForm1::TForm1(std::unique_ptr<FileChooser> chooser, std::unique_ptr<ErrorDisplay> errors)
    : chooser_(chooser ? std::move(chooser) : std::make_unique<DialogFileChooser>()),
      errors_(errors ? std::move(errors) : std::make_unique<MessageBoxErrorDisplay>()) {
  setObjectName("Form1");
  setWindowTitle("Form1");
  setWindowIcon(WindowIcon());
  QFont font("MS Sans Serif");
  font.setPointSize(8);
  setFont(font);

  Button1 = Place(new QPushButton("Output", this), 288, 16, 75, 57);
  Button2 = Place(new QPushButton("Face", this), 368, 16, 57, 25);
  Button3 = Place(new QPushButton("Mask", this), 368, 48, 57, 25);
  GroupBox2 = Place(new QGroupBox("Options", this), 288, 88, 137, 177);
  RadioButton1 = Place(new QRadioButton("Red", GroupBox2), 16, 24, 113, 17);
  RadioButton2 = Place(new QRadioButton("Green", GroupBox2), 16, 48, 113, 17);
  RadioButton3 = Place(new QRadioButton("Blue", GroupBox2), 16, 72, 113, 17);
  RadioButton4 = Place(new QRadioButton("Average", GroupBox2), 16, 96, 113, 17);
  RadioButton4->setChecked(true);
  // The panel is 265 by 257, which leaves an 8-pixel border on each side of the 249 by 241 preview
  // that sits at (8, 8) inside it.
  Panel1 = Place(new QFrame(this), 8, 8, 265, 257);
  Panel1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Image1 = Place(new PreviewView(foot::tool::PreviewWidth, foot::tool::PreviewHeight, Panel1), 8, 8,
                 foot::tool::PreviewWidth, foot::tool::PreviewHeight);
  // The panel's title lies over its top edge.
  StaticText1 = Place(new QLabel(" Preview", this), 17, -1, 45, 17);
  // The label fills its background and is raised, so it covers the panel's frame where the two
  // overlap.
  StaticText1->setAutoFillBackground(true);
  StaticText1->raise();

  const std::pair<QWidget*, const char*> names[] = {{Button1, "Button1"},
                                                    {Button2, "Button2"},
                                                    {Button3, "Button3"},
                                                    {GroupBox2, "GroupBox2"},
                                                    {RadioButton1, "RadioButton1"},
                                                    {RadioButton2, "RadioButton2"},
                                                    {RadioButton3, "RadioButton3"},
                                                    {RadioButton4, "RadioButton4"},
                                                    {Panel1, "Panel1"},
                                                    {Image1, "Image1"},
                                                    {StaticText1, "StaticText1"}};
  for (const auto& [control, name] : names)
    control->setObjectName(name);

  // Tab order: "Output", the options group (Red, Green, Blue, Average), the panel, the
  // title, "Face", "Mask".
  Panel1->setFocusPolicy(Qt::TabFocus);
  StaticText1->setFocusPolicy(Qt::TabFocus);
  QWidget* order[] = {Button1, RadioButton1, RadioButton2, RadioButton3, RadioButton4,
                      Panel1,  StaticText1,  Button2,      Button3};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i)
    setTabOrder(order[i], order[i + 1]);

  // Only the push buttons are guarded. The radio handlers only set Channel, which cannot throw.
  connect(Button1, &QPushButton::clicked, this, [this] { Guarded([this] { Button1Click(); }); });
  connect(Button2, &QPushButton::clicked, this, [this] { Guarded([this] { Button2Click(); }); });
  connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
  connect(RadioButton1, &QRadioButton::clicked, this, [this] { RadioButton1Click(); });
  connect(RadioButton2, &QRadioButton::clicked, this, [this] { RadioButton2Click(); });
  connect(RadioButton3, &QRadioButton::clicked, this, [this] { RadioButton3Click(); });
  connect(RadioButton4, &QRadioButton::clicked, this, [this] { RadioButton4Click(); });

  setAcceptDrops(true);
  // Only the Face and Mask buttons accept drops. Their drag and drop events are caught in
  // eventFilter so that DropChoice can be asked with the button as target.
  for (QPushButton* button : {Button2, Button3}) {
    button->setAcceptDrops(true);
    button->installEventFilter(this);
  }

  setFixedSize(439, 298);
  move(283, 161);
  // Runs last, after every control exists.
  FormCreate();
}

TForm1::~TForm1() {
  // Preview stays null after a failed library start; delete on null does nothing.
  delete Preview;
}

void TForm1::FormCreate() {
  Channel = foot::tool::DefaultChannel;
  // The folder is taken once, here. Later dialogs may move the process's current directory, but
  // output still goes under WorkDir.
  WorkDir = foot::CurrentDirectory();
  // A library start that failed has been reported and left no pixel store: the window
  // comes up all the same, without a preview image, and "Output" shows the library's
  // error when pressed.
  if (foot::FootManager == nullptr) return;
  Preview = foot::tool::NewPreview();
  foot::tool::ApplyStoreSettings(*foot::FootManager);
}

void TForm1::Button2Click() {
  // A cancelled dialog returns nullopt and leaves the earlier choice in place.
  if (auto chosen = chooser_->ChooseFile(this)) ChooseFace(*chosen);
}

void TForm1::Button3Click() {
  if (auto chosen = chooser_->ChooseFile(this)) ChooseMask(*chosen);
}

void TForm1::ChooseFace(const std::string& file_name) {
  FaceFile = file_name;
  ShowChoice(Button2, file_name);
}

void TForm1::ChooseMask(const std::string& file_name) {
  MaskFile = file_name;
  ShowChoice(Button3, file_name);
}

std::vector<std::string> TForm1::DropChoice(const QMimeData* mime, const QObject* target) const {
  // Returns the files to choose in order, or an empty list to refuse the whole drop.
  if (mime == nullptr || !mime->hasUrls()) return {};
  // Only what the open dialog would give: existing files named *.bmp.
  std::vector<QFileInfo> files;
  for (const QUrl& url : mime->urls()) {
    const QFileInfo file(url.toLocalFile());
    // A single URL that is not local, not an existing file or not named .bmp (matched
    // case-insensitively, so CAPS.BMP passes) refuses the whole drop, even if other files are
    // fine.
    if (!url.isLocalFile() || !file.isFile() ||
        file.suffix().compare("bmp", Qt::CaseInsensitive) != 0)
      return {};
    files.push_back(file);
  }
  // The window takes exactly a face and a mask, and a button takes exactly one file. One file
  // dropped on the window is refused.
  const std::size_t wanted = target == this ? 2 : 1;
  if (files.size() != wanted) return {};
  // Sorts by file name, with the full path breaking ties. Dropping mask.bmp and face.bmp gives
  // face.bmp as the face; dropping face.bmp and a_face.bmp makes a_face.bmp the face.
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return std::pair(a.fileName(), a.absoluteFilePath()) <
           std::pair(b.fileName(), b.absoluteFilePath());
  });
  std::vector<std::string> names;
  for (const QFileInfo& file : files)
    names.push_back(file.absoluteFilePath().toLocal8Bit().toStdString());
  return names;
}

bool TForm1::Drop(const QMimeData* mime, const QObject* target) {
  const std::vector<std::string> names = DropChoice(mime, target);
  if (names.empty()) return false;
  // A button drop holds one name, so the mask button takes names[0]. Any other target sets the
  // face, and also the mask when two names came.
  if (target == Button3) {
    ChooseMask(names[0]);
  } else {
    ChooseFace(names[0]);
    if (names.size() == 2) ChooseMask(names[1]);
  }
  // The chooser is told the last file. The dialog chooser's next Prepare then opens in that file's
  // folder.
  chooser_->NoteChoice(names.back());
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!DropChoice(event->mimeData(), this).empty()) event->acceptProposedAction();
}

void TForm1::dropEvent(QDropEvent* event) {
  if (Drop(event->mimeData(), this)) event->acceptProposedAction();
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Button2 || watched == Button3) {
    // DragMove is answered too, so the button keeps accepting while the cursor moves over it. The
    // static_cast holds because QDragEnterEvent derives from QDragMoveEvent.
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (DropChoice(drag->mimeData(), watched).empty()) {
        drag->ignore();
      } else {
        drag->acceptProposedAction();
      }
      // Returning true keeps the button's own handling from seeing the drag.
      return true;
    }
    if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      if (Drop(drop->mimeData(), watched)) drop->acceptProposedAction();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TForm1::RadioButton1Click() {
  Channel = foot::asRed;
}
void TForm1::RadioButton2Click() {
  Channel = foot::asGreen;
}
void TForm1::RadioButton3Click() {
  Channel = foot::asBlue;
}
void TForm1::RadioButton4Click() {
  Channel = foot::asAverage;
}

void TForm1::Button1Click() {
  // If this throws, the paint and repaint below are skipped, so the preview keeps its earlier
  // pixels.
  foot::tool::RunOutputJob(FaceFile, MaskFile, Channel, WorkDir, Preview);
  // Copies the preview image into the surface that PreviewView draws. repaint then shows it at
  // once rather than waiting for the event loop.
  Preview->Paint(Image1->Dc(), foot::platform::SRCCOPY);
  Image1->repaint();
}

// The library's Exception gives its Message text. Any other std::exception gives what(), and
// anything else shows a fixed text.
void TForm1::Guarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const foot::Exception& e) {
    errors_->ShowError(this, e.Message);
  } catch (const std::exception& e) {
    errors_->ShowError(this, e.what());
  } catch (...) {
    errors_->ShowError(this, "Unknown error.");
  }
}

}  // namespace footprep
