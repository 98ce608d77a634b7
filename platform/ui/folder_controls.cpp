/*
 * DirectoryList shows one Windows path as a list: the drive root, each folder of the path in turn,
 * then the subfolders of the current folder, sorted without regard to case. DriveList lists the
 * drive letters a FolderSource reports and, when it has a linked DirectoryList, moves that list to
 * the chosen drive's root. Every path goes through normalise before it is stored, and depth_ marks
 * where the path items end and the subfolder items begin. Each change of state ends in changed(),
 * and a Change notification fires only when the value really moved.
 */
#include "platform/ui/folder_controls.h"

#include <algorithm>
#include <ostream>

#include "platform/text/ansi.h"

namespace platform::ui {

namespace {
// "c:\a\b\" -> "C:\a\b"; "c:" -> "C:\".
std::string normalise(const std::string& p) {
  // Trailing backslashes are stripped only while more than three characters remain, so a root such
  // as "C:\" keeps its separator.
  std::string s = p;
  for (char& c : s)
    if (c == '/') c = '\\';
  while (s.size() > 3 && s.back() == '\\') s.pop_back();
  if (s.size() >= 2 && s[1] == ':') {
    s[0] = upperAnsi(s[0]);
    if (s.size() == 2) s += '\\';
  }
  return s;
}
}  // namespace

DirectoryList::DirectoryList(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::DirectoryList, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

void DirectoryList::setSource(const FolderSource* s) {
  source_ = s;
  refresh();
}

bool DirectoryList::setDirectory(const std::string& windowsPath) {
  std::string p = normalise(windowsPath);
  // Rejects anything shorter than a drive root or without a drive colon, and every path while no
  // source is set, so directory_ only ever holds a path the source confirmed.
  if (p.size() < 3 || p[1] != ':' || !source_ || !source_->folderExists(p)) return false;
  bool moved = p != directory_;
  directory_ = p;
  refresh();
  if (moved) fire(Notify::Change);
  return true;
}

void DirectoryList::refresh() {
  items_.clear();
  depth_ = 0;
  if (directory_.empty()) {
    changed();
    return;
  }
  // For "C:\a\b" the items become "C:\", "a", "b" and depth_ is 3; subfolders of "C:\a\b" follow
  // from index 3 on.
  items_.push_back(directory_.substr(0, 3));
  std::size_t at = 3;
  while (at < directory_.size()) {
    std::size_t next = directory_.find('\\', at);
    if (next == std::string::npos) next = directory_.size();
    items_.push_back(directory_.substr(at, next - at));
    at = next + 1;
  }
  depth_ = static_cast<int>(items_.size());
  if (source_) {
    auto subs = source_->subfolders(directory_);
    std::sort(subs.begin(), subs.end(),
              [](const std::string& a, const std::string& b) { return compareIgnoreCase(a, b) < 0; });
    items_.insert(items_.end(), subs.begin(), subs.end());
  }
  changed();
}

std::string DirectoryList::pathOf(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  if (index == 0) return items_[0];
  std::string p = items_[0];
  // Items below depth_ are the path itself, so the path is joined up to the index; a subfolder
  // index joins the whole path and then adds that one subfolder.
  int last = index < depth_ ? index : depth_ - 1;
  for (int i = 1; i <= last; ++i) {
    // Skipped after the root item, which already ends in a backslash, so "C:\" plus "a" gives
    // "C:\a" and not "C:\\a".
    if (p.back() != '\\') p += '\\';
    p += items_[static_cast<std::size_t>(i)];
  }
  if (index >= depth_) {
    if (p.back() != '\\') p += '\\';
    p += items_[static_cast<std::size_t>(index)];
  }
  return p;
}

bool DirectoryList::openItem(int index) {
  if (!acceptsInput() || index < 0 || index >= static_cast<int>(items_.size())) return false;
  // DoubleClick fires even when setDirectory refused the path.
  bool ok = setDirectory(pathOf(index));
  fire(Notify::DoubleClick);
  return ok;
}

void DirectoryList::describe(std::ostream& out) const {
  Control::describe(out);
  out << " dir=" << quoted(directory_);
  for (std::size_t i = 0; i < items_.size(); ++i)
    out << "\n    " << (static_cast<int>(i) == currentIndex() ? "> " : "  ")
        << std::string(static_cast<std::size_t>(std::min<int>(static_cast<int>(i), depth_)), ' ')
        << quoted(items_[i]);
}

DriveList::DriveList(Container& parent, std::string name, Rect r)
    : Control(parent, ControlKind::DriveList, std::move(name), r) {
  setTabStop(true);
  setColor(colors::window);
}

void DriveList::setSource(const FolderSource* s) {
  source_ = s;
  refresh();
}

void DriveList::refresh() {
  drives_ = source_ ? source_->drives() : std::vector<char>{};
  std::sort(drives_.begin(), drives_.end());
  changed();
}

std::string DriveList::itemText(int index) const {
  if (index < 0 || index >= static_cast<int>(drives_.size())) return {};
  // Shown lower case with a colon, as "c:", while drives_ and drive_ keep the upper-case letter.
  return std::string(1, lowerAnsi(drives_[static_cast<std::size_t>(index)])) + ":";
}

bool DriveList::setDrive(char letter) {
  letter = upperAnsi(letter);
  // Only a letter the source reported is accepted; the comparison is on the upper-cased letter.
  if (std::find(drives_.begin(), drives_.end(), letter) == drives_.end()) return false;
  bool moved = letter != drive_;
  drive_ = letter;
  // The linked list moves to the drive root only when it is on another drive, so choosing the
  // drive it already shows keeps its folder.
  if (dirList_ && dirList_->drive() != letter) dirList_->setDirectory(std::string(1, letter) + ":\\");
  changed();
  if (moved) fire(Notify::Change);
  return true;
}

void DriveList::describe(std::ostream& out) const {
  Control::describe(out);
  // A drive_ of zero is printed as "none".
  out << " drive=" << (drive_ ? std::string(1, drive_) : std::string("none")) << " drives=";
  for (char d : drives_) out << d;
}

}  // namespace platform::ui
