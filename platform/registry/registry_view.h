// The 32-bit view of a 64-bit machine's registry, as a 32-bit program on 64-bit Windows (and in a
// 64-bit Wine prefix) sees it:
// - HKLM\Software\X is HKLM\Software\Wow6432Node\X,
// - except the keys Windows shares between the views (App Paths, Fonts, Policies ...; the list
//   Wine 8 links from Wow6432Node to the 64-bit keys), which stay where they are;
// - HKLM\Software\Classes (and so HKEY_CLASSES_ROOT) is shared, except CLSID, DirectShow,
//   Interface, Media Type, MediaFoundation and any other key Software\Classes\Wow6432Node holds
//   of its own, which are redirected there;
// - a path that names Wow6432Node itself is taken as it is;
// - nothing outside HKLM\Software moves, HKCU included (Wine 8 does not redirect
//   HKCU\Software\Classes, so neither do we: what we write is where a 32-bit program under Wine
//   looks).
// A 32-bit machine has one view only.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

enum class RegistryView {
  Native,  // the machine's own view: the 64-bit one on a 64-bit machine, the only one on 32-bit
  Bits32,  // what a 32-bit program sees
};

namespace regview {

using Path = std::vector<std::u16string>;

// Whether the machine hive holds `path` as a key of its own (not a link to another one).
using KeyTest = std::function<bool(const Path& path)>;

// Where a 32-bit program's path in the machine hive (HKLM-relative, "Software\..." ) lands in the
// 64-bit machine's hive.
Path redirectMachinePath(const Path& path, const KeyTest& ownKey);

// The keys shared by both views, relative to HKLM\Software, as a 32-bit program names them, each
// with the 64-bit key it stands for.
struct SharedKey {
  std::u16string_view path32;
  std::u16string_view path64;
};
const std::vector<SharedKey>& sharedKeys();

}  // namespace regview
}  // namespace platform
