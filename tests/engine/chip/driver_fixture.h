// A calibrated chip driver with settings for a 10 x 4 panel. Its chip takes every write and answers
// every read with its id.
#pragma once

#include <gmock/gmock.h>

#include <memory>
#include <string>
#include <vector>

#include "Tessell2/chip/builders.h"
#include "Tessell2/chip/operations.h"
#include "Tessell2/runtime/callbacks.h"

namespace vexa::engine {

class Driver : public testing::Test {
 protected:
  Driver();
  ~Driver() override;

  // Line i on channel i.
  void wire_panel(int rows, int cols);
  void configure() { ASSERT_GE(configure_chip(chip), 0); }

  // The last message: "6012=9F" writes, "2200[32]" writes a table and "2200[32]=0" one of zeros,
  // "6000?2" reads, "D50" waits, "M12345600" is a marker, "I88,9F" the interrupt mode with its
  // frame length and restart value, and "T13" any other type.
  std::string program() const;
  // The pattern, filled with each sense channel's address and the value.
  static std::string channels(const char* pattern, int value);

  static inline uint16_t chip_answer;
  static inline std::vector<std::string> lines;  // without their framing
  static inline std::vector<std::vector<uint16_t>> reports;
  static inline std::unique_ptr<ChipLink> link;

  std::unique_ptr<Settings> settings = std::make_unique<Settings>();
  TouchConfig& touch = settings->touch_config;
  ChipConfiguration& panel = settings->chip;
  ChipDriver chip{*(link = std::make_unique<ChipLink>()), *settings};

 private:
  static int VEXA_CALL send_callback(const uint8_t* packet, int length);
  static int VEXA_CALL report_callback(int context, const uint8_t* report, int length);
  static void VEXA_CALL log_callback(const char* line);
};

}  // namespace vexa::engine
