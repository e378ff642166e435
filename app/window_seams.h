// The two places where the window meets the user outside its own controls: the open
// dialog and the error message box. Tests put their own in.
#pragma once

#include <optional>
#include <string>

class QWidget;

namespace footprep {

// Asks for an existing bitmap file; nothing when the user cancels.
class FileChooser {
 public:
  virtual ~FileChooser() = default;
  virtual std::optional<std::string> ChooseFile(QWidget* parent) = 0;
};

// Shows the message of an error that reached a handler.
class ErrorDisplay {
 public:
  virtual ~ErrorDisplay() = default;
  virtual void ShowError(QWidget* parent, const std::string& message) = 0;
};

// The open dialog: "Bitmap" files (*.bmp), existing files only, opening on the file
// chosen last.
class DialogFileChooser : public FileChooser {
 public:
  std::optional<std::string> ChooseFile(QWidget* parent) override;

 private:
  std::string last_choice_;
};

// A modal message box with the error's message.
class MessageBoxErrorDisplay : public ErrorDisplay {
 public:
  void ShowError(QWidget* parent, const std::string& message) override;
};

}  // namespace footprep
