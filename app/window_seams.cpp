#include "window_seams.h"

#include <QFileDialog>
#include <QMessageBox>

namespace footprep {

std::optional<std::string> DialogFileChooser::ChooseFile(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setFileMode(QFileDialog::ExistingFile);  // the path and the file must exist
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setNameFilter(QStringLiteral("Bitmap (*.bmp)"));
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (!last_choice_.empty()) dialog.selectFile(QString::fromLocal8Bit(last_choice_));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  last_choice_ = dialog.selectedFiles().first().toLocal8Bit().toStdString();
  return last_choice_;
}

void MessageBoxErrorDisplay::ShowError(QWidget* parent, const std::string& message) {
  QMessageBox::critical(parent, QStringLiteral("footprep"), QString::fromLocal8Bit(message));
}

}  // namespace footprep
