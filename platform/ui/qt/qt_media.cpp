#include "platform/ui/qt/qt_media.h"

#include <QAudioDevice>
#include <QAudioOutput>
#include <QFileInfo>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>

#include "platform/ui/qt/midi_synth.h"
#include "platform/ui/qt/qt_backend.h"

namespace platform::ui {

namespace {

bool isMidi(const QString& path) {
  const QString ext = QFileInfo(path).suffix().toLower();
  return ext == "mid" || ext == "midi" || ext == "rmi";
}

// Qt 6.4 on Debian tries GStreamer first, whose plugins for wave and AVI are often not
// installed; the FFmpeg backend comes with Qt Multimedia itself. A choice made by the user wins.
void preferFfmpegBackend() {
  if (qEnvironmentVariableIsEmpty("QT_MEDIA_BACKEND")) qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}

class QtMediaDevice final : public MediaDevice {
 public:
  explicit QtMediaDevice(QtBackend& backend) : backend_(backend) {
    preferFfmpegBackend();
    poll_.setInterval(200);
    QObject::connect(&poll_, &QTimer::timeout, [this] { tick(); });
  }
  ~QtMediaDevice() override { close(); }

  bool open(const std::string& hostPath, const Control* display) override {
    close();
    const QString path = QString::fromStdString(hostPath);
    if (!QFileInfo(path).isFile()) return false;
    display_ = display;
    if (isMidi(path)) {
      midi_ = std::make_unique<MidiSynth>();
      if (!midi_->open(hostPath)) {
        midi_.reset();
        return false;
      }
      return true;
    }
    // Qt 6.4's FFmpeg backend crashes in its audio thread when there is no output device to
    // write to, so without one there is no audio output: a sound plays nothing, a video plays
    // silently.
    const bool canSound = !QMediaDevices::audioOutputs().isEmpty();
    if (!canSound && !display_) return false;
    player_ = std::make_unique<QMediaPlayer>();
    if (canSound) {
      audio_ = std::make_unique<QAudioOutput>();
      player_->setAudioOutput(audio_.get());
    }
    if (display_) {
      video_ = new QVideoWidget();
      video_->setAttribute(Qt::WA_DeleteOnClose, false);
      player_->setVideoOutput(video_.data());
      attachVideo();
    }
    QObject::connect(player_.get(), &QMediaPlayer::mediaStatusChanged, [this](QMediaPlayer::MediaStatus s) {
      if (s == QMediaPlayer::EndOfMedia) report(MediaNotify::Successful);
      if (s == QMediaPlayer::InvalidMedia) report(MediaNotify::Failure);
    });
    player_->setSource(QUrl::fromLocalFile(path));
    poll_.start();
    return true;
  }

  bool play() override {
    if (midi_) {
      if (!midi_->play()) return false;
      poll_.start();
      return true;
    }
    if (!player_) return false;
    player_->setPosition(0);
    player_->play();
    return true;
  }

  void close() override {
    poll_.stop();
    midi_.reset();
    if (player_) {
      player_->disconnect();
      player_->stop();
    }
    player_.reset();
    audio_.reset();
    delete video_.data();
    video_ = nullptr;
    display_ = nullptr;
  }

 private:
  void report(MediaNotify n) {
    // The handler may play again or close; run it after the signal has returned.
    QTimer::singleShot(0, player_.get() ? static_cast<QObject*>(player_.get()) : &poll_, [this, n] {
      if (ended) ended(n);
    });
  }

  // The video widget goes into the display control's widget once that exists (the form may be
  // shown after the file was opened) and follows its size.
  void attachVideo() {
    if (!video_ || !display_) return;
    QWidget* host = backend_.widgetOf(*display_);
    if (!host) return;
    if (video_->parentWidget() != host) {
      video_->setParent(host);
      video_->show();
    }
    if (video_->geometry() != host->rect()) video_->setGeometry(host->rect());
  }

  void tick() {
    attachVideo();
    if (midi_ && midi_->finished()) {
      midi_->stop();
      if (ended) ended(MediaNotify::Successful);
    }
  }

  QtBackend& backend_;
  const Control* display_ = nullptr;
  std::unique_ptr<MidiSynth> midi_;
  std::unique_ptr<QMediaPlayer> player_;
  std::unique_ptr<QAudioOutput> audio_;
  QPointer<QVideoWidget> video_;
  QTimer poll_;
};

}  // namespace

std::unique_ptr<MediaDevice> makeQtMediaDevice(QtBackend& backend) {
  return std::make_unique<QtMediaDevice>(backend);
}

}  // namespace platform::ui
