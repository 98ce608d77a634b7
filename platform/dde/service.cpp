/*
 * Keeps the outcome of one request in a mutex-guarded state that every copy of a Reply shares, so
 * a session and a waiting client see the same answer. The first answer or refusal sets done and
 * wins; anything after abandon is dropped.
 */
#include "platform/dde/service.h"

namespace platform::dde {

Reply::Reply() : state_(std::make_shared<State>()) {}

void Reply::answer(std::string data) const {
  std::lock_guard lock(state_->mutex);
  if (state_->done || state_->abandoned) return;
  state_->done = true;
  state_->data = std::move(data);
}

void Reply::refuse() const {
  std::lock_guard lock(state_->mutex);
  if (state_->done || state_->abandoned) return;
  state_->done = true;
}

bool Reply::answered() const {
  std::lock_guard lock(state_->mutex);
  return state_->done;
}

std::optional<std::string> Reply::data() const {
  std::lock_guard lock(state_->mutex);
  return state_->data;
}

void Reply::abandon() const {
  std::lock_guard lock(state_->mutex);
  // abandon leaves done false, so answered() stays false and data() stays empty for a client that
  // gave up.
  state_->abandoned = true;
}

}  // namespace platform::dde
