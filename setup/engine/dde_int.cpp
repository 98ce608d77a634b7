/*
 * A thin client of the DDE management library that lives for a single request. TDDE keeps the
 * instance identifier, which is set only when initialisation succeeds. Every method checks it, so
 * after a failed start each call returns 0 or does nothing. RequestProgramGroups builds string
 * handles, connects, requests the group list, splits it with SplitGroupReply and then releases
 * everything, whether or not each step succeeded.
 */
#include "setup/engine/dde_int.h"

#include "platform/dde/bus.h"

namespace setup {

using platform::dde::HConv;
using platform::dde::HData;
using platform::dde::Hsz;

TDDE::TDDE(platform::dde::Bus* bus) {
  if (!bus) return;
  platform::dde::InstanceId id = 0;
  if (bus->library().initialize(id, platform::dde::kAppCmdClientOnly) != platform::dde::dmlerr::NoError)
    return;
  // library_ and the identifier are set only on success, so the destructor uninitialises only an
  // instance that was started.
  library_ = &bus->library();
  instanceId_ = id;
}

TDDE::~TDDE() {
  if (instanceId_ != 0) library_->uninitialize(instanceId_);
}

Hsz TDDE::MakeHandle(std::string_view text) {
  if (instanceId_ == 0) return 0;
  return library_->createStringHandle(instanceId_, text, platform::dde::kCpWinAnsi);
}

void TDDE::FreeHandle(Hsz& handle) {
  if (instanceId_ != 0 && handle != 0) library_->freeStringHandle(instanceId_, handle);
  // Zeroing the handle makes a second FreeHandle on it do nothing.
  handle = 0;
}

HConv TDDE::Connect(Hsz service, Hsz topic) {
  if (instanceId_ == 0) return 0;
  return library_->connect(instanceId_, service, topic);
}

void TDDE::Disconnect(HConv& conversation) {
  if (instanceId_ != 0 && conversation != 0) library_->disconnect(conversation);
  conversation = 0;
}

HData TDDE::Request(HConv conversation, Hsz item, std::uint32_t format, const char*& data,
                    std::uint32_t& size) {
  // The out-parameters are cleared first, so every early return leaves them as nullptr and 0.
  data = nullptr;
  size = 0;
  if (instanceId_ == 0 || conversation == 0) return 0;
  HData handle =
      library_->clientTransaction(nullptr, 0, conversation, item, format, platform::dde::kXtypRequest,
                                  static_cast<std::uint32_t>(kRequestTimeout));
  if (handle == 0) return 0;
  // The pointer stays usable until ReleaseData unaccesses and frees the handle.
  data = library_->accessData(handle, &size);
  if (!data) size = 0;
  return handle;
}

void TDDE::ReleaseData(HData data) {
  if (instanceId_ == 0 || data == 0) return;
  library_->unaccessData(data);
  library_->freeDataHandle(data);
}

std::vector<std::string> SplitGroupReply(std::string_view reply) {
  // Without a NUL, find gives npos and the whole reply is kept.
  std::string_view rest = reply.substr(0, reply.find('\0'));
  std::vector<std::string> names;
  while (!rest.empty()) {
    std::size_t cr = rest.find('\r');
    if (cr == std::string_view::npos) {
      names.emplace_back(rest);
      break;
    }
    names.emplace_back(rest.substr(0, cr));
    // Skips the carriage return and the one character after it: "A\r\nB" gives "A" and "B", and
    // "A\r" gives just "A".
    rest = cr + 2 < rest.size() ? rest.substr(cr + 2) : std::string_view();
  }
  return names;
}

std::vector<std::string> RequestProgramGroups(platform::dde::Bus* bus) {
  TDDE dde(bus);
  Hsz service = dde.MakeHandle("PROGMAN");
  Hsz topic = dde.MakeHandle("PROGMAN");
  Hsz item = dde.MakeHandle("GROUPS");
  std::vector<std::string> names;
  HConv conversation = dde.Connect(service, topic);
  HData handle = 0;
  if (conversation != 0) {
    const char* data = nullptr;
    std::uint32_t size = 0;
    handle = dde.Request(conversation, item, platform::dde::kCfText, data, size);
    if (handle != 0 && data) names = SplitGroupReply(std::string_view(data, size));
  }
  // Cleanup runs on every path because each call ignores a 0 handle. The data is released before
  // disconnecting.
  dde.ReleaseData(handle);
  dde.Disconnect(conversation);
  dde.FreeHandle(service);
  dde.FreeHandle(topic);
  dde.FreeHandle(item);
  return names;
}

}  // namespace setup
