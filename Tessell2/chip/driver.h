// The chip driver's state, and the frame of every chip operation. Only the receive thread runs
// operations; the atomic words are those that a host command can reach while the engine is stopped.
#pragma once

#include "Tessell2/chip/frame_layout.h"
#include "Tessell2/chip/tables.h"
#include "Tessell2/config/settings.h"
#include "Tessell2/runtime/chip_link.h"

namespace vexa::engine {

enum class OperatingMode : uint8_t { unknown, idle, active, never_idle };

struct ChipDriver {
  ChipLink& link;
  const Settings& settings;

  EngineMessage work_message{};
  uint32_t message_sequence = 1;

  std::atomic<uint16_t> chip_id = 0;
  std::array<uint16_t, 6> identity_words{};  // no generation fills them

  FrameLayout layout{};

  // The DCO's counts at its two calibration points.
  uint16_t dco_nmin = 0;
  uint16_t dco_nmax = 0;

  // As last built.
  std::array<uint16_t, 2> dco_control{};
  PhaseTable phase_table{};
  DriveSequence drive_sequence{};

  const FrequencyConfiguration* current_freq_config = &settings.chip.freq_config[0];
  std::atomic<uint16_t> current_freq_config_index = 0;
  std::atomic<int16_t> gain_scan_request = -1;  // an index, or -1
  bool hop_requested = false;

  std::atomic<OperatingMode> operating_mode = OperatingMode::unknown;
  std::atomic<uint16_t> active_frame_rate = 0;  // Hz
  std::atomic<uint16_t> idle_frame_rate = 0;

  // Manufacturing tests. A set-up that is done takes its short form next time.
  uint16_t man_test_freq_config_index = 0;
  bool offset_flag = true;  // the OFFSET pass, with the drive off; otherwise the TEST pass
  bool drive_setup_done = false;
  bool sense_setup_done = false;
  bool pixel_setup_done = false;
  SenseGroup sense_even{};
  SenseGroup sense_odd{};
};

// Starts the work message afresh.
EngineMessage& begin_message(ChipDriver& chip);
// Executes the work message, unless something could not be appended. Logs a failure; 0 or -1.
// A register write that fails is logged, and as a rule the program goes on.
enum class FailedWrites { pass, fail };
int send_message(ChipDriver& chip, FailedWrites failed_writes = FailedWrites::pass);

// Identifies the chip, selects the frequency configurations, checks the settings and fills the
// layout. Returns the frequency that DefaultScanFrequency is to hold from now on, or -1.
int configure_chip(ChipDriver& chip);
void build_channel_index_maps(FrameLayout& layout, const ChipConfiguration& config);

uint16_t get_current_frequency(const ChipDriver& chip);
// The configuration that the manufacturing tests scan with.
const FrequencyConfiguration& test_freq_config(const ChipDriver& chip);
uint8_t get_freq_config_count(const ChipConfiguration& config);
void clear_chip_config(ChipConfiguration& config);

// Whether the count and the channel maps can index the engine's tables. Logs nothing.
bool chip_config_in_bounds(const ChipConfiguration& config);
// Whether the chip can be programmed with each frequency configuration below the count. Logs the
// first that it cannot. The count must be in bounds.
bool freq_configs_usable(const ChipConfiguration& config);
// Whether the chip can scan with that frequency configuration, under that F2F1_Percentage. Logs why
// not.
bool freq_config_usable(const ChipConfiguration& config, int index, uint16_t f2f1_percentage);
// The index of the frequency configuration that the chip is programmed with.
int freq_config_in_use(const ChipDriver& chip);

}  // namespace vexa::engine
