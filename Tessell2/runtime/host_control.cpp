/*
 * Decodes a host packet into an id and words, then carries it out by id. Board and register
 * commands are handled at once on the calling thread. What is left goes to the engine, through the
 * ring while it is running and directly otherwise. Apart from register reads, a command that is
 * refused or fails still gives 0, since -1 from the decoder concerns the packet's shape alone.
 */
#include "Tessell2/runtime/host_control.h"

#include <vector>

#include "Tessell2/runtime/engine.h"
#include "Tessell2/runtime/engine_commands.h"
#include "Tessell2/runtime/protocol.h"
#include "common/fixed_point.h"

namespace vexa::engine {
namespace {

// These ids are accepted and dropped, so they never reach the engine's handler.
bool needs_nothing(uint16_t id) {
  switch (id) {
    case command_id::reserved_80:
    case command_id::reserved_81:
    case command_id::bridge_version_message:
    case command_id::reserved_216: return true;
    default: return id == command_id::host_value_message && variant::ignores_host_value_message;
  }
}

void send_board_setting(const HostCommand& command) {
  constexpr uint8_t board_setting_packet = 0x72;
  if (!require_words(command, 2)) return;
  const std::array packet{board_setting_packet, low8(command.words[0]), low8(command.words[1])};
  send_packet(Bytes(packet));
}

// {address, count}. The host learns only whether the chip answered.
int read_registers(ChipLink& link, Words words) {
  // A request of the wrong shape or for no words gives 0, the same as a read that worked.
  if (words.size() != 2 || words[1] == 0) return 0;
  std::vector<uint16_t> scratch(words[1]);
  return read_chip_registers(link, words[0], scratch);
}

// {address, count, values...}
void write_registers(Words words) {
  // The count must match exactly: {address, 2, a, b} has 4 words, which is 2 + 2. Anything else is
  // dropped without a reply.
  if (words.size() < 3 || words.size() != words[1] + 2u) return;
  write_chip_registers(words[0], wire_bytes(words.subspan(2)));
}

// While the engine runs, its receive thread owns the working state, so the command is queued for
// that thread instead of being carried out here.
void pass_on(Engine& engine, const HostCommand& command) {
  if (engine.link.engine_running) {
    queue_host_command(engine.link.ring, command);
  } else {
    handle_engine_command(engine, command);
  }
}

int run_command(Engine& engine, const HostCommand& command, Bytes packet) {
  switch (command.id) {
    case command_id::board_setting: send_board_setting(command); break;
    case command_id::read_registers: return read_registers(engine.link, command.words);
    case command_id::write_registers: write_registers(command.words); break;
    case command_id::reset: reset_engine(engine); break;
    case command_id::get_status: send_config_status_report(); break;
    case command_id::board_request: send_packet({command_id::board_request}); break;
    // Forwards the packet as the host wrote it, which is why run_command gets the raw bytes
    // besides the decoded command.
    case command_id::raw_drive_test: send_packet(packet); break;
    case command_id::bridge_reset: send_bridge_reset(); break;
    default:
      if (!needs_nothing(command.id)) pass_on(engine, command);
  }
  return 0;
}

}  // namespace

int handle_host_packet(Engine& engine, Bytes packet) {
  WireReader reader(packet);
  const uint16_t id = reader.u16();
  // A packet that ends after its id is a command without words. The vector owns what the command's
  // view points to, so it has to live until run_command returns.
  std::vector<uint16_t> words(reader.remaining() == 0 ? 0 : reader.u16());
  reader.array(std::span(words));
  if (!reader.ok() || reader.remaining() != 0) return -1;
  return run_command(engine, {id, words}, packet);
}

}  // namespace vexa::engine
