// Feeds CAccessPoint answers built from the fuzzer's bytes: variables of any type and length,
// any error status, matching or foreign request ids, repeated or missing answers. The object
// must come out of every operation idle and consistent.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/clock/clock.h"
#include "platform/net/memory_network.h"
#include "platform/snmp/ber.h"
#include "platform/ui/message_box.h"
#include "snmp/access/access_point.h"

namespace {

namespace ber = platform::snmp::ber;

// Hands out the fuzzer input one byte at a time and yields 0 once it is used up, so callers can
// keep asking without bounds checks.
class Bytes {
 public:
  Bytes(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
  bool empty() const { return n_ == 0; }
  std::uint8_t next() {
    if (n_ == 0) return 0;
    --n_;
    return *d_++;
  }

 private:
  const std::uint8_t* d_;
  std::size_t n_;
};

class SilentBoxes final : public platform::MessageBoxService {
 public:
  platform::MessageResult messageBox(const std::string&, const std::string&, platform::MessageButtons,
                                     platform::MessageIcon) override {
    return platform::MessageResult::Ok;
  }
};

ber::Value valueFrom(Bytes& in, const ber::Value& asked) {
  // Kind 0 keeps the value the request carried; kinds 1 to 4 give an INTEGER, OCTET STRING,
  // IpAddress or Gauge, and kind 5 gives a NULL.
  const std::uint8_t kind = in.next() % 6;
  // Up to 299 bytes, past every size the access layer accepts.
  const std::size_t len = (in.next() | in.next() << 8) % 300;
  std::vector<std::uint8_t> b;
  // The bytes are taken whatever the kind, so every kind uses up the same stretch of input.
  for (std::size_t i = 0; i < len; ++i) b.push_back(in.next());
  switch (kind) {
    case 0:
      return asked;
    case 1:
      return ber::Value::integer(
          static_cast<std::int32_t>(in.next() << 24 | in.next() << 16 | in.next() << 8 | in.next()));
    case 2:
      return ber::Value::octets(b);
    case 3:
      // Only two input bytes feed the address.
      return ber::Value::ipAddress(static_cast<std::uint32_t>(in.next() << 24 | in.next()));
    case 4:
      return ber::Value::unsignedValue(ber::Tag::Gauge, in.next());
    default:
      return ber::Value::null();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  Bytes in(data + 1, size - 1);
  // The first byte chooses one of 14 operations; 13 falls to discovery in the switch's default.
  const int op = data[0] % 14;

  platform::VirtualClock clock;
  platform::MemoryNetwork network(clock);
  SilentBoxes boxes;
  manager::AccessPointOptions options;
  // The agent port and the loopback broadcast address keep all traffic on the in-memory addresses
  // the agent below listens on.
  options.settings.agentPort = 16161;
  options.settings.broadcastAddress = "127.255.255.255";
  options.mibPath = KIT_SOURCE_DIR "/snmp/AT76C510.mib";
  manager::CAccessPoint ap(manager::AccessPointServices{network, boxes, nullptr, nullptr}, options);

  auto agent = network.openUdp({0x7F000002u, 16161});
  int answers = 0;
  agent->setHandler([&](platform::UdpSocket& s, const platform::Datagram& d) {
    auto request = ber::tryDecodeMessage(d.data);
    // Replies stop once a request cannot be read, the input is used up or 64 answers have gone
    // out, which bounds each run.
    if (!request || in.empty() || ++answers > 64) return;
    const std::uint8_t mode = in.next();
    // One mode in seven drops the answer, so the time-out and retry paths are reached.
    if (mode % 7 == 0) return;  // lost
    ber::Message answer = *request;
    answer.pdu.type = ber::PduType::GetResponse;
    // Bit 0x10 sets an error status of 0 to 19.
    answer.pdu.errorStatus = (mode & 0x10) ? in.next() % 20 : 0;
    // Bit 0x20 shifts the request id by -128 to 127, so most such answers no longer match the
    // exchange.
    if (mode & 0x20) answer.pdu.requestId += static_cast<std::int8_t>(in.next());
    // Bit 0x40 removes the last variable, so handlers meet answers short of their items.
    if (mode & 0x40 && !answer.pdu.varbinds.empty()) answer.pdu.varbinds.pop_back();
    for (auto& vb : answer.pdu.varbinds) vb.value = valueFrom(in, vb.value);
    std::vector<std::uint8_t> bytes;
    try {
      // An answer the encoder refuses is not sent at all.
      bytes = ber::encodeMessage(answer);
    } catch (const ber::BerError&) {
      return;
    }
    // The top bit sends the answer twice, to exercise duplicates.
    const int copies = 1 + (mode >> 7);
    for (int c = 0; c < copies; ++c) s.sendTo(d.from, bytes);
  });

  // Connect runs first, so the group operations pass their connection precondition whenever
  // Connect's exchange succeeds.
  ap.Connect("127.0.0.2", "pw");
  manager::ApConfiguration config;
  manager::ApPrivacySettings privacy;
  // Four 10-digit keys, so SetPrivacySettings starts from well-formed 64-bit keys.
  privacy.keys = {"0102030405", "0102030405", "0102030405", "0102030405"};
  std::array<manager::ApListEntry, 4> list;
  int count = 0;
  switch (op) {
    case 0:
      ap.GetConfiguration(config);
      break;
    case 1:
      ap.SetConfiguration(config);
      break;
    case 2:
      ap.GetPrivacySettings(privacy);
      break;
    case 3:
      ap.SetPrivacySettings(privacy);
      break;
    case 4:
      ap.RestartAccessPoint();
      break;
    case 5:
      ap.LoadDefaults();
      break;
    case 6:
      ap.SetPassword("new");
      break;
    case 7:
      ap.GetMacFilterState();
      break;
    case 8:
      ap.SetMacFilterState();
      break;
    case 9:
      ap.TransferMacEntry(1);
      break;
    case 10:
      ap.TransferMacEntry(2);
      break;
    case 11:
      ap.GetBridgeSettings();
      break;
    case 12:
      ap.SetBridgeSettings();
      break;
    default:
      ap.FindAccessPoints(count, list);
      break;
  }
  // Every operation must end with busy off and the discovery count inside the four-entry list.
  if (ap.busy() || count < 0 || count > 4) std::abort();
  // A read either fails and leaves the record alone, or fills it with values of the right size.
  if (op == 0) {
    // A failed GetConfiguration must leave config equal to a new record.
    if (ap.errorCode() != manager::CAccessPoint::kNoError && !(config == manager::ApConfiguration{}))
      std::abort();
    // Names must keep to the 32-byte limit and carry no NUL, which TextValue strips.
    for (const std::string* text : {&config.apName, &config.essid}) {
      if (text->size() > 32 || text->find('\0') != std::string::npos) std::abort();
    }
  }
  for (int i = 0; i < count; ++i) {
    // Each listed entry has a name of at most 32 bytes and a MAC of 17 characters, six
    // colon-joined byte pairs.
    if (list[i].name.size() > 32 || list[i].bssid.size() != 17) std::abort();
  }
  // No operation may leave the object discovering or unusable.
  if (ap.connectionState() != manager::CAccessPoint::kConnected &&
      ap.connectionState() != manager::CAccessPoint::kIdle)
    std::abort();
  return 0;
}
