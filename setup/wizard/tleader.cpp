/*
 * Implements the setup wizard form, whose pages share their state through context_.state. The
 * constructor styles the controls and binds the handlers. FormCreate expands opt.dat into C:\temp,
 * loads the readme and the script texts, and lays out options and setup types before showing page
 * 1. Next and Back step state.page through a chain of if blocks: each block either shows its page
 * through pUpdate or moves the page number on, so one click can pass over several pages. Page 9
 * switches to the progress layout and hands the form to links_.runInstallation.
 */
#include "setup/wizard/tleader.h"

#include <cmath>
#include <exception>

#include "platform/text/ansi.h"
#include "setup/Compress/compress.h"
#include "setup/script/backslash.h"
#include "setup/script/macros.h"
#include "setup/script/script_message.h"
#include "setup/wizard/disk_space.h"
#include "setup/wizard/folder_checks.h"
#include "setup/wizard/setup_types.h"

namespace setup {

using namespace platform::ui;
using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

const char* const kInstallerInfo =
    "vantrel-up 3.5 Pro 32-bit\r"
    "Script-driven installer of the access-point distribution kit.\r"
    "Press F3 or Escape to leave setup at any time.";

namespace {

// A readme longer than this is shown cut: it is a page of text, not a file to install.
constexpr std::int64_t kMaxReadmeBytes = 1024 * 1024;

// Reads at most kMaxReadmeBytes, looping because one read may return fewer bytes than asked, and
// stops at the first zero-byte read. A file that cannot be opened gives the empty string. Bytes
// past the limit are dropped.
std::string readBounded(platform::FileSystem& fs, const std::string& winPath) {
  platform::File f = fs.openRead(winPath);
  if (!f) return {};
  std::string text(static_cast<std::size_t>(kMaxReadmeBytes), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const std::size_t n = f.read(text.data() + got, text.size() - got);
    if (n == 0) break;
    got += n;
  }
  // Trims the buffer to what was actually read, so a 300-byte file gives a 300-character string.
  text.resize(got);
  return text;
}

}  // namespace

std::string OptEntryTarget(const platform::FileSystem& fs, const std::string& entryPath) {
  // Keeps only the part after the last backslash, slash or colon: "docs\\a.txt" gives "a.txt", and
  // "D:" gives "", which is rejected below.
  const std::size_t cut = entryPath.find_last_of("\\/:");
  const std::string name = cut == std::string::npos ? entryPath : entryPath.substr(cut + 1);
  if (name.empty() || name == "." || name == "..") return {};
  const std::string target = "C:\\temp\\" + name;
  // The file system resolves "." and ".." and refuses device names; what it gives must still be
  // a file directly inside C:\temp.
  const auto normal = fs.normalize(target);
  // Compares the folder part case-insensitively, so a normalized "c:\TEMP\x" still counts as
  // inside C:\temp.
  if (!normal || !platform::equalsIgnoreCase(FolderPartWithDelimiter(*normal), "C:\\temp\\")) return {};
  return target;
}

Tleader::Tleader(Application& app, SetupContext& context, Tdlg_folder& folderDialog, WizardLinks links)
    : Form(app, "Tleader"), context_(context), folderDialog_(folderDialog), links_(std::move(links)) {
  setBorderStyle(BorderStyle::Dialog);
  setBorderIcons({.systemMenu = false, .minimize = false, .maximize = false});
  setStayOnTop(true);
  setPosition(FormPosition::ScreenCenter);
  setClientSize({466, 327});

  // Every page panel starts hidden. pUpdate later shows exactly one of them, or P_copy for page 9.
  for (int page = 1; page <= 8; ++page) {
    pagePanel(page)->setBevelOuter(BevelKind::None);
    pagePanel(page)->hide();
  }
  P_copy.setBevelOuter(BevelKind::None);
  P_copy.setSingleBorder(true);
  P_copy.hide();
  Pr_o.setShowText(false);
  Pr_u.setShowText(false);
  p_ref.setBevelOuter(BevelKind::None);
  // Word wrap is turned on for the labels that hold multi-line script texts.
  for (Label* l : {&Lbl_1, &Label1, &Lbl_3, &Lbl_7, &Lbl_6, &Lbl_4, &cfl_standard, &cfl_min, &cfl_custom,
                   &Lbl_8, &Lbl_10, &Label2, &Lbl_12, &Lbl_14})
    l->setWordWrap(true);
  for (Label* l : {&Lbl_need2z, &Lbl_free2z, &Lbl_needz, &Lbl_freez}) l->setAlignment(Alignment::Right);
  memo.setReadOnly(true);
  memo.setScrollBars(ScrollBars::Vertical);
  memo.setColor(colors::buttonFace);
  m_start.setReadOnly(true);
  m_start.setWordWrap(false);
  m_start.setScrollBars(ScrollBars::Vertical);
  m_start.setColor(colors::buttonFace);
  Panel1.setBevelOuter(BevelKind::Lowered);
  Group.setBevelOuter(BevelKind::None);
  Group.setColor(colors::window);
  Edt_prggroup.setMaxLength(40);
  lstprggrp.setSorted(true);
  cf_standard.setChecked(true);
  // Option boxes stay hidden until SetUpOptions gives them a name. Their key handler routes
  // Escape, F3, F4 and F12 to wizardKey like the buttons do.
  for (int i = 1; i <= 9; ++i) {
    option(i).hide();
    option(i).onClick = bind(this, &Tleader::Opt_1Click);
    option(i).onKeyDown = bind(this, &Tleader::Btn_weiterKeyDown);
  }
  for (RadioButton* r : {&cf_standard, &cf_min, &cf_custom})
    r->onClick = bind(this, &Tleader::cf_standardClick);
  // Back starts disabled because the wizard opens on page 1.
  Btn_back.setEnabled(false);
  Btn_weiter.setDefault(true);

  Btn_weiter.onClick = bind(this, &Tleader::Btn_weiterClick);
  Btn_back.onClick = bind(this, &Tleader::Btn_backClick);
  Btn_exit.onClick = bind(this, &Tleader::Btn_exitClick);
  btn_exit2.onClick = bind(this, &Tleader::Btn_exitClick);
  for (Control* c :
       std::initializer_list<Control*>{&Btn_back, &Btn_weiter, &Btn_exit, &btn_exit2, &Edt_prggroup})
    c->onKeyDown = bind(this, &Tleader::Btn_weiterKeyDown);
  Btn_folder.onClick = bind(this, &Tleader::Btn_folderClick);
  edt_verz.onChange = bind(this, &Tleader::edt_verzChange);
  lstprggrp.onClick = bind(this, &Tleader::lstprggrpClick);
  onCreate = bind(this, &Tleader::FormCreate);
  onActivate = bind(this, &Tleader::FormActivate);
}

CheckBox& Tleader::option(int i) {
  CheckBox* boxes[] = {&Opt_1, &Opt_2, &Opt_3, &Opt_4, &Opt_5, &Opt_6, &Opt_7, &Opt_8, &Opt_9};
  // Valid only for i from 1 to 9; other values index outside the array.
  return *boxes[i - 1];
}

Panel* Tleader::pagePanel(int page) {
  Panel* panels[] = {&Ebn_welcome,    &Ebn_readme,   &Ebn_folder, &Ebn_configuration,
                     &Ebn_components, &Ebn_prggroup, &ebn_reg,    &Ebn_start};
  // Returns nullptr outside 1 to 8. The callers in this file only loop over that range.
  return page >= 1 && page <= 8 ? panels[page - 1] : nullptr;
}

std::string Tleader::message(int n) const {
  return ScriptMessage(context_, n);
}

int Tleader::R(double x) const {
  // Rounds through RoundHalfEven and converts to int. It is used for every layout size that is
  // derived from ref().
  return static_cast<int>(RoundHalfEven(x));
}

// ---------------------------------------------------------------------------------------------
// Creation

void Tleader::FormCreate() {
  SetupState& s = context_.state;
  {
    // The busy cursor covers the loading steps only. The block ends before show(), so the cursor
    // is back before the form appears.
    BusyCursor hourglass(app());
    s.uninstallEnabled = context_.scriptBool("uninst", "yes", true);
    // Must run before loadReadme, because the readme is looked for first at C:\temp\vtu.txt, where
    // opt.dat entries are written.
    expandOptArchive();
    s.rollbackOnExit = false;
    loadReadme();
    FillGroupList();

    btn_exit2.setText(message(56) + " (F3)");
    Lbl_u.setText(message(60));
    Btn_folder.setText(message(24));
    Btn_back.setText(message(12));
    Btn_weiter.setText(message(17));
    Btn_exit.setText(message(56));
    Lbl_1.setText(message(36));

    const int total = context_.scriptInteger("leader", "total", 0);
    std::string welcome;
    // The index of the last line; bounded like every counted script section.
    for (int i = 0; i <= total && i < 1000; ++i)
      welcome += ExpandMacros(context_, context_.scriptString("leader", "m" + std::to_string(i))) + "\r";
    Label1.setText(welcome);
    Font f = Label1.font();
    // The welcome text colour comes from the script's r, g and b values, each defaulting to 195.
    f.color =
        Color::rgb(context_.scriptInteger("leader", "r", 195), context_.scriptInteger("leader", "g", 195),
                   context_.scriptInteger("leader", "b", 195));
    Label1.setFont(f);

    Lbl_3.setText(message(37));
    Lbl_8.setText(message(47));
    Lbl_9.setText(message(49));
    for (Label* l : {&Lbl_need, &Lbl_need2}) l->setText(message(25));
    for (Label* l : {&Lbl_free, &Lbl_free2}) l->setText(message(26));
    edt_verz.setText(s.installDir);
    Lbl_6.setText(message(38));
    Lbl_7.setText(message(39));
    Label2.setText(message(46));
    Label4.setText(message(10));
    Edt_prggroup.setText(s.programGroup);
    Lbl_10.setText(message(50));
    Lbl_11.setText(message(51));
    Lbl_12.setText(message(52));
    Lbl_13.setText(message(48));
    Lbl_14.setText(message(19));

    SetUpOptions();
    ArrangeSetupTypes();

    bool picture = false;
    // The picture is used only when the path maps to a host path and is a file that loads as a
    // bitmap. Otherwise narrowLayout closes the gap on the left.
    if (const auto host = context_.fs().toHost(s.exeDir + "vtu12.bmp");
        host && context_.fs().isFile(s.exeDir + "vtu12.bmp")) {
      if (auto bmp = Bitmap::loadFile(host->string())) {
        Img_Setup.setCenter(context_.scriptBool("media", "dlgc", true));
        Img_Setup.setBitmap(std::move(*bmp));
        picture = true;
      }
    }
    if (!picture) narrowLayout();

    // The wizard always starts on page 1; pUpdate shows its panel and sets its caption.
    s.page = 1;
    pUpdate();
  }
  show();
  const std::string msg1 = context_.scriptString("software", "msg1");
  // The optional script message box comes after show(), so it appears over the visible wizard.
  if (!msg1.empty())
    app().messageBox(ExpandMacros(context_, msg1),
                     ExpandMacros(context_, context_.scriptString("software", "msg1t")), MessageButtons::Ok,
                     MessageIcon::Information);
  startMedia();
}

void Tleader::expandOptArchive() {
  const std::string archive = context_.state.sourceDir + "opt.dat";
  if (!context_.fs().isFile(archive)) return;
  TCompress C(context_.fs(), &app());
  // Rewrites each entry's target path, but only while state.phase is -1. A name rejected by
  // OptEntryTarget becomes empty, so the entry is skipped.
  C.OnCheckFile = [this](std::string& path, TCProcessMode) {
    if (context_.state.phase != -1) return;
    path = OptEntryTarget(context_.fs(), path);
    // Only files that did not exist before are recorded, so the close-down never deletes a file
    // the expansion replaced.
    if (!path.empty() && !context_.fs().exists(path)) temporaryFiles_.push_back(path);
  };
  try {
    C.ExpandEntries(archive);
  } catch (const std::exception&) {
    // A damaged opt.dat leaves out what it did not deliver; the wizard goes on without it.
  }
}

void Tleader::loadReadme() {
  platform::FileSystem& fs = context_.fs();
  std::string file;
  // A readme in C:\temp takes precedence. Otherwise the script's media/readme name is looked up
  // next to the executable, with "_" as the default name.
  if (fs.isFile("C:\\temp\\vtu.txt")) {
    file = "C:\\temp\\vtu.txt";
  } else {
    const std::string named = context_.state.exeDir + context_.scriptString("media", "readme", "_");
    if (fs.isFile(named)) file = named;
  }
  // With no file found, the memo stays empty, and Next then passes over the readme page.
  if (!file.empty()) memo.setText(readBounded(fs, file));
}

void Tleader::narrowLayout() {
  // Uses ref() as the scale unit. With ref() = 100, the line starts at 5, the pages at 7, the form
  // is 10 + 314 = 324 wide, and Next sits at 5 + 7 + 85 = 97.
  strich.setLeft(R(ref() * 0.05));
  Ebn_welcome.setLeft(strich.left() + 2);
  setWidth(R(ref() * 0.10) + Ebn_welcome.width());
  Btn_back.setLeft(Ebn_welcome.left());
  Btn_weiter.setLeft(R(ref() * 0.05) + Btn_back.left() + Btn_back.width());
  Btn_exit.setLeft(width() - Btn_exit.width() - R(ref() * 0.10));
  for (int page = 2; page <= 8; ++page) pagePanel(page)->setLeft(Ebn_welcome.left());
}

void Tleader::startMedia() {
  if (links_.selectMedia) links_.selectMedia();
}

// ---------------------------------------------------------------------------------------------
// Setup types and options

void Tleader::setOptionChecked(int i, bool checked) {
  CheckBox& box = option(i);
  // Nothing happens when the state already matches. After a real change, the need figures are
  // recomputed by Opt_1Click.
  if (box.checked() == checked) return;
  box.setChecked(checked);
  Opt_1Click();
}

void Tleader::checkType(RadioButton& r) {
  r.setChecked(true);
  cf_standardClick();
}

void Tleader::SetUpOptions() {
  SetupState& s = context_.state;
  // Start from the custom preset; ApplySetupType later replaces it with the preset of the chosen
  // type.
  for (int i = 1; i <= 9; ++i) setOptionChecked(i, s.presetCustom[i - 1]);
  s.option1Locked = context_.scriptBool("software", "Opt1_locked", true);
  for (int i = 1; i <= 9; ++i) {
    const std::string name = context_.scriptString("software", "Opt" + std::to_string(i) + "_name");
    option(i).setText(name);
    // An option with no script name is hidden and takes no part in the wizard.
    option(i).setVisible(!name.empty());
  }
}

void Tleader::ArrangeSetupTypes() {
  const SetupState& s = context_.state;
  Lbl_4.setText(message(40));
  cf_standard.setText(message(41));
  cf_min.setText(message(42));
  cf_custom.setText(message(43));
  cfl_standard.setText(message(44));
  cfl_min.setText(message(45));
  cfl_custom.setText(message(47));
  // The missing type's slot is reused. custom moves to min's top before min moves up to
  // standard's, so the list stays in order without a gap.
  if (!s.typeStandardAvailable) {
    cf_standard.hide();
    cfl_standard.hide();
    cf_custom.setTop(cf_min.top());
    cfl_custom.setTop(cfl_min.top());
    cf_min.setTop(cf_standard.top());
    cfl_min.setTop(cfl_standard.top());
    checkType(cf_min);
  }
  // When both standard and min are missing, custom ends up at standard's old top (2), because
  // min's top was already moved there.
  if (!s.typeMinimumAvailable) {
    cf_min.hide();
    cfl_min.hide();
    cf_custom.setTop(cf_min.top());
    cfl_custom.setTop(cfl_min.top());
    if (!s.typeStandardAvailable) checkType(cf_custom);
  }
  if (!s.typeCustomAvailable) {
    cf_custom.hide();
    cfl_custom.hide();
  }
}

void Tleader::Opt_1Click() {
  const SetupState& s = context_.state;
  // A locked first option cannot be unchecked: any click on it puts the check back.
  if (s.option1Locked) Opt_1.setChecked(true);
  std::int32_t a = s.compressionSize;
  for (int i = 1; i <= 9; ++i)
    if (option(i).checked()) a = AddWrapping(a, s.optionSpace[i - 1]);
  const std::string mb = std::to_string(MegabytesPlusOne(a));
  Lbl_need2z.setText(mb);
  Lbl_needz.setText(mb);
}

void Tleader::cf_standardClick() {
  const SetupState& s = context_.state;
  // Picks the total of the checked type; when neither standard nor min is checked, custom's total
  // is used.
  const std::int32_t total = cf_standard.checked() ? s.totalStandard
                             : cf_min.checked()    ? s.totalMinimum
                                                   : s.totalCustom;
  Lbl_need2z.setText(std::to_string(MegabytesRounded(total)));
}

void Tleader::ShowSpaceFigures() {
  const std::int64_t f = FreeMegabytes(context_.fs(), edt_verz.text());
  // When free space cannot be determined, the free labels keep their previous text, which is "---"
  // at the start.
  if (f != kFreeSpaceUnknown) {
    Lbl_free2z.setText(std::to_string(f));
    Lbl_freez.setText(std::to_string(f));
  }
  // The need shown here always comes from the standard total, whatever type is currently checked.
  const std::string need = std::to_string(MegabytesPlusOne(context_.state.totalStandard));
  Lbl_need2z.setText(need);
  Lbl_needz.setText(need);
}

void Tleader::ApplySetupType() {
  SetupState& s = context_.state;
  const OptionFlags* preset = &s.presetCustom;
  if (cf_standard.checked()) {
    s.requiredBytes = s.totalStandard;
    preset = &s.presetStandard;
  } else if (cf_min.checked()) {
    s.requiredBytes = s.totalMinimum;
    preset = &s.presetMinimum;
  } else {
    // For custom, the need starts as the compression size plus option 1's space when it is locked.
    // CollectSelection recomputes it from the ticked boxes.
    s.requiredBytes = AddWrapping(s.option1Locked ? s.optionSpace[0] : 0, s.compressionSize);
  }
  // Applies the chosen type's preset to the boxes; each change updates the need figures.
  for (int i = 1; i <= 9; ++i) setOptionChecked(i, (*preset)[i - 1]);
  // The space warning is given only once the user has edited the folder field.
  if (s.folderEdited) SpaceWarning(context_, app(), edt_verz.text(), s.requiredBytes);
}

void Tleader::CollectSelection() {
  SetupState& s = context_.state;
  for (int i = 1; i <= 9; ++i) s.selected[i - 1] = option(i).checked();
  const std::string w = context_.scriptString("ifthenelse", "winver", "%vtu%");
  // When the script's winver matches the expanded %WinVer%, the c1 to c9 entries can switch
  // options on. They never switch one off.
  if (w == ExpandMacros(context_, "%WinVer%"))
    for (int i = 1; i <= 9; ++i)
      if (!s.selected[i - 1])
        s.selected[i - 1] = context_.scriptBool("ifthenelse", "c" + std::to_string(i), false);
  const std::string v = context_.scriptString("ifthenelse", "setupver", "%vtu%");
  if (v == ExpandMacros(context_, "%SetupVer%"))
    for (int i = 1; i <= 9; ++i)
      if (!s.selected[i - 1])
        s.selected[i - 1] = context_.scriptBool("ifthenelse", "v" + std::to_string(i), false);
  // Recomputes the required bytes from the final selection, after the script conditions have been
  // added.
  s.requiredBytes = s.compressionSize;
  for (int i = 0; i < kOptionCount; ++i)
    if (s.selected[i]) s.requiredBytes = AddWrapping(s.requiredBytes, s.optionSpace[i]);
  if (s.folderEdited) SpaceWarning(context_, app(), edt_verz.text(), s.requiredBytes);
}

// ---------------------------------------------------------------------------------------------
// Folder and program group

void Tleader::edt_verzChange() {
  context_.state.folderEdited = true;
}

void Tleader::Btn_folderClick() {
  // The chosen folder is taken only when the dialog ends with OK.
  if (folderDialog_.showModal() == modal::ok) edt_verz.setText(folderDialog_.chosenFolder());
}

bool Tleader::CheckFolderField() {
  const FieldCheck r = CheckFolderText(context_, edt_verz.text());
  // The checked text is written back even when the check fails, so the field shows what was
  // examined.
  edt_verz.setText(r.text);
  if (!r.message) return true;
  app().messageBox(*r.message, "Setup", MessageButtons::Ok, MessageIcon::Information);
  return false;
}

void Tleader::FillGroupList() {
  for (const std::string& name : ProgramGroupNames(context_, links_.requestProgramGroups))
    lstprggrp.addItem(name);
}

bool Tleader::CheckGroupField() {
  const FieldCheck r = CheckGroupText(context_, Edt_prggroup.text());
  Edt_prggroup.setText(r.text);
  if (!r.message) return true;
  app().messageBox(*r.message, "Setup", MessageButtons::Ok, MessageIcon::Information);
  return false;
}

void Tleader::lstprggrpClick() {
  const int i = lstprggrp.itemIndex();
  // An index of -1 means no item is selected, and the field is left unchanged.
  if (i >= 0) Edt_prggroup.setText(lstprggrp.item(i));
}

// ---------------------------------------------------------------------------------------------
// Pages

void Tleader::pUpdate() {
  // Caption message numbers for pages 1 to 8, indexed by page - 1.
  static const int kCaptions[] = {30, 53, 31, 32, 33, 34, 9, 35};
  const int page = context_.state.page;
  // Back stays disabled on the progress layout: the run has begun and cannot be walked back into.
  if (page != 9) Btn_back.setEnabled(true);
  for (int p = 1; p <= 8; ++p) pagePanel(p)->hide();
  // Back is turned on first and then turned off again on page 1, so it is enabled on pages 2 to 8.
  if (page == 1) Btn_back.setEnabled(false);
  if (page >= 1 && page <= 8) {
    pagePanel(page)->show();
    setCaption(message(kCaptions[page - 1]));
  } else if (page == 9) {
    hide();
    setCaption(context_.state.softwareName);
    P_copy.show();
    setWidth(P_copy.width());
    setHeight(R(ref() * 1.03));
    show();
    setTop(R(app().screen().height * 2.0 / 3.0) + 5);
  }
}

void Tleader::writeSummary() {
  m_start.clear();
  // Reports standard, min or custom, whichever is checked, with custom as the fallback.
  RadioButton* type = cf_standard.checked() ? &cf_standard : cf_min.checked() ? &cf_min : &cf_custom;
  m_start.addLine(message(32) + ": " + type->text());
  for (int i = 1; i <= 9; ++i)
    if (option(i).checked()) m_start.addLine("         " + option(i).text());
  if (!edt_verz.text().empty()) {
    m_start.addLine("");
    m_start.addLine(message(57) + " \"" + edt_verz.text() + "\"");
  }
  if (context_.state.groupPageApplies) {
    m_start.addLine("");
    // The group line appears only when the group page was shown on this pass.
    m_start.addLine(message(63) + ": \"" + Edt_prggroup.text() + "\"");
  }
}

void Tleader::Btn_weiterClick() {
  SetupState& s = context_.state;
  auto anyOptionSpace = [&] {
    for (std::int32_t v : s.optionSpace)
      if (v > 0) return true;
    return false;
  };
  const bool nameAsked = context_.scriptBool("URS", "name", false);
  // The page number moves ahead first. Each block below then either shows that page or moves on to
  // the next one.
  s.page = static_cast<std::uint8_t>(s.page + 1);

  if (s.page == 2) {
    auto warn = [&](const char* key) {
      app().messageBox(context_.scriptString("syspara", key), "Setup", MessageButtons::Ok, MessageIcon::None);
    };
    const ScreenMetrics screen = app().screen();
    if (context_.scriptInteger("syspara", "ramsize", 0) > 2) warn("ram");
    if (context_.scriptInteger("syspara", "cdepth", 0) > screen.bitsPerPixel) warn("cdepthtxt");
    // Compares against the geometric mean of the screen sides plus one, truncated. For 1024 x 768,
    // that is 32 × 27.71 + 1 ≈ 887.8, so 887.
    const auto resolution = static_cast<std::int64_t>(std::trunc(
        std::sqrt(static_cast<double>(screen.width)) * std::sqrt(static_cast<double>(screen.height)) + 1));
    if (context_.scriptInteger("syspara", "scrres", 0) > resolution) warn("scrrestxt");
    // The readme page is shown only when the memo has text.
    if (memo.lineCount() >= 1) return pUpdate();
    s.page = 3;
  }
  if (s.page == 3) {
    // The folder page is skipped when the script fixes the folder, or when there is neither an
    // uninstaller nor any option space.
    if (context_.scriptBool("software", "fix", false)) {
      s.page = 4;
    } else if (s.uninstallEnabled || anyOptionSpace()) {
      return pUpdate();
    } else {
      s.page = 4;
    }
  }
  if (s.page == 4) {
    // When the folder is rejected, the page goes back to 3 and no pUpdate follows, so the folder
    // page stays on screen.
    if (!CheckFolderField()) {
      s.page = 3;
      return;
    }
    if (s.folderEdited) SpaceWarning(context_, app(), edt_verz.text(), s.totalMinimum);
    // Examples: only standard → hidden; only min → shown; standard plus custom → shown.
    // ShowSpaceFigures runs in both cases.
    const bool show = (s.typeMinimumAvailable || s.typeCustomAvailable) &&
                      (s.typeStandardAvailable || s.typeMinimumAvailable);
    if (!show) s.page = 5;
    ShowSpaceFigures();
    if (show) return pUpdate();
  }
  if (s.page == 5) {
    ApplySetupType();
    // The components page is shown only for the custom type; the other types have already applied
    // their preset.
    if (cf_custom.checked()) return pUpdate();
    s.page = 6;
  }
  if (s.page == 6) {
    CollectSelection();
    s.groupPageApplies = false;
    bool applies = false;
    // The group page applies when any selected option has items. Otherwise the uninst/prggrp
    // value, which defaults to true, decides.
    for (int i = 0; i < kOptionCount && !applies; ++i) applies = s.selected[i] && s.optionHasItems[i];
    if (!applies) {
      if (context_.scriptBool("uninst", "prggrp", true))
        applies = true;
      else if (s.typeCustomAvailable)
        applies = false;
      else
        applies = (cf_standard.checked() && s.optionHasItems[0]) || (cf_min.checked() && s.optionHasItems[1]);
    }
    if (applies) {
      s.groupPageApplies = true;
      return pUpdate();
    }
    s.page = 7;
  }
  if (s.page == 7) {
    // The group field is checked only when its page was shown. On failure, the wizard stays on
    // page 6.
    if (s.groupPageApplies && !CheckGroupField()) {
      s.page = 6;
      return;
    }
    if (nameAsked) return pUpdate();
    s.page = 8;
  }
  if (s.page == 8) {
    // When a name is asked for, an empty name keeps the wizard on the user page.
    if (nameAsked && Edit1.text().empty()) {
      app().messageBox(message(5) + "\r" + message(22), app().title(), MessageButtons::Ok, MessageIcon::None);
      s.page = 7;
      return;
    }
    s.userName = Edit1.text();
    writeSummary();
    return pUpdate();
  }
  if (s.page == 9) {
    // Both buttons are disabled before the run starts, so the user cannot navigate the wizard
    // during the installation.
    Btn_weiter.setEnabled(false);
    Btn_back.setEnabled(false);
    pUpdate();
    if (links_.runInstallation) links_.runInstallation(*this);
  }
}

void Tleader::Btn_backClick() {
  SetupState& s = context_.state;
  // Back mirrors Next's skip rules block by block, so it returns to the last page that Next would
  // have shown.
  s.page = static_cast<std::uint8_t>(s.page - 1);
  if (s.page == 7) {
    if (context_.scriptBool("URS", "name", false)) return pUpdate();
    s.page = 6;
  }
  if (s.page == 6) {
    if (s.groupPageApplies) return pUpdate();
    s.page = 5;
  }
  if (s.page == 5) {
    if (cf_custom.checked()) return pUpdate();
    s.page = 4;
  }
  if (s.page == 4) {
    const int offered =
        int(s.typeStandardAvailable) + int(s.typeMinimumAvailable) + int(s.typeCustomAvailable);
    // Here the setup type page counts as shown when at least two types are offered.
    if (offered >= 2) return pUpdate();
    s.page = 3;
  }
  if (s.page == 3) {
    bool anySpace = false;
    for (std::int32_t v : s.optionSpace) anySpace = anySpace || v > 0;
    if (context_.scriptBool("software", "fix", false)) {
      s.page = 2;
    } else if (s.uninstallEnabled || anySpace) {
      return pUpdate();
    } else {
      s.page = 2;
    }
  }
  if (s.page == 2) {
    // The readme page is returned to only when the memo holds text; otherwise Back lands on page
    // 1.
    if (memo.lineCount() >= 1) return pUpdate();
    s.page = 1;
  }
  if (s.page == 1) pUpdate();
}

void Tleader::Btn_exitClick() {
  SetupState& s = context_.state;
  // Any answer other than Yes leaves the wizard untouched.
  if (app().messageBox(message(27), "Setup", MessageButtons::YesNo, MessageIcon::Question) !=
      MessageResult::Yes)
    return;
  if (links_.closeMedia) links_.closeMedia();
  if (s.installRunning) {
    // Rollback is marked only when the installation has started and uninstall is enabled.
    if (s.uninstallEnabled) s.rollbackOnExit = true;
    setCaption(message(58));
  }
  close();
  if (links_.destroyStartScreen) links_.destroyStartScreen();
  app().terminate();
  s.exitRequested = true;
}

void Tleader::Btn_weiterKeyDown(Control&, Key& key, ShiftState) {
  wizardKey(key);
}

void Tleader::wizardKey(Key& key) {
  // Escape, F3 and F4 ask to leave setup; F12 shows the installer info. Setting the key to None
  // consumes it.
  if (key == Key::Escape || key == Key::F3 || key == Key::F4) {
    key = Key::None;
    Btn_exitClick();
  } else if (key == Key::F12) {
    key = Key::None;
    app().messageBox(kInstallerInfo, "Info", MessageButtons::Ok, MessageIcon::Information);
  }
}

bool Tleader::defaultKeyHandling(Key k, ShiftState s) {
  // The window's own key handler: keys that reach the form while no control has the focus.
  if (!focusedControl()) {
    Key key = k;
    wizardKey(key);
    if (key == Key::None) return true;
  }
  return Form::defaultKeyHandling(k, s);
}

void Tleader::FormActivate() {
  // Runs on the first activation only, so later activations never move the form.
  if (activatedOnce_) return;
  activatedOnce_ = true;
  // The minimum top is R(ref() * 0.75) for a borderless form and R(ref() * 0.97) otherwise. With
  // ref() = 100, these are 75 and 97.
  const int limit = borderStyle() == BorderStyle::None ? R(ref() * 0.75) : R(ref() * 0.97);
  if (top() < limit) setTop(limit);
}

}  // namespace setup
