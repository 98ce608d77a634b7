/*
 * Holds the out-of-line halves of the buffered source and sink: refilling a source once its inline
 * fetch runs dry, and flushing a sink's buffer while summing it into the checksum and the byte
 * count. Also holds the memory-backed source and sink.
 */
#include "setup/Compress/byte_io.h"

#include <algorithm>

namespace setup {

// The flag is set first, so an end, an empty block or a Hold all leave it set and yield 0; only a
// Block returns its first byte and clears the flag.
std::uint8_t ByteSource::fetchBlock() {
  endOfInput_ = true;
  const std::uint8_t* b = nullptr;
  const std::uint8_t* e = nullptr;
  const Refill r = refill(b, e);
  if (r == Refill::End || b == e) {
    next_ = end_ = nullptr;
    return 0;
  }
  next_ = b;
  end_ = e;
  if (r == Refill::Hold) return 0;
  endOfInput_ = false;
  return *next_++;
}

void ByteSink::setBuffer(std::uint8_t* begin, std::size_t size) {
  begin_ = next_ = begin;
  end_ = begin + size;
}

std::size_t ByteSink::takeBuffered() {
  const std::size_t n = static_cast<std::size_t>(next_ - begin_);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += begin_[i];
  checksum_ += sum;
  drained_ += n;
  next_ = begin_;
  return n;
}

void ByteSink::drainBuffer() {
  drain(begin_, takeBuffered(), true);
}

void ByteSink::finish() {
  drain(begin_, takeBuffered(), false);
}

ByteSource::Refill MemorySource::refill(const std::uint8_t*& begin, const std::uint8_t*& end) {
  if (pos_ >= data_.size()) return Refill::End;
  // With 10 bytes and blockSize 4, blocks of 4, 4 and 2 are served, then End.
  const std::size_t n = blockSize_ == 0 ? data_.size() - pos_ : std::min(blockSize_, data_.size() - pos_);
  begin = data_.data() + pos_;
  end = begin + n;
  pos_ += n;
  ++blocks_;
  return Refill::Block;
}

MemorySink::MemorySink() {
  setBuffer(buffer_, sizeof buffer_);
}

void MemorySink::drain(const std::uint8_t* data, std::size_t size, bool /*full*/) {
  out_.insert(out_.end(), data, data + size);
}

}  // namespace setup
