/* The engines: Tessell (VX3310), Tessell2 (VX3330) and Tessell4 (NR50).
 *
 * An engine brings its chip up, turns the chip's raw frames into touch reports, and runs the
 * manufacturing tests and the sensor tuning. It never touches USB: packets leave through the send
 * callback and come back through Tessell_CopyData. Bridge does that for a host; use this header to
 * drive an engine without it. All three export these eight functions under their plain names.
 *
 * Any thread may call any of them, also from inside a callback. Integers in packets are
 * little-endian 16-bit words. Buffers stay their giver's, and are valid only during the call.
 * docs/engine-commands.md has the packets, docs/configuration.md the files and the record.
 */
#ifndef VEXA_ENGINE_H
#define VEXA_ENGINE_H

#include <stdint.h>

#include "vexa/api.h"

/* The callbacks arrive on the engine's own threads and on whichever thread is inside an export,
 * perhaps on several at once. They must not unload the engine. */

/* Takes a packet for the board. Returns 0, or a negative value if it could not be sent. Refusing
 * the interrupt-mode packet (0x00DE) makes the engine ask for each frame, after Tessell_Interrupt.
 * A reply may be handed to Tessell_CopyData before this returns. */
typedef int(VEXA_CALL* TessellSendCallback)(const uint8_t* packet, int length);

/* Takes a report: {0, id, word count, words...}. `context` is 0; the result is not used. */
typedef int(VEXA_CALL* TessellReportCallback)(int context, const uint8_t* report, int length);

/* Takes a line such as "Error|Tessell: Un-recognized chip!||". */
typedef void(VEXA_CALL* TessellLogCallback)(const char* line);

/* Loads TL.cfg, TL2.cfg or TL4.cfg from beside the host executable (`path` is not used), brings the
 * chip up and sets the engine running. Calling it again starts afresh, after any failure too.
 *
 *    0  the chip is scanning
 *   -1  a callback is null; SealLib is missing (Tessell and Tessell2); the call came from inside a
 *       callback; or the chip was not ready within five seconds, and the log says why
 *
 * With null callbacks it stops the engine taking frames, and returns once the earlier callbacks
 * have returned: they will not be called again. */
VEXA_API int VEXA_CALL Tessell_Init(TessellSendCallback send_cb, TessellReportCallback report_cb,
                                    TessellLogCallback log_cb, const char* path);

/* Takes a packet from the chip: {id, payload bytes}, then the payload. It is a register reply
 * (0x01D1), a reset notice (0x00E9) or else a frame, which is queued; 126 can wait.
 *
 *    0  taken, or dropped: id 0, not awaited, malformed inside, or the engine is not running
 *   -1  the stated length is not that of the packet */
VEXA_API int VEXA_CALL Tessell_CopyData(const uint8_t* packet, int length);

/* A `value` of 1 says that the chip has a frame ready. Returns 0. */
VEXA_API int VEXA_CALL Tessell_Interrupt(int value);

/* Gives the configuration record and its capacity in words. The record is the engine's, and stays
 * at its address until the engine is unloaded. Tessell_Init, Tessell_LoadTLConfig and the reset
 * command rewrite it; Tessell_SetConfig does not.
 *
 *    0  done
 *   -1  no configuration has been loaded yet; the count is 0 */
VEXA_API int VEXA_CALL Tessell_GetConfig(uint32_t** record, int* word_count);

/* Takes the number of frequency configurations followed by a record, and saves the settings to the
 * file last named to Tessell_LoadTLConfig or loaded by Tessell_Init. Thresholds act from the next
 * frame; the chip is programmed anew at the next reset.
 *
 *    0  saved, and the configuration status report sent
 *   -1  more than seven configurations or too few words, and nothing has changed; or the file could
 *       not be written, and is as it was, though the settings still act */
VEXA_API int VEXA_CALL Tessell_SetConfig(const uint32_t* record, int word_count);

/* Takes a host command: {id} or {id, word count, words...}. Replies come as reports. Only the reset
 * (up to five seconds) and the register read (up to two) wait for the chip. From inside a callback
 * the reset returns at once, and its status report follows when the chip is ready.
 *
 *    0  taken
 *   -1  the word count is not that of the packet, or the register read failed */
VEXA_API int VEXA_CALL Tessell_Ctrl(const uint8_t* packet, int length);

/* 0 for (11, 1) in Tessell, (12, 2) in Tessell2 and (13, 4) in Tessell4, otherwise -1. Only the low
 * 16 bits count. */
VEXA_API int VEXA_CALL Tessell_CheckTLCompatibility(int generation, int engine_type);

/* Reads a configuration file over the present settings and rebuilds the record. Works before
 * Tessell_Init too. The chip is not reprogrammed, and a reset reloads the engine's own file.
 *
 *    0  loaded
 *    1  the path has more than 255 characters, or the file is unreadable or for another chip */
VEXA_API int VEXA_CALL Tessell_LoadTLConfig(const char* path);

#endif
