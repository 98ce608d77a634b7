// The DDE management library's client side, shaped like DDEML: instances, string handles,
// conversations, request and execute transactions and data handles, all as numbers that are
// checked on every call (a stale or foreign handle fails with DMLERR_INVALIDPARAMETER instead of
// touching anything). Handles are never 0; 0 is the failure value, as in DDEML.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform::dde {

class Bus;

using InstanceId = std::uint32_t;
using Hsz = std::uint32_t;
using HConv = std::uint32_t;
using HData = std::uint32_t;

inline constexpr std::uint32_t kAppCmdClientOnly = 0x00000010;  // APPCMD_CLIENTONLY
inline constexpr int kCpWinAnsi = 1004;                         // CP_WINANSI
inline constexpr int kCpWinUnicode = 1200;                      // CP_WINUNICODE (refused: text is ANSI)
inline constexpr std::uint32_t kCfText = 1;                     // CF_TEXT
inline constexpr std::uint32_t kXtypRequest = 0x20B0;           // XTYP_REQUEST
inline constexpr std::uint32_t kXtypExecute = 0x4050;           // XTYP_EXECUTE
inline constexpr std::uint32_t kTimeoutAsync = 0xFFFFFFFF;      // TIMEOUT_ASYNC

// Error codes as DdeGetLastError reports them.
namespace dmlerr {
inline constexpr std::uint32_t NoError = 0;
inline constexpr std::uint32_t Busy = 0x4001;
inline constexpr std::uint32_t DataAckTimeout = 0x4002;
inline constexpr std::uint32_t DllNotInitialized = 0x4003;
inline constexpr std::uint32_t DllUsage = 0x4004;
inline constexpr std::uint32_t ExecAckTimeout = 0x4005;
inline constexpr std::uint32_t InvalidParameter = 0x4006;
inline constexpr std::uint32_t NotProcessed = 0x4009;
inline constexpr std::uint32_t NoConvEstablished = 0x400A;
}  // namespace dmlerr

// Bounds on what crosses the library.
inline constexpr std::size_t kMaxStringHandleText = 255;     // as DDE atoms
inline constexpr std::size_t kMaxTransactionData = 1 << 20;  // execute strings and request answers
inline constexpr int kMaxInstances = 64;

class Ddeml {
 public:
  explicit Ddeml(Bus& bus);
  ~Ddeml();
  Ddeml(const Ddeml&) = delete;
  Ddeml& operator=(const Ddeml&) = delete;

  // DdeInitialize for a new instance (`id` must be 0 on entry): dmlerr::NoError and the new id, or
  // an error with `id` left 0. Only client instances exist on this bus: without kAppCmdClientOnly
  // the call fails with DllUsage.
  std::uint32_t initialize(InstanceId& id, std::uint32_t commands);
  // Frees everything the instance still holds. False for an unknown id.
  bool uninitialize(InstanceId id);

  // A string handle for the text (compared without regard to case; the same text gives the same
  // handle, counted). 0 for empty text, text longer than kMaxStringHandleText, or a code page
  // other than CP_WINANSI.
  Hsz createStringHandle(InstanceId id, std::string_view text, int codePage);
  bool freeStringHandle(InstanceId id, Hsz hsz);
  // The text of a handle; empty for an unknown one.
  std::string queryString(InstanceId id, Hsz hsz) const;

  // Opens a conversation. Service 0 means any service that talks about the topic; topic 0 means
  // the service's first topic. 0 when no service answers (DMLERR_NO_CONV_ESTABLISHED).
  HConv connect(InstanceId id, Hsz service, Hsz topic);
  bool disconnect(HConv conv);

  // DdeClientTransaction:
  // - kXtypRequest: asks for `item` in `format` and waits on the clock until the answer comes or
  //   `timeoutMs` passes; the data handle, or 0 (DataAckTimeout on time-out, NotProcessed when
  //   refused). Text answers get their terminating NUL.
  // - kXtypExecute: `data` up to its first NUL is the command string; the result is 1 when the
  //   service processed it, else 0 (NotProcessed). With kTimeoutAsync the result is a nonzero
  //   transaction number and the outcome is not reported.
  // `result` (optional) receives the DDE status word (0x8000 = acknowledged).
  HData clientTransaction(const void* data, std::uint32_t size, HConv conv, Hsz item, std::uint32_t format,
                          std::uint32_t type, std::uint32_t timeoutMs, std::uint32_t* result = nullptr);

  // DdeAccessData: the bytes and their count; nullptr for an unknown handle.
  const char* accessData(HData data, std::uint32_t* size);
  bool unaccessData(HData data);
  bool freeDataHandle(HData data);

  // DdeGetLastError: the last error of the instance, which is then cleared.
  std::uint32_t lastError(InstanceId id);

  // For tests: the live objects of an instance (string handles, conversations, data handles).
  struct Counts {
    std::size_t strings = 0, conversations = 0, data = 0;
  };
  Counts counts(InstanceId id) const;
  std::size_t instanceCount() const;

 private:
  struct Instance;
  struct Conversation;
  Instance* find(InstanceId id);
  const Instance* find(InstanceId id) const;
  Conversation* findConversation(HConv conv, Instance** owner);

  Bus& bus_;
  std::uint32_t nextHandle_ = 1;
  std::map<InstanceId, std::unique_ptr<Instance>> instances_;
};

}  // namespace platform::dde
