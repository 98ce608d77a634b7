// The help window of the Qt backend: the HTML topic of a context in a text browser.
#include <QFile>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

#include "platform/ui/qt/convert.h"
#include "platform/ui/qt/qt_backend.h"

namespace platform::ui {

namespace {
// 1 << 20 is 1,048,576 bytes.
constexpr qint64 kMaxTopicBytes = 1 << 20;  // a topic is a small page; anything larger is refused
}

void QtBackend::showHelp(int context, const std::filesystem::path& topic) {
  // The window is built on the first call and reused after that; the browser is found again by its
  // object name.
  if (!help_) {
    help_ = std::make_unique<QWidget>();
    help_->setObjectName(QStringLiteral("help"));
    auto* layout = new QVBoxLayout(help_.get());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* browser = new QTextBrowser(help_.get());
    browser->setObjectName(QStringLiteral("topic"));
    browser->setOpenExternalLinks(false);
    layout->addWidget(browser);
    help_->resize(480, 360);
  }
  auto* browser = help_->findChild<QTextBrowser*>(QStringLiteral("topic"));
  QFile file(QString::fromStdString(topic.string()));
  QString html;
  // A topic that will not open or is larger than the limit gives a placeholder page naming the
  // context number.
  if (file.open(QIODevice::ReadOnly) && file.size() <= kMaxTopicBytes) {
    html = QString::fromUtf8(file.read(kMaxTopicBytes));
    // Relative images and links in the page resolve against the topic's folder.
    browser->setSearchPaths({QString::fromStdString(topic.parent_path().string())});
  } else {
    html = QStringLiteral("<p>The help topic %1 is not installed.</p>").arg(context);
  }
  browser->setHtml(html);
  const QString title = browser->documentTitle();
  // The page's HTML title names the window, else "Help".
  help_->setWindowTitle(title.isEmpty() ? QStringLiteral("Help") : title);
  // Raising and activating bring an already open window to the front.
  help_->show();
  help_->raise();
  help_->activateWindow();
}

QWidget* QtBackend::helpWindow() const {
  return help_.get();
}

}  // namespace platform::ui
