// The model's fonts as Qt fonts.
#include <QFont>
#include <QString>
#include <algorithm>

#include "platform/ui/qt/convert.h"

namespace platform::ui::qt {

QFont toQt(const Font& f) {
  // The fonts the forms name are not on this host; the sans-serif face of the desktop stands in,
  // at the same pixel height (8 points at 96 dpi are 11 pixels).
  QFont q(QStringLiteral("DejaVu Sans"));
  if (!f.name.empty() && f.name != "MS Sans Serif" && f.name != "MS Shell Dlg" && f.name != "System")
    q.setFamilies({QString::fromUtf8(ansiToUtf8(f.name)), QStringLiteral("DejaVu Sans")});
  if (f.pixelHeight > 0)
    q.setPixelSize(f.pixelHeight);
  else
    q.setPixelSize(std::max(1, (f.pointSize * 96 + 36) / 72));
  q.setBold(f.bold);
  q.setItalic(f.italic);
  return q;
}

}  // namespace platform::ui::qt
