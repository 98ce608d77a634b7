/*
 * Builds the scanning popup from a one-picture template, paints window and picture yellow with the
 * scanning banner centred, and starts a one-shot close timer at init; the timer handler ends or
 * hides the window, then calls onClosed.
 */
#include "snmp/app/splash_wnd.h"

#include "platform/ui/controls.h"
#include "platform/ui/resources.h"

namespace manager {

using namespace platform::ui;

namespace {

DialogTemplate splashTemplate() {
  DialogTemplate t{
      IDD_SPLASH, "", {0, 0, 200, 48}, {{IDC_SPLASH_PICTURE, ItemKind::Picture, "", {0, 0, 200, 48}}}};
  t.popup = true;
  return t;
}

}  // namespace

CSplashWnd::CSplashWnd(Application& app, Form* parent) : Dialog(app, splashTemplate(), parent, "CSplashWnd") {
  setColor(kYellow);
  onTimer = [this](int id) { OnTimer(id); };
}

bool CSplashWnd::onInitDialog() {
  Dialog::onInitDialog();
  auto& picture = item<Picture>(IDC_SPLASH_PICTURE);
  picture.setColor(kYellow);
  picture.setCenter(true);
  if (auto banner = LoadBitmapResource(app(), IDB_SCANNING)) picture.setBitmap(*banner);
  setTimer(kCloseTimer, kShowMillis);
  return true;
}

void CSplashWnd::OnTimer(int id) {
  // Other timer ids are ignored; killing the timer first keeps the close from repeating.
  if (id != kCloseTimer) return;
  killTimer(kCloseTimer);
  if (isModal())
    endDialog(platform::ui::modal::ok);
  else
    hide();
  if (onClosed) onClosed();
}

}  // namespace manager
