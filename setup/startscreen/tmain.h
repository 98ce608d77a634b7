// Tmain, the start screen: the full-screen window behind the wizard. It paints a colour gradient
// or the background bitmap "vtu10.bmp", up to three title lines with shadows, the logo
// "vtu11.bmp" and, during the copy, the numbered pictures "vtu0.bmp", "vtu1.bmp" ... of the
// picture show; it holds the media player `mm` with its video panel `Panel1`.
//
// Its creation also runs two preparation steps that belong to the wizard, and its destruction
// the restart prompt; those come in as StartScreenSteps, filled by the program's start:
//
//   auto main = app.createForm<Tmain>(ctx, StartScreenSteps{
//       .defaultFolderAndPreviousInstallation = [&] { ... },
//       .loadSetupTypes = [&] { ... },
//       .offerRestart = [&] { ... }});
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/application.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "platform/ui/media.h"
#include "setup/script/setup_context.h"

namespace setup {

struct StartScreenSteps {
  // The default folder and the check for a previous installation (may offer its uninstaller).
  std::function<void()> defaultFolderAndPreviousInstallation;
  // The setup types, option presets and sizes with their totals.
  std::function<void()> loadSetupTypes;
  // The restart prompt, run when the start screen is destroyed.
  std::function<void()> offerRestart;
};

class Tmain : public platform::ui::Form {
 public:
  Tmain(platform::ui::Application& app, SetupContext& context, StartScreenSteps steps);
  ~Tmain() override;

  platform::ui::Label Lbl1_shadow{*this, "Lbl1_shadow", {17, 13, 0, 0}};
  platform::ui::Label Lbl_1{*this, "Lbl_1", {14, 10, 0, 0}};
  platform::ui::Label Lbl2_shadow{*this, "Lbl2_shadow", {17, 52, 0, 0}};
  platform::ui::Label Lbl3_shadow{*this, "Lbl3_shadow", {17, 78, 0, 0}};
  platform::ui::Label Lbl_2{*this, "Lbl_2", {15, 50, 0, 0}};
  platform::ui::Label Lbl_3{*this, "Lbl_3", {15, 76, 0, 0}};
  platform::ui::Panel Panel1{*this, "Panel1", {193, 91, 378, 285}};
  platform::ui::MediaPlayer mm;

  void FormCreate();
  void FormActivate();
  void FormPaint(platform::ui::Canvas& canvas);
  void FormDestroy();
  void FormDeactivate();
  void mmNotify(platform::ui::MediaNotify what);

  // One step of the picture show when the lower progress bar (`Pr_u` of the wizard) has passed
  // the next threshold; at most one step per call.
  void AdvancePictureShow(int lowerProgress);
  int pictureIndex() const { return pictureIndex_; }

  // Media selection, done when the wizard is created: "vtu.mid", replaced by "vtu.wav", replaced
  // by "vtu.avi" (which shows Panel1), whichever exist beside the program. Plays at once unless
  // media / lt defers it to the installation run. Returns the chosen Windows path (empty: none).
  std::string SelectMedia();
  // Opens and plays the chosen media file; failures are ignored.
  void PlayMedia();
  const std::string& mediaFile() const { return mediaFile_; }

  // The logical palette: 64 blues from pure blue down; empty once the form is destroyed.
  const platform::ui::Palette& palette() const { return palette_; }

 private:
  struct Placed {
    platform::ui::Bitmap bitmap;
    int x = 0;
    int y = 0;
  };
  std::string beside(const std::string& name) const;
  std::optional<platform::ui::Bitmap> loadBitmap(const std::string& name) const;
  std::string hostPath(const std::string& winPath) const;
  void sizeVideoPanel(int defaultWidth, int defaultHeight);
  void paintGradient(platform::ui::Canvas& canvas) const;
  void paintBackgroundBitmap(platform::ui::Canvas& canvas) const;

  SetupContext& ctx_;
  StartScreenSteps steps_;
  platform::ui::Palette palette_;
  std::optional<platform::ui::Bitmap> background_;  // vtu10.bmp
  std::optional<platform::ui::Bitmap> logo_;        // vtu11.bmp
  std::optional<Placed> picture_;                   // the picture show's current picture
  int pictureIndex_ = 0;
  bool activatedOnce_ = false;
  std::string mediaFile_;
};

}  // namespace setup
