// Where a thread that has sent the board a command meets the read thread, which gets the reply.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "common/wire.h"
#include "platform/sync.h"

namespace vexa::bridge {

enum class ReplyCode : uint8_t {
  none = 0,
  version = 0xDD,
  flash_data = 0xE1,
  flash_header = 0xE3,
  enter_boot_loader = 0xF1,
  exit_boot_loader = 0xF3,
  checksum = 0xFE,
};

// A reply report's first bytes, and zeros behind a shorter report.
using ReplyReport = std::array<uint8_t, 256>;

class ReplyMailbox {
 public:
  // Held from a command to its reply, since only one reply can be awaited.
  platform::Lock turn;

  // Discards any earlier reply. Called before the command is written.
  void expect(ReplyCode code);
  std::optional<ReplyReport> wait(uint32_t timeout_ms);
  // The command was not written, so no reply will come.
  void cancel();
  // For a new board, which owes no replies.
  void clear();

  // Takes any input report that is not chip data.
  void deliver(Bytes report);

 private:
  platform::Lock lock_;
  platform::Event arrived_;
  ReplyCode awaited_ = ReplyCode::none;
  std::optional<ReplyReport> copy_;
  // A checksum does not say which range it is of, so one that comes after its time-out would pass
  // for the next. While more than one is owed, a wait runs on for the last, and gives nothing if
  // that does not come.
  uint32_t checksums_owed_ = 0;
};

}  // namespace vexa::bridge
