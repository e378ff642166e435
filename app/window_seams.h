// The two places where the window meets the user outside its own controls: the open
// dialog and the error message box. Tests put their own in.
#pragma once

#include <optional>
#include <string>

class QFileDialog;
class QWidget;

namespace footprep {

// Asks for an existing bitmap file; nothing when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual std::optional<std::string> ChooseFile(QWidget* parent) = 0;
  // Hears of a file chosen another way (dropped on the window), as if the dialog had
  // given it.
  virtual void NoteChoice(const std::string& /*file_name*/) {}
};

// Shows the message of an error that reached a handler.
class ErrorDisplay {
 public:
  virtual ~ErrorDisplay() = default;
  virtual void ShowError(QWidget* parent, const std::string& message) = 0;
};

// The folder of the file chosen last, kept across runs in the user's settings
// ($XDG_CONFIG_HOME/footprep/footprep.conf); empty when none is kept.
std::string RecentFolder();
void KeepRecentFolder(const std::string& file_name);

// The open dialog: "Bitmap" files (*.bmp), existing files only, opening on the file
// chosen last in this run, else in the folder used last in an earlier one.
class DialogFileChooser : public FileChooser {
 public:
  std::optional<std::string> ChooseFile(QWidget* parent) override;
  void NoteChoice(const std::string& file_name) override;
  // Sets Dialog up as ChooseFile shows it.
  void Prepare(QFileDialog& dialog) const;

 private:
  std::string last_choice_;
};

// A modal message box with the error's message, its paths written with "/" (the
// library joins paths with a backslash, which it takes as a separator too).
class MessageBoxErrorDisplay : public ErrorDisplay {
 public:
  void ShowError(QWidget* parent, const std::string& message) override;
  static std::string DisplayText(const std::string& message);
};

}  // namespace footprep
