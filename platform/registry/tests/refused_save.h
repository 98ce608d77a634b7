// What a save refused because a wineserver serves the prefix must look like: EBUSY, with a message
// that names the prefix and how to end the server.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/registry/registry.h"

namespace platform::testing {

inline void ExpectSaveRefused(Registry& reg, const std::filesystem::path& prefix) {
  try {
    reg.save();
    ADD_FAILURE() << "saved while the wineserver runs";
  } catch (const std::system_error& e) {
    EXPECT_EQ(e.code(), std::errc::device_or_resource_busy);
    const std::string what = e.what();
    EXPECT_NE(what.find(prefix.string()), std::string::npos) << what;
    EXPECT_NE(what.find("wineserver -k"), std::string::npos) << what;
  }
}

}  // namespace platform::testing
