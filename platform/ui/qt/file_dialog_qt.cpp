// The file-open dialog of the Qt backend.
#include <QFileDialog>
#include <QStringList>

#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/qt_backend.h"

namespace platform::ui {

// Returns the chosen file's path, or nothing when the dialog is cancelled or comes back with no
// selection.
std::optional<std::string> QtBackend::openFileDialog(Form* owner, const FileOpenRequest& request) {
  // Without an owner form the dialog has no parent window.
  QWidget* parent = owner ? windowOf(*owner) : nullptr;
  QFileDialog dialog(parent, request.title.empty() ? QStringLiteral("Open") : qt::toQt(request.title),
                     qt::toQt(request.initialFolder));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(request.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  QStringList filters;
  // Each entry gets its patterns in parentheses unless its description already ends with them:
  // "Text (*.txt)" stays as it is, "Text" becomes "Text (*.txt)".
  for (const FileFilter& f : parseFileFilter(request.filter)) {
    // Qt reads the patterns from the last parentheses of an entry; most descriptions end with them.
    QStringList patterns;
    for (const auto& p : f.patterns) patterns << qt::toQt(p);
    const QString tail = QStringLiteral("(") + patterns.join(' ') + QStringLiteral(")");
    const QString description = qt::toQt(f.description);
    filters << (description.endsWith(tail) ? description : description + QStringLiteral(" ") + tail);
  }
  // With no parsed filters the dialog keeps Qt's default of showing all files.
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (!request.defaultExtension.empty()) dialog.setDefaultSuffix(qt::toQt(request.defaultExtension));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog is still checked for an empty selection.
  if (chosen.isEmpty()) return std::nullopt;
  return qt::fromQt(chosen.front());
}

}  // namespace platform::ui
