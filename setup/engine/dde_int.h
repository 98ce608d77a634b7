// TDDE: the installer's small client of the DDE management library, made for one request and
// freed right after it. The program-group page asks the shell's program-group service for the
// names of the existing groups through RequestProgramGroups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/dde/ddeml.h"

namespace platform::dde {
class Bus;
}

namespace setup {

class TDDE {
 public:
  static constexpr platform::Millis kRequestTimeout = 7500;

  // Initialises the library in client-only mode; without a bus, or when that fails, the
  // identifier stays 0 and every operation fails.
  explicit TDDE(platform::dde::Bus* bus);
  ~TDDE();
  TDDE(const TDDE&) = delete;
  TDDE& operator=(const TDDE&) = delete;

  std::uint32_t instanceId() const { return instanceId_; }

  // A string handle for the text in the ANSI code page; 0 on failure.
  platform::dde::Hsz MakeHandle(std::string_view text);
  // Releases the handle and sets it to 0.
  void FreeHandle(platform::dde::Hsz& handle);
  // A conversation with default context; 0 on failure.
  platform::dde::HConv Connect(platform::dde::Hsz service, platform::dde::Hsz topic);
  // Ends the conversation and sets the handle to 0.
  void Disconnect(platform::dde::HConv& conversation);
  // A synchronous request of `item` in `format`, waiting at most kRequestTimeout on the bus's clock.
  // Gives the data handle (0 on failure, then `data` is nullptr and `size` 0), the data and its size
  // in bytes.
  platform::dde::HData Request(platform::dde::HConv conversation, platform::dde::Hsz item,
                               std::uint32_t format, const char*& data, std::uint32_t& size);
  // Ends the access to the data (and gives the handle back to the library).
  void ReleaseData(platform::dde::HData data);

 private:
  platform::dde::Ddeml* library_ = nullptr;
  std::uint32_t instanceId_ = 0;
};

// The names in a group-list reply: each name runs up to the next carriage return, and the next one
// starts two characters after it; a last name without a carriage return is taken too. The text
// ends at the first NUL of the data.
std::vector<std::string> SplitGroupReply(std::string_view reply);

// Asks the service "PROGMAN" on topic "PROGMAN" for the item "GROUPS" in plain text and gives the
// group names; no names when there is no bus, no service or no answer in time. Nothing is reported.
std::vector<std::string> RequestProgramGroups(platform::dde::Bus* bus);

}  // namespace setup
