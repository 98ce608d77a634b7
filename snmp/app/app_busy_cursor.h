// The access point's wait cursor shown through the application's busy cursor. Nested show calls
// keep it busy until the matching last hide, which restores the cursor from before the first.
#pragma once

#include "platform/ui/application.h"
#include "snmp/access/busy_cursor.h"

namespace manager {

class AppBusyCursor final : public BusyCursor {
 public:
  explicit AppBusyCursor(platform::ui::Application& app) : app_(app) {}
  void show() override {
    if (depth_++ == 0) before_ = app_.cursor();
    app_.setCursor(platform::ui::Cursor::Busy);
  }
  void hide() override {
    if (depth_ == 0) return;
    if (--depth_ == 0) app_.setCursor(before_);
  }
  int depth() const { return depth_; }

 private:
  platform::ui::Application& app_;
  platform::ui::Cursor before_ = platform::ui::Cursor::Default;
  int depth_ = 0;
};

}  // namespace manager
