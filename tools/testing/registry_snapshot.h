// Every value of a registry, for before-and-after comparisons (keys left empty do not count).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/registry/registry.h"
#include "tools/testing/snapshot.h"

namespace kittest {

// Walks each root depth first from its top key (Users from ".Default"); each value becomes one
// entry keyed root, backslash, key path, two backslashes, value name, holding its type number, a
// colon and its data.
inline std::map<std::string, std::string> registryValues(const platform::Registry& reg) {
  using platform::RootKey;
  std::map<std::string, std::string> out;
  std::function<void(RootKey, const std::string&)> walk = [&](RootKey root, const std::string& path) {
    for (const std::string& name : reg.valueNames(root, path)) {
      auto v = reg.readValue(root, path, name);
      out[std::string(platform::rootName(root)) + "\\" + path + "\\\\" + name] =
          std::to_string(v->type) + ":" + v->data;
    }
    // At the top the path is empty, so a subkey's path is its bare name and never starts with a
    // backslash.
    for (const std::string& sub : reg.subkeyNames(root, path))
      walk(root, path.empty() ? sub : path + "\\" + sub);
  };
  walk(RootKey::LocalMachine, "");
  walk(RootKey::CurrentUser, "");
  walk(RootKey::Users, ".Default");
  return out;
}

// The values that differ, one per line.
inline std::string registryDifference(const std::map<std::string, std::string>& before,
                                      const std::map<std::string, std::string>& after) {
  return snapshotDifference(before, after);
}

}  // namespace kittest
