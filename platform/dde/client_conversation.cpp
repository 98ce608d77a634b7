/*
 * Wraps one client instance of the bus's library: the constructor initialises it, the destructor
 * uninitialises it, and one conversation handle lives from openLink to closeLink. Service and
 * topic text become string handles only for the length of each connect attempt. executeMacroLines
 * needs an open link.
 */
#include "platform/dde/client_conversation.h"

#include "platform/dde/bus.h"

namespace platform::dde {

ClientConversation::ClientConversation(Bus* bus) {
  if (!bus) return;
  InstanceId id = 0;
  // On failure instance_ stays 0, so openLink always fails and the destructor frees nothing.
  if (bus->library().initialize(id, kAppCmdClientOnly) != dmlerr::NoError) return;
  library_ = &bus->library();
  instance_ = id;
}

ClientConversation::~ClientConversation() {
  if (instance_ != 0) library_->uninitialize(instance_);
}

void ClientConversation::setLink(std::string_view service, std::string_view topic) {
  service_ = service;
  topic_ = topic;
}

void ClientConversation::setServiceApplication(std::string_view commandLine, Launcher launcher) {
  serviceApplication_ = commandLine;
  launcher_ = std::move(launcher);
}

bool ClientConversation::connect() {
  Hsz service = library_->createStringHandle(instance_, service_, kCpWinAnsi);
  Hsz topic = library_->createStringHandle(instance_, topic_, kCpWinAnsi);  // 0 when empty
  // An empty service gives handle 0 and no attempt; a 0 topic lets the library take the service's
  // first topic.
  conversation_ = service ? library_->connect(instance_, service, topic) : 0;
  // The handles are freed at once; the library has already copied the topic text into the session.
  if (service) library_->freeStringHandle(instance_, service);
  if (topic) library_->freeStringHandle(instance_, topic);
  return conversation_ != 0;
}

bool ClientConversation::openLink() {
  if (instance_ == 0) return false;
  if (conversation_ != 0) return true;
  if (connect()) return true;
  // The launcher runs at most once per openLink, followed by a single retry.
  if (serviceApplication_.empty() || !launcher_ || !launcher_(serviceApplication_)) return false;
  return connect();
}

void ClientConversation::closeLink() {
  if (conversation_ != 0) library_->disconnect(conversation_);
  conversation_ = 0;
}

bool ClientConversation::executeMacroLines(const std::vector<std::string>& lines, bool wait) {
  if (conversation_ == 0) return false;
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  // The extra byte is the NUL that c_str supplies; lines {"a","b"} give "a\r\nb\r\n", six bytes,
  // sent as seven.
  if (text.size() + 1 > kMaxTransactionData) return false;
  // Waiting passes a 10000 ms limit; otherwise the call is asynchronous and any nonzero
  // transaction number counts as handed over.
  HData result =
      library_->clientTransaction(text.c_str(), static_cast<std::uint32_t>(text.size() + 1), conversation_, 0,
                                  kCfText, kXtypExecute, wait ? 10000 : kTimeoutAsync);
  return result != 0;
}

}  // namespace platform::dde
