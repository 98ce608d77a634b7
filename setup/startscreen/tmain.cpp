/*
 * Builds and runs the full-screen start screen behind the wizard. The constructor fixes the
 * layout, the hidden video panel and the event hooks; FormCreate then reads the script's "main"
 * and "media" settings to colour, place and fill the labels, maximise the window and load the
 * background and logo bitmaps. FormPaint draws a gradient (unless a tiled background covers it),
 * then the background, the logo and the picture-show image that AdvancePictureShow swaps as
 * progress passes script thresholds. SelectMedia picks the media file and PlayMedia plays it
 * through mm; FormDestroy closes the player, runs the restart step and resets the script state.
 */
#include "setup/startscreen/tmain.h"

#include <cmath>
#include <cstdint>
#include <exception>
#include <utility>

#include "setup/script/script_message.h"
#include "setup/startscreen/start_screen_colors.h"

namespace setup {

using namespace platform::ui;

namespace {

// The integer nearest to x, halves to the even neighbour (the default rounding mode).
int Nearest(double x) {
  return static_cast<int>(std::nearbyint(x));
}

// Bitmaps larger than this are not read (the reader refuses more than 16 M pixels anyway).
constexpr std::int64_t kMaxBitmapFileBytes = 80 * 1024 * 1024;

// Bold Arial of the given pixel height and colour; FormCreate may later replace the name and
// colour, but the height and boldness stay.
Font TitleFont(int height, Color color) {
  Font f;
  f.name = "Arial";
  f.pixelHeight = height;
  f.bold = true;
  f.color = color;
  return f;
}

}  // namespace

// Only fixed layout and hooks are set here; nothing is read from the script until FormCreate.
Tmain::Tmain(Application& app, SetupContext& context, StartScreenSteps steps)
    : Form(app, "Tmain"), mm(app, "mm"), ctx_(context), steps_(std::move(steps)) {
  setBorderStyle(BorderStyle::Single);
  setBorderIcons({false, false, false});
  setPosition(FormPosition::ScreenCenter);
  setClientSize({467, 315});
  setColor(colors::navy);
  const std::pair<Label*, Font> titles[] = {
      {&Lbl_1, TitleFont(35, colors::white)},  {&Lbl1_shadow, TitleFont(35, colors::black)},
      {&Lbl_2, TitleFont(21, colors::silver)}, {&Lbl2_shadow, TitleFont(21, colors::black)},
      {&Lbl_3, TitleFont(21, colors::silver)}, {&Lbl3_shadow, TitleFont(21, colors::black)}};
  for (const auto& [label, font] : titles) {
    label->setTransparent(true);
    label->setAutoSize(true);
    label->setFont(font);
  }
  Panel1.setColor(colors::black);
  Panel1.setBevelOuter(BevelKind::None);
  // The panel stays hidden until SelectMedia picks vtu.avi, but it is already the player's display
  // surface.
  Panel1.setVisible(false);
  mm.setDisplay(&Panel1);
  mm.onNotify = [this](MediaNotify n) { mmNotify(n); };
  onCreate = bind(this, &Tmain::FormCreate);
  onActivate = bind(this, &Tmain::FormActivate);
  onDeactivate = bind(this, &Tmain::FormDeactivate);
  onDestroy = bind(this, &Tmain::FormDestroy);
  onPaint = [this](Canvas& c) { FormPaint(c); };
}

Tmain::~Tmain() {
  // Detaches the callback that captures this, so the player cannot call back into the form once
  // destruction has started.
  mm.onNotify = nullptr;
}

// Plain concatenation, so exeDir must already end in a separator: "C:\setup\" and "vtu10.bmp" give
// "C:\setup\vtu10.bmp".
std::string Tmain::beside(const std::string& name) const {
  return ctx_.state.exeDir + name;
}

// An empty result stands for a path with no host counterpart, and callers treat it as missing.
std::string Tmain::hostPath(const std::string& winPath) const {
  auto host = ctx_.fs().toHost(winPath);
  return host ? host->string() : std::string();
}

std::optional<Bitmap> Tmain::loadBitmap(const std::string& name) const {
  // A file that is too large, unreadable or no picture the reader knows counts as missing.
  try {
    const std::string path = beside(name);
    if (!ctx_.fs().isFile(path)) return std::nullopt;
    auto size = ctx_.fs().fileSize(path);
    // A size that cannot be read also counts as missing.
    if (!size || *size > kMaxBitmapFileBytes) return std::nullopt;
    const std::string host = hostPath(path);
    if (host.empty()) return std::nullopt;
    return Bitmap::loadFile(host);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void Tmain::FormCreate() {
  SetupState& st = ctx_.state;
  // Cleared first, since FormActivate and FormDeactivate consult it.
  st.exitRequested = false;
  palette_ = StartScreenPalette();

  auto colour = [&](const char* r, const char* g, const char* b, int def) {
    return Color::rgb(ctx_.scriptInteger("main", r, def), ctx_.scriptInteger("main", g, def),
                      ctx_.scriptInteger("main", b, def));
  };
  const std::pair<Label*, Color> lines[] = {{&Lbl_1, colour("1r", "1g", "1b", 255)},
                                            {&Lbl_2, colour("2r", "2g", "2b", 195)},
                                            {&Lbl_3, colour("3r", "3g", "3b", 195)}};
  for (const auto& [label, c] : lines) {
    Font f = label->font();
    f.color = c;
    label->setFont(f);
  }

  st.restartNeeded = 0;
  // The wizard's preparation steps run after the label colours and before the caption; an empty
  // step is skipped.
  if (steps_.defaultFolderAndPreviousInstallation) steps_.defaultFolderAndPreviousInstallation();
  if (steps_.loadSetupTypes) steps_.loadSetupTypes();

  setCaption(ScriptMessage(ctx_, 29));

  const std::string fontName = ctx_.scriptString("main", "font");
  const std::pair<const char*, std::pair<Label*, Label*>> texts[] = {
      {"l1", {&Lbl_1, &Lbl1_shadow}}, {"l2", {&Lbl_2, &Lbl2_shadow}}, {"l3", {&Lbl_3, &Lbl3_shadow}}};
  for (const auto& [key, pair] : texts) {
    const std::string text = ctx_.scriptString("main", key);
    for (Label* label : {pair.first, pair.second}) {
      label->setText(text);
      Font f = label->font();
      f.name = fontName;
      // An empty font name keeps the constructor's Arial; the text is set either way, and each
      // shadow gets its line's text.
      if (!fontName.empty()) label->setFont(f);
    }
  }

  if (ctx_.scriptBool("main", "er", false)) {
    // With main/er the titles move to x=130. Shadow 1 sits two pixels to the right at 132, while
    // shadows 2 and 3 take Lbl_1's left, 130, the same x as their lines.
    for (Label* label : {&Lbl_1, &Lbl_2, &Lbl_3}) label->setLeft(130);
    Lbl1_shadow.setLeft(132);
    Lbl2_shadow.setLeft(Lbl_1.left());
    Lbl3_shadow.setLeft(Lbl_1.left());
  }
  if (!ctx_.scriptBool("main", "sdw", true))
    for (Label* label : {&Lbl1_shadow, &Lbl2_shadow, &Lbl3_shadow}) label->hide();
  // Without main/brd the border is removed, overriding the single border from the constructor.
  if (!ctx_.scriptBool("main", "brd", false)) setBorderStyle(BorderStyle::None);

  const ScreenMetrics screen = app().screen();
  setLeft(0);
  setTop(0);
  setWidth(screen.width);
  setHeight(screen.height);
  setWindowState(WindowState::Maximized);
  Lbl3_shadow.setTop(clientHeight() - 29);
  Lbl_3.setTop(clientHeight() - 30);

  // Sized with 360x280 defaults here; FormActivate resizes it with 20x20 defaults on every
  // activation, so media/vx and media/vy decide when they are set.
  sizeVideoPanel(360, 280);

  // A missing or unreadable file leaves the optional empty, which FormPaint reads as no background
  // or no logo.
  background_ = loadBitmap("vtu10.bmp");
  logo_ = loadBitmap("vtu11.bmp");
}

void Tmain::sizeVideoPanel(int defaultWidth, int defaultHeight) {
  const int w = ctx_.scriptInteger("media", "vx", defaultWidth);
  const int h = ctx_.scriptInteger("media", "vy", defaultHeight);
  // Centres the panel horizontally and keeps its top: screen width 1024 and w 360 give x = 512 -
  // 180 = 332.
  Panel1.setBounds({Nearest(app().screen().width / 2.0 - w / 2.0), Panel1.top(), w, h});
}

void Tmain::FormActivate() {
  // Only the first activation repeats the full-screen placement and honours main/show (Normal
  // instead of Maximized when false).
  if (!activatedOnce_) {
    activatedOnce_ = true;
    const ScreenMetrics screen = app().screen();
    setLeft(0);
    setTop(0);
    setWidth(screen.width);
    setHeight(screen.height);
    setWindowState(ctx_.scriptBool("main", "show", true) ? WindowState::Maximized : WindowState::Normal);
  }
  sizeVideoPanel(20, 20);
  if (ctx_.state.exitRequested) return;
  // Raises the first visible form named Tleader, but not once exit has been requested.
  for (Form* f : app().forms())
    if (f != this && f->name() == "Tleader" && f->visible()) {
      app().setForeground(*f);
      break;
    }
}

void Tmain::FormDeactivate() {
  if (!ctx_.state.exitRequested) app().flash(*this);
}

void Tmain::paintGradient(Canvas& canvas) const {
  const int h = clientHeight();
  // There are 64 bands, each overlapping its neighbours by a pixel: height 630 gives step 10, so
  // band 0 covers y -1..11 and band 63 covers 629..641. A band without a colour keeps the previous
  // brush.
  const double step = h / 63.0;
  for (int i = 0; i <= 63; ++i) {
    // The scheme is read for every band, as the brush is chosen band by band.
    if (auto c = GradientBandColor(ctx_.scriptInteger("media", "v", 1), i)) canvas.setBrushColor(*c);
    const int top = static_cast<int>(i * step) - 1;
    const int bottom = static_cast<int>((i + 1) * step) + 1;
    canvas.fillRect({0, top, clientWidth() + 1, bottom - top});
  }
}

void Tmain::paintBackgroundBitmap(Canvas& canvas) const {
  const Bitmap& b = *background_;
  const ScreenMetrics screen = app().screen();
  switch (ctx_.scriptInteger("media", "txtr", 1)) {
    case 1:
      // An empty bitmap would make the tiling steps zero and the loops endless.
      if (b.empty()) return;
      for (int y = 0; y < screen.height; y += b.height())
        for (int x = 0; x < screen.width; x += b.width()) canvas.draw(x, y, b);
      return;
    case 2:
      canvas.draw(Nearest(screen.width / 2.0 - b.width() / 2.0),
                  Nearest(screen.height / 2.0 - b.height() / 2.0), b);
      return;
    case 3:
      canvas.draw(Nearest(static_cast<double>(clientWidth()) - b.width() - 23), 20, b);
      return;
    case 4:
      canvas.draw(17, clientHeight() - b.height() - (Lbl_3.text().empty() ? 20 : 50), b);
      return;
    default:
      return;
  }
}

void Tmain::FormPaint(Canvas& canvas) {
  canvas.selectPalette(palette_);
  // The gradient is skipped only when a background exists and is tiled over the screen.
  if (!background_ || ctx_.scriptInteger("media", "txtr", 1) != 1) paintGradient(canvas);
  if (background_) paintBackgroundBitmap(canvas);
  if (logo_)
    canvas.draw(ctx_.scriptInteger("media", "m11x", 0), ctx_.scriptInteger("media", "m11y", 0), *logo_);
  // The retained picture of the picture show, so that a later repaint keeps it.
  if (picture_) canvas.draw(picture_->x, picture_->y, picture_->bitmap);
}

void Tmain::AdvancePictureShow(int lowerProgress) {
  // The threshold for the next step is media/t1, t2, ...; the step runs only when lowerProgress is
  // above it, so the default 101 needs a progress above 101. For example, index 0 with t1=10 and
  // progress 11 moves to index 1 and loads vtu0.bmp.
  const int threshold = ctx_.scriptInteger("media", "t" + std::to_string(pictureIndex_ + 1), 101);
  if (threshold >= lowerProgress) return;
  ++pictureIndex_;
  // At the ninth step the retained picture is dropped and the screen repainted; the load below
  // then tries vtu8.bmp and shows it if it exists.
  if (pictureIndex_ == 9) {
    picture_.reset();
    repaint();
  }
  auto bitmap = loadBitmap("vtu" + std::to_string(pictureIndex_ - 1) + ".bmp");
  if (!bitmap) return;  // missing or unreadable: the step is left out
  const ScreenMetrics screen = app().screen();
  const int x = Nearest(screen.width / 2.0 - bitmap->width() / 2.0);
  // The picture's centre sits 25 pixels below a third of the screen height: screen 768 and a
  // picture 200 high give y = 256 - 100 + 25 = 181.
  const int y = Nearest(screen.height / 3.0 - bitmap->height() / 2.0 + 25);
  picture_ = Placed{std::move(*bitmap), x, y};
  repaint();
}

std::string Tmain::SelectMedia() {
  mediaFile_.clear();
  bool video = false;
  // Every candidate is tested, and a later existing file overwrites an earlier one, so vtu.avi
  // wins over vtu.wav, which wins over vtu.mid.
  for (const char* name : {"vtu.mid", "vtu.wav", "vtu.avi"})
    if (ctx_.fs().isFile(beside(name))) {
      mediaFile_ = beside(name);
      video = std::string(name) == "vtu.avi";
    }
  if (video) Panel1.show();
  // With media/lt set, playing is left to a later PlayMedia call.
  if (!mediaFile_.empty() && !ctx_.scriptBool("media", "lt", false)) PlayMedia();
  return mediaFile_;
}

void Tmain::PlayMedia() {
  if (mediaFile_.empty()) return;
  // Failures to open or play are ignored: the installation goes on without sound.
  const std::string host = hostPath(mediaFile_);
  if (!host.empty() && mm.open(host)) mm.play();
}

void Tmain::mmNotify(MediaNotify what) {
  // With media/lp, each successful notification starts playback again, looping the media.
  if (what == MediaNotify::Successful && ctx_.scriptBool("media", "lp", false)) mm.play();
}

void Tmain::FormDestroy() {
  // The palette is emptied and the player closed before the restart step; the script state is
  // reset only after that step has run.
  palette_.entries.clear();
  mm.close();
  if (steps_.offerRestart) steps_.offerRestart();
  ctx_.state.script.reset();
}

}  // namespace setup
