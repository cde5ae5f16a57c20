#include "VexaBridgeDLL/reply.h"

#include <algorithm>

namespace vexa::bridge {

using platform::Guard;

void ReplyMailbox::expect(ReplyCode code) {
  const Guard guard(lock_);
  awaited_ = code;
  copy_.reset();
  arrived_.reset();
  if (code == ReplyCode::checksum) ++checksums_owed_;
}

std::optional<ReplyReport> ReplyMailbox::wait(uint32_t timeout_ms) {
  const bool arrived = arrived_.wait(timeout_ms);
  const Guard guard(lock_);
  // The board answers in order: whatever it still owes from before this reply is lost.
  if (copy_) checksums_owed_ = 0;
  // A checksum that came while an earlier one was still owed may well be that earlier one.
  if (!arrived && awaited_ == ReplyCode::checksum) copy_.reset();
  awaited_ = ReplyCode::none;
  return copy_;
}

void ReplyMailbox::cancel() {
  const Guard guard(lock_);
  if (awaited_ == ReplyCode::checksum && checksums_owed_ > 0) --checksums_owed_;
  awaited_ = ReplyCode::none;
}

void ReplyMailbox::clear() {
  const Guard guard(lock_);
  awaited_ = ReplyCode::none;
  checksums_owed_ = 0;
}

void ReplyMailbox::deliver(Bytes report) {
  const ReplyCode code{WireReader(report).seek(2).u8()};
  const Guard guard(lock_);
  if (code == ReplyCode::checksum && checksums_owed_ > 0) --checksums_owed_;
  if (code != awaited_ || code == ReplyCode::none) return;

  copy_ = ReplyReport{};
  std::copy_n(report.begin(), std::min(report.size(), copy_->size()), copy_->begin());
  if (code != ReplyCode::checksum || checksums_owed_ == 0) arrived_.set();
}

}  // namespace vexa::bridge
