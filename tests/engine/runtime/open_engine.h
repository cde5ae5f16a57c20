// An engine with its insides showing, for the states and records that none of its exports leads to.
// The test's thread plays the receive thread. The engine starts out active, on its sample panel.
#pragma once

#include <gmock/gmock.h>

#include <memory>

#include "Tessell2/runtime/configuration.h"
#include "Tessell2/runtime/engine.h"
#include "standins/chip/chip.h"
#include "standins/config/configuration.h"

namespace vexa::engine {

class OpenEngine : public testing::Test {
 protected:
  explicit OpenEngine(standin::ChipKind kind)
      : config(kind),
        panel(config.get("row"), config.get("col")),
        chip(kind, panel, config.wiring()) {
    self = this;
    config.set("T_IdleOut", UINT16_MAX).install();
    store_callbacks({pass_to_chip, nullptr, keep_line});
    EXPECT_EQ(init_engine_state(*engine), 0);
    dispatch();
    engine->link.engine_running = true;
    step(2);
    EXPECT_EQ(engine->machine.state, EngineState::active);
  }
  ~OpenEngine() override { store_callbacks({}); }

  void dispatch() {
    EngineMessage buffer;
    dispatch_queued_messages(engine->link.ring, buffer,
                             [&](const EngineRecord& record) { handle_record(*engine, record); });
  }

  void step(int frames) {
    for (int i = 0; i < frames; ++i) {
      const standin::ChipPacket packet = chip.scan();
      if (!packet.empty()) deliver_frame(engine->link, payload_of(packet));
      dispatch();
    }
  }

  standin::Configuration config;
  standin::Panel panel;
  standin::Chip chip;
  std::unique_ptr<Engine> engine = std::make_unique<Engine>();
  std::vector<std::string> lines;

 private:
  static Bytes payload_of(const standin::ChipPacket& packet) { return Bytes(packet).subspan(4); }

  static int VEXA_CALL pass_to_chip(const uint8_t* packet, int length) {
    const auto answer = self->chip.receive({packet, static_cast<size_t>(length)});
    if (!answer.reply.empty()) deliver_register_reply(self->engine->link, payload_of(answer.reply));
    return answer.accepted ? 0 : -1;
  }

  static void VEXA_CALL keep_line(const char* line) { self->lines.push_back(line); }

  static inline OpenEngine* self;
};

}  // namespace vexa::engine
