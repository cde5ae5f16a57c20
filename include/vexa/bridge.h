/* Bridge: the library that a tuning application loads. It talks to up to four boards over USB HID,
 * runs an engine or a touch library on the traffic of the first, flashes firmware and draws data
 * maps.
 *
 *   Vexa_Initialize -> Vexa_Connect -> [Vexa_LoadTessell | Vexa_LoadTouchDLL] -> Vexa_Disconnect
 *
 * Slots      A board is addressed by its slot, 0 to 3. Any other slot gives VEXA_REFUSED, or 0 or
 *            null where that is the function's failure value. Engines and touch libraries serve
 *            slot 0 only.
 * Threads    Any thread may call any function, also from inside a callback, but only one at a time
 *            may call DrawImage. Callbacks arrive on the slot's read thread, on the threads of the
 *            loaded library and on the caller's own; nothing serialises them. The board's replies
 *            come through the read thread too, so a call that awaits one times out in a callback
 *            on that thread.
 * Buffers    A buffer belongs to whoever passes it, and is valid only during the call.
 * Names      The 32-bit library exports decorated names, such as "_Vexa_Connect@12".
 */
#ifndef VEXA_BRIDGE_H
#define VEXA_BRIDGE_H

#include <stdint.h>

#include "vexa/api.h"

enum { VEXA_SLOT_COUNT = 4, VEXA_MAX_TOUCHES = 10 };

/* Results. */
enum {
  VEXA_READY = 3,                 /* connected, and the chip is ready */
  VEXA_NOT_READY = 2,             /* connected, but no ready signal came within 1000 ms */
  VEXA_NO_VERSION = 1,            /* the board was opened, but did not tell its version */
  VEXA_OK = 0,                    /* success */
  VEXA_REFUSED = -1,              /* the slot is not 0 to 3, or the system is out of memory */
  VEXA_NO_DEVICE = -2,            /* the slot has no open board */
  VEXA_NOT_FOUND = -3,            /* no board matches */
  VEXA_BAD_REPORT_LENGTH = -4,    /* the command does not fit the board's reports */
  VEXA_NO_ANSWER = -5,            /* no write or no reply within 1000 ms, or a reply of failure */
  VEXA_TOO_LONG = -6,             /* the message is too long for the board */
  VEXA_BAD_BUFFER = -7,           /* the buffer is null or too small */
  VEXA_NO_FEATURE = -8,           /* a feature report could not be read */
  VEXA_CONNECTING = -10,          /* another call is connecting the slot */
  VEXA_NOT_ACKNOWLEDGED = -11,    /* the board did not acknowledge a message for the chip */
  VEXA_FLASH_FAILED = -12,        /* the image was not written, or not all of it */
  VEXA_NO_ENGINE = -13,           /* unknown engine type, or its file or an export is missing */
  VEXA_ENGINE_FAILED = -14,       /* the engine did not start */
  VEXA_NO_TOUCH_LIBRARY = -16,    /* unknown touch type, or its file or an export is missing */
  VEXA_TOUCH_LIBRARY_FAILED = -17 /* the touch library did not start */
};

/* ---- What the host receives ---------------------------------------------------------------- */

typedef struct TouchRecordExtra {
  int32_t report_value; /* 0 to 15, the same for all touches of a report */
  int32_t touch_value;
  int32_t sequence; /* the report's sequence number */
  int32_t x_flag;   /* 0 or 1 */
  int32_t y_flag;
} TouchRecordExtra;

/* One touch of a report that the chip made itself. 40 bytes in the 32-bit library. */
typedef struct TouchRecord {
  int32_t x; /* 0 to 8191 */
  int32_t y;
  int32_t reserved1;
  int32_t id; /* 0 to 15 */
  int32_t reserved2;
  int32_t kind; /* always 2 */
  int32_t reserved3;
  TouchRecordExtra* extra;
  int32_t reserved4[2];
} TouchRecord;

/* A line of fields between '|'. "-1|USB lost connection||" tells that the board is gone. */
typedef void(VEXA_CALL* LogCallback)(const char* line);
/* The 1 to 10 touches of one of the chip's own reports. */
typedef void(VEXA_CALL* TouchReportCallback)(const TouchRecord* records, int count);
/* A report of the loaded library, or a packet from the chip that nothing else takes. */
typedef void(VEXA_CALL* DataCallback)(const uint8_t* data, int length);

/* ---- The board ----------------------------------------------------------------------------- */

/* Closes whatever the slot has open, and gives it its settings.
 *   product_id, vendor_id   the HID attributes that Vexa_Connect looks for
 *   bus_mode, bus_value     the board's bus to the chip (8 and 16 bits)
 *   table_param             sent to the board with the table of chip identities (8 bits)
 *   bridge_kind             0: a VexaBridge board (64-byte reports); else an Ardentis board
 *                           (255-byte reports). The last value given holds for all slots.
 * Any callback may be null. Without `on_touches`, the chip's touch reports go to `on_data` as they
 * are. Without `on_data`, no other packet is delivered, not even to a loaded library.
 * Returns VEXA_OK. */
VEXA_API int VEXA_CALL Vexa_Initialize(int product_id, int vendor_id, int slot, int bus_mode,
                                       int table_param, int bus_value, int bridge_kind,
                                       LogCallback on_log, TouchReportCallback on_touches,
                                       DataCallback on_data);

/* Closes whatever the slot has open, finds a board, configures it and powers the chip. It looks
 *   path A   for a device whose instance id has the USB ids that the library was built with and,
 *            unless it is null, the text `instance_filter`; then
 *   path B   for a HID device with the slot's ids and, unless `serial_check` is 0, the slot's
 *            number in the low four bits of its serial number's ninth character.
 * A loaded library gets no traffic until it is loaded again.
 * Returns VEXA_READY, VEXA_NOT_READY, VEXA_NO_VERSION, VEXA_NOT_FOUND or VEXA_CONNECTING. */
VEXA_API int VEXA_CALL Vexa_Connect(int slot, const char* instance_filter, int serial_check);

/* Takes leave of the board and closes it, waiting up to 1000 ms for a callback on the read thread.
 * A board that is not being read, as after a lost connection, stays open until the slot is next
 * initialised or connected. Libraries stay loaded.
 * Returns VEXA_OK, or VEXA_NO_ANSWER if the board did not take the command; it is closed anyway. */
VEXA_API int VEXA_CALL Vexa_Disconnect(int slot);

/* 1 from a Vexa_Connect that gave VEXA_READY until the board is closed or lost; else 0. */
VEXA_API int VEXA_CALL Vexa_IsBoardConnected(int slot);

/* The board's version, such as "VexaBridge v2.0.0", or null. The text belongs to the bridge and is
 * valid until the slot is disconnected. */
VEXA_API const char* VEXA_CALL Vexa_GetBridgeVersion(int slot);

/* Switches the chip's power by the low bit of `on`.
 * Returns VEXA_OK, VEXA_NO_DEVICE, VEXA_BAD_REPORT_LENGTH or VEXA_NO_ANSWER. */
VEXA_API int VEXA_CALL Vexa_PowerChip(int slot, int on);

/* Sends the board the slot's settings again. Returns VEXA_OK, whatever becomes of them. */
VEXA_API int VEXA_CALL Vexa_ResetBridge(int slot);

/* Sends a command, by the first route that applies:
 *   an engine is loaded          to Tessell_Ctrl, whose result is returned
 *   touch mode, 00 0F or F9 00   to TouchCommand, whose result is returned
 *   touch mode, E9 00            ends touch mode, and goes to the chip
 *   touch mode, E8 00            goes to the chip as E9 00; the buffer is not changed
 *   E9 E9                        to the board of slot 0, as its command E9
 *   anything else                to the chip
 * A message for the chip has at most 256 bytes on a board found on path B, 512 on another
 * VexaBridge board and 65535 on another Ardentis board.
 * Returns VEXA_OK, VEXA_NO_DEVICE, VEXA_BAD_BUFFER, VEXA_TOO_LONG, VEXA_BAD_REPORT_LENGTH,
 * VEXA_NO_ANSWER or, on a board found on path B, VEXA_NOT_ACKNOWLEDGED. */
VEXA_API int VEXA_CALL Vexa_SendCmd(int slot, const uint8_t* buffer, int length);

/* ---- Firmware ------------------------------------------------------------------------------ */

/* A mode other than 0 takes the chip's traffic away from the loaded library, and one above 0 gives
 * the boot loader 400 ms to start. Both functions return VEXA_OK, VEXA_NO_DEVICE,
 * VEXA_BAD_REPORT_LENGTH or VEXA_NO_ANSWER. */
VEXA_API int VEXA_CALL Vexa_EnterBootLoader(int slot, int mode);
VEXA_API int VEXA_CALL Vexa_ExitBootLoader(int slot);

/* Writes an image through the boot loader. Unless `address` and `length` are both 0 to 65535,
 * nothing is written. Returns VEXA_OK, VEXA_NO_DEVICE or VEXA_FLASH_FAILED. */
VEXA_API int VEXA_CALL Vexa_Flash(int slot, int address, const uint8_t* image, int length);

/* The board's 16-bit checksum of a range of flash, or 0 after any failure. */
VEXA_API int VEXA_CALL Vexa_ReadFlashCRC(int slot, int address, int length);

/* ---- Engines and touch libraries ----------------------------------------------------------- */

/* Loads an engine (vexa/engine.h) and gives it the traffic of slot 0.
 *   engine_type   1 Tessell.dll, 2 Tessell2.dll, 4 Tessell4.dll, 5 Tessell4P.dll
 *   ctrl_value    handed to the engine in a control message
 *   init_arg      the path argument of Tessell_Init
 * With a board in slot 0 the engine is started, which can take 5 s. Without one it is only bound,
 * for the four configuration functions below.
 * Returns VEXA_OK, VEXA_NO_ENGINE, or VEXA_ENGINE_FAILED, after which it still has the traffic. */
VEXA_API int VEXA_CALL Vexa_LoadTessell(int engine_type, int ctrl_value, const char* init_arg);

/* Loads and starts a touch library (vexa/touch.h), and puts slot 0 in touch mode. An engine that
 * has the traffic keeps it.
 *   touch_type   6, 7 or 9 ZNR50S.dll; 8 ZNR50H.dll; 0 none: frames go to the host, joined, and
 *                commands to the chip
 *   init_arg     the path of the library's configuration file
 * Returns VEXA_OK, VEXA_NO_TOUCH_LIBRARY or VEXA_TOUCH_LIBRARY_FAILED. */
VEXA_API int VEXA_CALL Vexa_LoadTouchDLL(int touch_type, const char* init_arg);

/* Tessell_GetConfig, Tessell_SetConfig, Tessell_CheckTLCompatibility and Tessell_LoadTLConfig of
 * the engine that was loaded last. Without one they return VEXA_NO_ENGINE. */
VEXA_API int VEXA_CALL Vexa_GetTLConfig(uint32_t** record, int* word_count);
VEXA_API int VEXA_CALL Vexa_SetTLConfig(const uint32_t* record, int word_count);
VEXA_API int VEXA_CALL Vexa_CheckTLCompatibility(int generation, int engine_type);
VEXA_API int VEXA_CALL Vexa_LoadTLConfig(const char* path);

/* ---- Data maps ----------------------------------------------------------------------------- */

/* Draws a grid of cells, each showing its value on the colour of its level: 0 is blue, 0.5 green
 * and 1 red. Cells are 40 x 25 pixels, 41 and 26 apart.
 *
 * The picture persists: a call paints over the last one, unless the size has changed or `recreate`
 * is not 0. Only then are the numbers and labels drawn.
 *
 *   label_swap           0: columns are labelled "Tx" and rows "Rx"; else the other way round
 *   ..._numbers, _labels a byte for each row or column, or null; 255 draws nothing
 *   ..._footers          a value below each column or right of each row, or null
 *   values, levels       rows x columns, row by row
 *   out                  receives width x 4 x height bytes: premultiplied blue, green, red and
 *                        alpha, top row first. The background is transparent, the labels white.
 *   top_..., left_...    blocks of values above and left of the grid. The left block alone gives
 *                        its columns first, and lies column by column.
 *   button_... onward    titled blocks below the grid; 0 rows leave one out
 *
 * Returns the stride in bytes, or 0 if `values`, `levels` or `out` is null or no bitmap of that
 * size can be made. */
VEXA_API int VEXA_CALL DrawImage(
    int recreate, int label_swap, int width, int height, int rows, int columns,
    const uint8_t* row_numbers, const uint8_t* row_labels, const int32_t* column_footers,
    const uint8_t* column_numbers, const uint8_t* column_labels, const int32_t* row_footers,
    const int32_t* values, const double* levels, uint8_t* out, int top_rows, int top_columns,
    const int32_t* top_values, int left_columns, int left_rows, const int32_t* left_values,
    int button_rows, int button_columns, const int32_t* button_values, int self_tx_rows,
    int self_tx_columns, const int32_t* self_tx_values, int self_rx_rows, int self_rx_columns,
    const int32_t* self_rx_values, int noise_rows, int noise_columns, const int32_t* noise_values);

#endif
