// Bridge, loaded by its file name and bound by its exported names, as a tuning application does it.
#pragma once

#include "platform/module.h"
#include "vexa/bridge.h"

namespace vexa::test {

struct BridgeLibrary {
  // Also attaches the stand-in boards. Ends the program if anything is missing.
  BridgeLibrary();

  platform::Module module{"Bridge.dll"};
  decltype(&Vexa_Initialize) initialize;
  decltype(&Vexa_Connect) connect;
  decltype(&Vexa_Disconnect) disconnect;
  decltype(&Vexa_SendCmd) send_command;
  decltype(&Vexa_ResetBridge) reset_bridge;
  decltype(&Vexa_EnterBootLoader) enter_boot_loader;
  decltype(&Vexa_ExitBootLoader) exit_boot_loader;
  decltype(&Vexa_Flash) flash;
  decltype(&Vexa_ReadFlashCRC) read_flash_crc;
  decltype(&Vexa_IsBoardConnected) is_board_connected;
  decltype(&Vexa_PowerChip) power_chip;
  decltype(&Vexa_GetBridgeVersion) get_version;
  decltype(&Vexa_LoadTessell) load_engine;
  decltype(&Vexa_LoadTouchDLL) load_touch_library;
  decltype(&Vexa_GetTLConfig) get_config;
  decltype(&Vexa_SetTLConfig) set_config;
  decltype(&Vexa_CheckTLCompatibility) check_compatibility;
  decltype(&Vexa_LoadTLConfig) load_config;
  decltype(&DrawImage) draw_image;
};

}  // namespace vexa::test
