/*
 * Supplies the real file chooser and error display. The dialog accepts only existing bitmaps and
 * opens on this run's last choice, else on the folder kept from an earlier run. Each choice, from
 * the dialog or a drop, updates both last_choice_ and the kept folder.
 */
#include "window_seams.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <algorithm>

namespace footprep {

namespace {

constexpr const char* RecentFolderKey = "RecentFolder";

// Each call opens the same user-scope settings, so RecentFolder reads what KeepRecentFolder wrote
// in any run.
QSettings UserSettings() {
  return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("footprep"),
                   QStringLiteral("footprep"));
}

}  // namespace

std::string RecentFolder() {
  return UserSettings().value(RecentFolderKey).toString().toLocal8Bit().toStdString();
}

void KeepRecentFolder(const std::string& file_name) {
  QSettings settings = UserSettings();
  // Keeps the absolute folder, not the file: "a/face.bmp" chosen from /home/u keeps /home/u/a.
  settings.setValue(RecentFolderKey, QFileInfo(QString::fromLocal8Bit(file_name)).absolutePath());
}

void DialogFileChooser::Prepare(QFileDialog& dialog) const {
  dialog.setFileMode(QFileDialog::ExistingFile);  // the path and the file must exist
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(QStringLiteral("Bitmap (*.bmp)"));
  dialog.setOption(QFileDialog::ReadOnly, false);
  // A stored folder that is no longer a directory is skipped, leaving the dialog's default.
  if (!last_choice_.empty()) {
    dialog.selectFile(QString::fromLocal8Bit(last_choice_));
  } else if (const std::string folder = RecentFolder();
             !folder.empty() && QFileInfo(QString::fromLocal8Bit(folder)).isDir()) {
    dialog.setDirectory(QString::fromLocal8Bit(folder));
  }
}

std::optional<std::string> DialogFileChooser::ChooseFile(QWidget* parent) {
  QFileDialog dialog(parent);
  Prepare(dialog);
  // On cancel, neither last_choice_ nor the settings change.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  NoteChoice(dialog.selectedFiles().first().toLocal8Bit().toStdString());
  return last_choice_;
}

void DialogFileChooser::NoteChoice(const std::string& file_name) {
  last_choice_ = file_name;
  KeepRecentFolder(file_name);
}

void MessageBoxErrorDisplay::ShowError(QWidget* parent, const std::string& message) {
  QMessageBox::critical(parent, QStringLiteral("footprep"),
                        QString::fromLocal8Bit(DisplayText(message)));
}

std::string MessageBoxErrorDisplay::DisplayText(const std::string& message) {
  std::string text = message;
  // Only backslashes change: "Skin\bk.bmp" shows as "Skin/bk.bmp".
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace footprep
