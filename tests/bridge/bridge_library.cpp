#include "tests/bridge/bridge_library.h"

#include <cstdio>
#include <cstdlib>

#include "common/format.h"
#include "standins/board/board.h"

namespace vexa::test {
namespace {

void require_or_abort(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "Bridge is not usable: %s\n", what);
  std::abort();
}

// The 32-bit library's names end in the size of the arguments, each of which takes four bytes.
template <typename Result, typename... Arguments>
void bind(const platform::Module& module, Result(VEXA_CALL*& function)(Arguments...),
          const char* name) {
  const std::string exported =
      sizeof(void*) == 4 ? format_text("_%s@%zu", name, 4 * sizeof...(Arguments)) : name;
  require_or_abort(module.bind(function, exported.c_str()), exported.c_str());
}

}  // namespace

BridgeLibrary::BridgeLibrary() {
  bind(module, initialize, "Vexa_Initialize");
  bind(module, connect, "Vexa_Connect");
  bind(module, disconnect, "Vexa_Disconnect");
  bind(module, send_command, "Vexa_SendCmd");
  bind(module, reset_bridge, "Vexa_ResetBridge");
  bind(module, enter_boot_loader, "Vexa_EnterBootLoader");
  bind(module, exit_boot_loader, "Vexa_ExitBootLoader");
  bind(module, flash, "Vexa_Flash");
  bind(module, read_flash_crc, "Vexa_ReadFlashCRC");
  bind(module, is_board_connected, "Vexa_IsBoardConnected");
  bind(module, power_chip, "Vexa_PowerChip");
  bind(module, get_version, "Vexa_GetBridgeVersion");
  bind(module, load_engine, "Vexa_LoadTessell");
  bind(module, load_touch_library, "Vexa_LoadTouchDLL");
  bind(module, get_config, "Vexa_GetTLConfig");
  bind(module, set_config, "Vexa_SetTLConfig");
  bind(module, check_compatibility, "Vexa_CheckTLCompatibility");
  bind(module, load_config, "Vexa_LoadTLConfig");
  bind(module, draw_image, "DrawImage");
  require_or_abort(standin::attach_boards(), "the boards cannot be attached");
}

}  // namespace vexa::test
