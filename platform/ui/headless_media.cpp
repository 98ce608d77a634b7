/*
 * Fakes media devices for the headless backend. Each Device registers itself in its
 * HeadlessMedia's devices_ list when built and removes itself when destroyed. Every open, play and
 * close appends a MediaCall to the owner's shared calls_ log. finishPlayback ends the devices that
 * are playing by invoking their ended callbacks, and playing counts them.
 */
#include "platform/ui/headless_media.h"

#include <algorithm>

#include "platform/ui/control.h"

namespace platform::ui {

class HeadlessMedia::Device final : public MediaDevice {
 public:
  explicit Device(HeadlessMedia& owner) : owner_(owner) { owner_.devices_.push_back(this); }
  ~Device() override { std::erase(owner_.devices_, this); }

  bool open(const std::string& hostPath, const Control* display) override {
    path_ = hostPath;
    display_ = display ? display->name() : std::string();
    owner_.calls_.push_back({"open", path_, display_});
    // An open fails while the owner's openFails_ is set, and a failed open makes the following
    // play return false too.
    open_ = !owner_.openFails_;
    playing_ = false;
    return open_;
  }
  bool play() override {
    owner_.calls_.push_back({"play", path_, display_});
    playing_ = open_;
    return open_;
  }
  void close() override {
    owner_.calls_.push_back({"close", path_, display_});
    open_ = playing_ = false;
  }
  bool playing() const { return playing_; }
  void finish(MediaNotify how) {
    playing_ = false;
    if (ended) ended(how);
  }

 private:
  HeadlessMedia& owner_;
  std::string path_;
  std::string display_;
  bool open_ = false;
  bool playing_ = false;
};

std::unique_ptr<MediaDevice> HeadlessMedia::createDevice() {
  return std::make_unique<Device>(*this);
}

int HeadlessMedia::finishPlayback(MediaNotify how) {
  // The handlers may play again, so collect first.
  std::vector<Device*> ending;
  for (Device* d : devices_)
    if (d->playing()) ending.push_back(d);
  for (Device* d : ending)
    if (std::find(devices_.begin(), devices_.end(), d) != devices_.end()) d->finish(how);
  return static_cast<int>(ending.size());
}

int HeadlessMedia::playing() const {
  return static_cast<int>(
      std::count_if(devices_.begin(), devices_.end(), [](Device* d) { return d->playing(); }));
}

}  // namespace platform::ui
