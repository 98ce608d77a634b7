// Datagrams as a simulated access point receives them: whatever they hold, handling them never
// throws, and every answer fits into one datagram of kMaxAnswerBytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/snmp/ber.h"
#include "platform/snmp/mib.h"
#include "tools/apsim/access_point.h"

namespace {

const apsim::VariableTable& table() {
  static const platform::snmp::Mib mib = [] {
    platform::snmp::Mib m;
    m.load(KIT_SOURCE_DIR "/snmp/AT76C510.mib");
    return m;
  }();
  static const apsim::VariableTable variables(mib);
  return variables;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  apsim::SimulatedAccessPoint ap(table(), apsim::ApSettings{}, 100);
  auto request = apsim::ber::tryDecodeMessage(std::span<const std::uint8_t>(data, size));
  if (!request) return 0;
  // Once as sent, once with the password, so that sets and walks get past the community.
  for (int round = 0; round < 2; ++round) {
    if (round == 1) request->community = ap.settings().password;
    auto answer = ap.handle(*request, 1000 * round);
    if (!answer) continue;
    if (apsim::ber::encodeMessage(*answer).size() > apsim::kMaxAnswerBytes) std::abort();
    if (answer->pdu.requestId != request->pdu.requestId) std::abort();
  }
  if (ap.settings().name.size() > apsim::kNameBytes) std::abort();
  return 0;
}
