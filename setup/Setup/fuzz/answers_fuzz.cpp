// Fuzzes the answers file reader: any text either is refused with a reason or gives answers
// whose values keep the promised bounds and read back the same after writing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "setup/Setup/answers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const auto answers = setup::ParseAnswers(text, error);
  if (!answers) {
    if (error.empty()) std::abort();
    return 0;
  }
  auto bounded = [](const std::optional<std::string>& v, std::size_t max) {
    if (!v) return;
    if (v->size() > max) std::abort();
    for (unsigned char c : *v)
      if (c < 0x20 || c == 0x7F) std::abort();
  };
  bounded(answers->folder, setup::kMaxAnswerValueBytes);
  bounded(answers->group, setup::kMaxGroupNameBytes);
  bounded(answers->user, setup::kMaxAnswerValueBytes);
  if (answers->folder && (answers->folder->size() < 3 || (*answers->folder)[1] != ':')) std::abort();
  std::string again;
  const auto reread = setup::ParseAnswers(setup::FormatAnswers(*answers), again);
  if (!reread || !(*reread == *answers)) std::abort();
  return 0;
}
