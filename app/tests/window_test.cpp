// The window under Qt's offscreen platform: its state, its handlers and a whole "Output".
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>
#include <deque>
#include <filesystem>
#include <memory>

#include "bitmap_builder.h"
#include "foot/foot.h"
#include "preview_view.h"
#include "test_support.h"
#include "unit1.h"

namespace footprep {
namespace {

namespace fs = std::filesystem;
using foot::test::BmpRecipe;

// Answers the open dialog from a queue; an empty answer cancels. It also moves the
// process's current directory into the chosen file's folder, as a dialog may.
class FakeChooser : public FileChooser {
 public:
  // The queue is owned by the test, so the test can refill it between clicks.
  explicit FakeChooser(std::deque<std::string>* answers) : answers_(answers) {}
  std::optional<std::string> ChooseFile(QWidget* /*parent*/) override {
    // Counts every call, cancels included.
    ++asked;
    if (answers_->empty()) return std::nullopt;
    std::string answer = answers_->front();
    answers_->pop_front();
    if (answer.empty()) return std::nullopt;
    // Moving the current directory lets tests check that the window relies on WorkDir, not on the
    // process's current folder.
    fs::current_path(fs::path(answer).parent_path());
    return answer;
  }
  int asked = 0;

 private:
  std::deque<std::string>* answers_;
};

class FakeErrors : public ErrorDisplay {
 public:
  explicit FakeErrors(std::vector<std::string>* shown) : shown_(shown) {}
  void ShowError(QWidget* /*parent*/, const std::string& message) override {
    shown_->push_back(message);
  }

 private:
  std::vector<std::string>* shown_;
};

// 24-bit pixels, top row first, given as (b, g, r) per pixel by a function.
template <typename F>
std::vector<uint8_t> Pixels24(int32_t w, int32_t h, F f) {
  // Three bytes per pixel in b, g, r order, with no row padding.
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const auto [b, g, r] = f(x, y);
      out.insert(out.end(), {b, g, r});
    }
  }
  return out;
}

struct Bgr {
  uint8_t b, g, r;
};

// The preview is 249 by 241, so x and y fit a byte and every background pixel differs from its
// neighbours.
Bgr BackgroundAt(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), 77};
}
// The cast keeps the low 8 bits, so green wraps once x passes 55. Expected values come from the
// same function, so the comparisons still hold.
Bgr FaceAt(int32_t x, int32_t y) {
  return {static_cast<uint8_t>(200 + x), static_cast<uint8_t>(100 + y), 9};
}
// Red 255 on the left half, 0 on the right; green and blue carry other values.
Bgr MaskAt(int32_t x, int32_t y) {
  // Blue and green hold x*7 and y*3 so that the average channel differs from the red one.
  return {static_cast<uint8_t>(x * 7), static_cast<uint8_t>(y * 3),
          x < 20 ? uint8_t{255} : uint8_t{0}};
}

class Window : public ::testing::Test {
 protected:
  // Skin/bk.bmp matches the preview's size. The form is made only after the working folder is
  // entered, because FormCreate records WorkDir.
  void SetUp() override {
    start_dir_ = fs::current_path();
    fs::create_directories(work_.Path() / "Skin");
    fs::create_directories(work_.Path() / "Output");
    fs::create_directories(work_.Path() / "pictures");
    WriteBmp("Skin/bk.bmp", 249, 241, BackgroundAt);
    WriteBmp("pictures/face.bmp", 40, 30, FaceAt);
    WriteBmp("pictures/mask.bmp", 40, 30, MaskAt);
    fs::current_path(work_.Path());
    auto chooser = std::make_unique<FakeChooser>(&answers_);
    // The raw pointer is kept before ownership moves to the form, so tests can read asked.
    chooser_ = chooser.get();
    form_ = std::make_unique<TForm1>(std::move(chooser), std::make_unique<FakeErrors>(&errors_));
  }
  void TearDown() override {
    // The form goes first, and the starting folder is restored after.
    form_.reset();
    fs::current_path(start_dir_);
  }

  template <typename F>
  void WriteBmp(const std::string& name, int32_t w, int32_t h, F f) {
    BmpRecipe layout;
    layout.width = w;
    layout.height = h;
    layout.pixels = Pixels24(w, h, f);
    foot::test::WriteFile((work_.Path() / name).string(), foot::test::BuildBmp(layout));
  }
  std::string Path(const std::string& name) const { return (work_.Path() / name).string(); }
  uint32_t Shown(int32_t x, int32_t y) const { return form_->Image1->Dc()->Pixel(x, y); }
  // Matches the surface's pixel layout: red, green and blue in the low three bytes, with the top
  // byte at 0xFF.
  static uint32_t Rgb(Bgr c) {
    return 0xFF000000u | uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
  }

  void ChooseFaceAndMask() {
    answers_ = {Path("pictures/face.bmp"), Path("pictures/mask.bmp")};
    form_->Button2->click();
    form_->Button3->click();
  }

  foot::test::TempDir work_;
  fs::path start_dir_;
  std::deque<std::string> answers_;
  std::vector<std::string> errors_;
  FakeChooser* chooser_ = nullptr;
  std::unique_ptr<TForm1> form_;
};

TEST_F(Window, StateAfterStart) {
  EXPECT_EQ(form_->windowTitle(), "Form1");
  EXPECT_EQ(form_->size(), QSize(439, 298));
  // 3 is the Average channel, matching RadioButton4 being checked.
  EXPECT_EQ(form_->Channel, 3);
  EXPECT_TRUE(form_->RadioButton4->isChecked());
  EXPECT_TRUE(form_->FaceFile.empty());
  EXPECT_TRUE(form_->MaskFile.empty());
  EXPECT_EQ(form_->WorkDir, work_.Path().string());
  ASSERT_NE(form_->Preview, nullptr);
  EXPECT_EQ(form_->Preview->Data->Width, 249);
  EXPECT_EQ(form_->Preview->Data->Height, 241);
  // Both store settings come from ApplyStoreSettings in FormCreate.
  EXPECT_FALSE(foot::FootManager->ShareByName);
  EXPECT_TRUE(foot::FootManager->ReloadShared);

  const struct {
    QWidget* control;
    QWidget* parent;
    QString caption;
    QRect geometry;
  } controls[] = {
      {form_->Button1, form_.get(), "Output", {288, 16, 75, 57}},
      {form_->Button2, form_.get(), "Face", {368, 16, 57, 25}},
      {form_->Button3, form_.get(), "Mask", {368, 48, 57, 25}},
      {form_->GroupBox2, form_.get(), "Options", {288, 88, 137, 177}},
      {form_->RadioButton1, form_->GroupBox2, "Red", {16, 24, 113, 17}},
      {form_->RadioButton2, form_->GroupBox2, "Green", {16, 48, 113, 17}},
      {form_->RadioButton3, form_->GroupBox2, "Blue", {16, 72, 113, 17}},
      {form_->RadioButton4, form_->GroupBox2, "Average", {16, 96, 113, 17}},
      {form_->Panel1, form_.get(), "", {8, 8, 265, 257}},
      {form_->Image1, form_->Panel1, "", {8, 8, 249, 241}},
      {form_->StaticText1, form_.get(), " Preview", {17, -1, 45, 17}},
  };
  for (const auto& c : controls) {
    SCOPED_TRACE(c.control->objectName().toStdString());
    EXPECT_EQ(c.control->parentWidget(), c.parent);
    EXPECT_EQ(c.control->geometry(), c.geometry);
    QString caption;
    if (auto* button = qobject_cast<QAbstractButton*>(c.control)) caption = button->text();
    if (auto* group = qobject_cast<QGroupBox*>(c.control)) caption = group->title();
    if (auto* label = qobject_cast<QLabel*>(c.control)) caption = label->text();
    EXPECT_EQ(caption, c.caption);
  }
  EXPECT_EQ(form_->Panel1->frameShadow(), QFrame::Sunken);
  // Tab order from "Output" through the group, the panel and the title to the buttons.
  QWidget* expected[] = {form_->Button1,      form_->RadioButton1, form_->RadioButton2,
                         form_->RadioButton3, form_->RadioButton4, form_->Panel1,
                         form_->StaticText1,  form_->Button2,      form_->Button3};
  // Checks each neighbouring pair, so the chain runs unbroken from Output to Mask.
  for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
    EXPECT_EQ(expected[i]->nextInFocusChain(), expected[i + 1]) << i;
  }
}

TEST_F(Window, RadioButtonsSetTheChannel) {
  const struct {
    QRadioButton* button;
    int32_t channel;
  } cases[] = {{form_->RadioButton1, 2},
               {form_->RadioButton3, 0},
               {form_->RadioButton2, 1},
               {form_->RadioButton4, 3}};
  for (const auto& c : cases) {
    c.button->click();
    EXPECT_EQ(form_->Channel, c.channel);
  }
  form_->RadioButton1->click();
  form_->RadioButton3->click();
  // Channel follows the last button clicked.
  EXPECT_EQ(form_->Channel, 0);
}

TEST_F(Window, CancelKeepsTheEarlierPathAndWorkDirStays) {
  ChooseFaceAndMask();
  EXPECT_EQ(form_->FaceFile, Path("pictures/face.bmp"));
  EXPECT_EQ(form_->MaskFile, Path("pictures/mask.bmp"));
  answers_ = {"", ""};
  form_->Button2->click();
  form_->Button3->click();
  // Two choices plus two cancelled dialogs make four calls.
  EXPECT_EQ(chooser_->asked, 4);
  EXPECT_EQ(form_->FaceFile, Path("pictures/face.bmp"));
  EXPECT_EQ(form_->MaskFile, Path("pictures/mask.bmp"));
  // The dialog moved the current directory; the window keeps the one it started in.
  EXPECT_EQ(fs::current_path(), work_.Path() / "pictures");
  EXPECT_EQ(form_->WorkDir, work_.Path().string());
}

TEST_F(Window, OutputWritesTheFootAndShowsTheBlend) {
  ChooseFaceAndMask();
  form_->RadioButton1->click();  // red: 255 on the left half of the mask, 0 on the right
  form_->Button1->click();       // the current directory is now pictures/, not WorkDir
  EXPECT_TRUE(errors_.empty());

  const std::vector<uint8_t> file = foot::test::ReadFile(Path("Output/foot.f"));
  // The file is six 32-bit header words followed by 4 bytes for each of the 40 by 30 pixels.
  ASSERT_EQ(file.size(), 24u + 40 * 30 * 4);
  // Apart from the face's 40 and 30, the values equal 40*30, 40*30*4 and 40*4.
  const uint32_t header[] = {40, 30, 1200, 4800, 160, 0};
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(foot::test::ReadLE32(file, 4 * i), header[i]) << i;
  for (int32_t y = 0; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const Bgr f = FaceAt(x, y);
      const std::size_t at = 24 + (std::size_t(y) * 40 + std::size_t(x)) * 4;
      ASSERT_EQ(file[at], f.b);
      ASSERT_EQ(file[at + 1], f.g);
      ASSERT_EQ(file[at + 2], f.r);
      // Blue, green and red come from the face; the fourth byte is the mask's red channel, the one
      // selected.
      ASSERT_EQ(file[at + 3], MaskAt(x, y).r) << x << "," << y;
    }
  }
  // Where the mask is 255 the face replaces the background; where it is 0 the background
  // stays; outside the face's place the background is untouched.
  for (int32_t y = 0; y < 241; ++y) {
    for (int32_t x = 0; x < 249; ++x) {
      // The face sits with its top-left corner at (10, 10). The mask is 255 only for its columns 0
      // to 19, so for example (12, 12) shows face pixel (2, 2) and (45, 12) shows the background.
      const bool under = x >= 10 && x < 50 && y >= 10 && y < 40;
      const bool opaque = under && x - 10 < 20;
      const uint32_t expected = opaque ? Rgb(FaceAt(x - 10, y - 10)) : Rgb(BackgroundAt(x, y));
      ASSERT_EQ(Shown(x, y), expected) << x << "," << y;
    }
  }

  // A second press gives the same file and the same picture.
  const std::vector<uint8_t> first_file = file;
  // The probe lies in the opaque part, and (45, 12) lies under the clear part.
  const uint32_t probe = Shown(12, 12);
  form_->Button1->click();
  EXPECT_EQ(foot::test::ReadFile(Path("Output/foot.f")), first_file);
  EXPECT_EQ(Shown(12, 12), probe);
  EXPECT_EQ(Shown(45, 12), Rgb(BackgroundAt(45, 12)));
}

TEST_F(Window, AverageChannelAndPartialAlpha) {
  ChooseFaceAndMask();
  form_->Button1->click();
  const std::vector<uint8_t> file = foot::test::ReadFile(Path("Output/foot.f"));
  ASSERT_EQ(file.size(), 24u + 4800);
  // MaskAt(25, 3) is b 175, g 9, r 0, so the average is 184 / 3, which truncates to 61: a partial
  // alpha.
  const Bgr m = MaskAt(25, 3);
  EXPECT_EQ(file[24 + (3 * 40 + 25) * 4 + 3], (m.b + m.g + m.r) / 3);
}

TEST_F(Window, ClippedAtThePreviewsEdges) {
  // A face the size of the preview, placed at (10, 10), runs 10 pixels past the right and bottom
  // edges.
  WriteBmp("pictures/face.bmp", 249, 241, FaceAt);
  WriteBmp("pictures/mask.bmp", 249, 241, [](int32_t, int32_t) { return Bgr{0, 0, 255}; });
  ChooseFaceAndMask();
  form_->RadioButton1->click();
  form_->Button1->click();
  EXPECT_EQ(Shown(9, 9), Rgb(BackgroundAt(9, 9)));
  EXPECT_EQ(Shown(10, 10), Rgb(FaceAt(0, 0)));
  // The preview's last pixel (248, 240) shows face pixel (238, 230); the rest of the face is cut
  // off.
  EXPECT_EQ(Shown(248, 240), Rgb(FaceAt(238, 230)));
}

TEST_F(Window, MissingOutputFolderShowsTheErrorAndKeepsThePreview) {
  ChooseFaceAndMask();
  form_->Button1->click();
  // Copies the shown pixels before the failing run, to compare with those after it.
  const std::vector<uint32_t> before(form_->Image1->Dc()->Bits(),
                                     form_->Image1->Dc()->Bits() + 249 * 241);
  fs::remove_all(work_.Path() / "Output");
  // The background is changed too, so an updated preview would differ from the copy.
  WriteBmp("Skin/bk.bmp", 249, 241, [](int32_t, int32_t) { return Bgr{1, 2, 3}; });
  form_->Button1->click();
  ASSERT_EQ(errors_.size(), 1u);
  // The text is the library's own, with backslash separators; only DisplayText changes them for
  // display.
  EXPECT_EQ(errors_[0],
            "Cannot create stream for file \"" + work_.Path().string() + "\\Output\\foot.f\".");
  const std::vector<uint32_t> after(form_->Image1->Dc()->Bits(),
                                    form_->Image1->Dc()->Bits() + 249 * 241);
  EXPECT_EQ(after, before);
  // The window goes on: with the folder back, the next press works.
  fs::create_directories(work_.Path() / "Output");
  form_->Button1->click();
  EXPECT_EQ(errors_.size(), 1u);
  // The next successful run paints the new background.
  EXPECT_EQ(Shown(100, 100), Rgb({1, 2, 3}));
}

TEST_F(Window, OutputBeforeAnyChoice) {
  form_->Button1->click();
  EXPECT_TRUE(errors_.empty());
  const std::vector<uint8_t> file = foot::test::ReadFile(Path("Output/foot.f"));
  // With no face or mask chosen the file is 24 zero bytes: a header only, with no pixels.
  EXPECT_EQ(file, std::vector<uint8_t>(24, 0));
  // Sampling every 7th row and 5th column keeps this quick.
  for (int32_t y = 0; y < 241; y += 7) {
    for (int32_t x = 0; x < 249; x += 5)
      ASSERT_EQ(Shown(x, y), Rgb(BackgroundAt(x, y)));
  }
}

TEST_F(Window, ChoicesShowOnTheirButtons) {
  EXPECT_TRUE(form_->Button2->toolTip().isEmpty());
  ChooseFaceAndMask();
  const struct {
    QPushButton* button;
    std::string file;
  } cases[] = {{form_->Button2, Path("pictures/face.bmp")},
               {form_->Button3, Path("pictures/mask.bmp")}};
  for (const auto& c : cases) {
    const QString path = QString::fromStdString(c.file);
    EXPECT_EQ(c.button->toolTip(), path);
    EXPECT_EQ(c.button->statusTip(), path);
    EXPECT_EQ(c.button->accessibleDescription(), path);
  }
  // The captions stay as they are.
  EXPECT_EQ(form_->Button2->text(), "Face");
  EXPECT_EQ(form_->Button3->text(), "Mask");
}

TEST_F(Window, DroppedBitmapsAreChosen) {
  WriteBmp("pictures/a_face.bmp", 40, 30, FaceAt);
  WriteBmp("pictures/CAPS.BMP", 40, 30, FaceAt);
  foot::test::WriteFile(Path("pictures/notes.txt"), {'x'});
  enum Target { Face, Mask, Elsewhere };
  const struct {
    Target target;
    std::vector<std::string> dropped;
    std::string face, mask;  // what is chosen; empty: nothing
  } cases[] = {
      {Face, {"pictures/face.bmp"}, "pictures/face.bmp", ""},
      {Mask, {"pictures/mask.bmp"}, "", "pictures/mask.bmp"},
      {Face, {"pictures/CAPS.BMP"}, "pictures/CAPS.BMP", ""},
      // Two on the window: the face, then the mask, in name order.
      {Elsewhere,
       {"pictures/mask.bmp", "pictures/face.bmp"},
       "pictures/face.bmp",
       "pictures/mask.bmp"},
      {Elsewhere,
       {"pictures/face.bmp", "pictures/a_face.bmp"},
       "pictures/a_face.bmp",
       "pictures/face.bmp"},
      // What the dialog would not give is refused whole.
      {Elsewhere, {"pictures/face.bmp"}, "", ""},
      // Two on a button are two on the window.
      {Face, {"pictures/mask.bmp", "pictures/face.bmp"}, "pictures/face.bmp", "pictures/mask.bmp"},
      {Face, {"pictures/notes.txt"}, "", ""},
      {Face, {"pictures/missing.bmp"}, "", ""},
      {Mask, {"pictures"}, "", ""},
      {Elsewhere, {"pictures/face.bmp", "pictures/notes.txt"}, "", ""},
  };
  for (const auto& c : cases) {
    // A fresh form for each case, so no choice carries over from the case before.
    form_ = std::make_unique<TForm1>(std::make_unique<FakeChooser>(&answers_),
                                     std::make_unique<FakeErrors>(&errors_));
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& name : c.dropped)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(Path(name))));
    data.setUrls(urls);
    QWidget* target = c.target == Face   ? static_cast<QWidget*>(form_->Button2)
                      : c.target == Mask ? static_cast<QWidget*>(form_->Button3)
                                         : static_cast<QWidget*>(form_.get());
    const QPoint at(5, 5);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    const std::string where =
        ::testing::PrintToString(c.dropped) + " on " + std::to_string(static_cast<int>(c.target));
    // Entering is accepted exactly when the drop would choose something.
    EXPECT_EQ(enter.isAccepted(), !c.face.empty() || !c.mask.empty()) << where;
    EXPECT_EQ(form_->FaceFile, c.face.empty() ? "" : Path(c.face)) << where;
    EXPECT_EQ(form_->MaskFile, c.mask.empty() ? "" : Path(c.mask)) << where;
    if (!c.face.empty()) {
      EXPECT_EQ(form_->Button2->toolTip(), QString::fromStdString(Path(c.face))) << where;
    }
  }
  // A dropped pair is used by "Output" as a chosen one is.
  form_->FaceFile = Path("pictures/face.bmp");
  form_->MaskFile = Path("pictures/mask.bmp");
  form_->Button1->click();
  EXPECT_TRUE(errors_.empty());
}

TEST_F(Window, TheOpenDialogStartsInTheFolderUsedLast) {
  // A drop on a window with the real dialog notes the folder for later runs.
  auto form = std::make_unique<TForm1>(nullptr, std::make_unique<FakeErrors>(&errors_));
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Path("pictures/face.bmp")))});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->Button2, &enter);
  QDropEvent drop(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form->Button2, &drop);
  ASSERT_EQ(form->FaceFile, Path("pictures/face.bmp"));
  EXPECT_EQ(RecentFolder(), Path("pictures"));

  // The next run's dialog opens there.
  DialogFileChooser next_run;
  QFileDialog dialog;
  next_run.Prepare(dialog);
  EXPECT_EQ(dialog.directory().absolutePath(), QString::fromStdString(Path("pictures")));
  EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(dialog.nameFilters(), QStringList{"Bitmap (*.bmp)"});

  // A folder that is gone is not offered.
  KeepRecentFolder(Path("gone/x.bmp"));
  DialogFileChooser after_removal;
  QFileDialog other;
  const QString before = other.directory().absolutePath();
  after_removal.Prepare(other);
  EXPECT_EQ(other.directory().absolutePath(), before);
}

// A failed library start leaves no pixel store (InitFoot reports the failure and goes on):
// the window still comes up, and "Output" shows the error instead of ending the program.
TEST(WindowAfterAFailedStart, ComesUpAndShowsTheErrorOnOutput) {
  const foot::test::TempDir work;
  const fs::path start_dir = fs::current_path();
  fs::current_path(work.Path());
  // Leaves FootManager null, so FormCreate returns before making a preview.
  foot::DoneFoot();  // the state a failed InitFoot leaves
  std::vector<std::string> errors;
  std::deque<std::string> answers;
  std::unique_ptr<TForm1> form;
  // Guarded by EXPECT_NO_THROW and the if below, so a failure is reported without the test
  // crashing.
  EXPECT_NO_THROW(form = std::make_unique<TForm1>(std::make_unique<FakeChooser>(&answers),
                                                  std::make_unique<FakeErrors>(&errors)));
  if (form) {
    EXPECT_EQ(form->Preview, nullptr);
    EXPECT_EQ(form->Channel, 3);
    EXPECT_EQ(form->WorkDir, work.Path().string());
    form->Button1->click();
    EXPECT_EQ(errors, (std::vector<std::string>{"TFoot made while the library is stopped"}));
    form.reset();
  }
  // The library is restarted so that the tests after this one have a pixel store again.
  foot::InitFoot();
  fs::current_path(start_dir);
}

TEST(ErrorText, PathsAreShownWithSlashes) {
  // Backslashes become slashes, so a path built with Windows-style separators reads as one path.
  EXPECT_EQ(MessageBoxErrorDisplay::DisplayText(
                "Cannot create stream for file \"/home/u/work\\Output\\foot.f\"."),
            "Cannot create stream for file \"/home/u/work/Output/foot.f\".");
}

TEST_F(Window, HasTheProjectsIcon) {
  const QList<QSize> sizes = form_->windowIcon().availableSizes();
  EXPECT_TRUE(sizes.contains(QSize(16, 16)));
  EXPECT_TRUE(sizes.contains(QSize(256, 256)));
}

}  // namespace
}  // namespace footprep

int main(int argc, char** argv) {
  // Runs under the offscreen platform unless the caller chose one, so no display is needed.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  ::testing::InitGoogleTest(&argc, argv);
  // The remembered folder goes to a settings file of the tests' own.
  const foot::test::TempDir config;
  // RecentFolder's settings go to a temporary folder that lives until main returns, so tests never
  // touch the user's own settings.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.Path().string()));
  foot::LibraryOptions options;
  options.log_path = foot::test::LogPath();
  foot::InitLibrary(std::move(options));
  int result = 0;
  {
    // The application is scoped so it is destroyed before DoneLibrary, as in the program's own
    // main.
    QApplication application(argc, argv);
    result = RUN_ALL_TESTS();
  }
  foot::DoneLibrary();
  return result;
}
