/* The touch libraries: ZNR50H and ZNR50S.
 *
 * A touch library takes the chip's frames, processes them one by one on a thread of its own, and
 * hands each back with its touch report. Bridge loads and feeds one for Vexa_LoadTouchDLL; a host
 * that replays recorded frames calls it directly. docs/touch-libraries.md describes the records
 * and the configuration file.
 *
 * Any thread may call any function, and so may a callback. A buffer belongs to whoever passes it,
 * and need only be valid during the call. Integers in packets are little-endian.
 */
#ifndef VEXA_TOUCH_H
#define VEXA_TOUCH_H

#include <stdint.h>

#include "vexa/api.h"

#define TOUCH_OK 0
#define TOUCH_REFUSED (-1)
#define TOUCH_INIT_FAILED (-2)

/* Bytes 0..1 of a command packet. */
#define TOUCH_COMMAND_TEXT 0x00F9
#define TOUCH_COMMAND_CAPTURE_MASK 0x0F00

/* Receives the library's packets. The channel is always 0, and the result is ignored. Each packet
 * begins with three 16-bit words: 0, an id, and the length of its contents in 16-bit words.
 *
 *   0x0800  a frame, whose record starts at byte 10. Frames come on the library's thread, in the
 *           order in which they were added.
 *   0x01F9  the reply to a text command, NUL-terminated from byte 6. It comes on the thread that
 *           called TouchCommand, so it can arrive while a frame does.
 */
typedef int(VEXA_CALL* TouchSendCallback)(int channel, const uint8_t* packet, int length);

/* Receives "Error|Touch DLL: <message>||", on the thread that called TouchInit. */
typedef void(VEXA_CALL* TouchLogCallback)(const char* line);

/* Stops the library if it is running, then starts it with the given configuration file. `mode` is
 * not used.
 *
 * Stopping waits up to five seconds for the queued frames to go out; called from a frame's
 * callback, it drops them. Parameters that the file does not carry keep the values of earlier
 * files, and the capture mask stays as it is.
 *
 * With an argument null the library only stops. That call starts no thread, so it may be made
 * while a library is being unloaded; once it returns, the library sends no further frame. It keeps
 * the earlier callbacks, though: until the next TouchInit, a text command is still answered through
 * `send`, with the failure reply.
 *
 *   TOUCH_OK           running
 *   TOUCH_REFUSED      an argument is null; the library is stopped
 *   TOUCH_INIT_FAILED  the library is stopped, and the log has the reason as a code:
 *                        -1  the file cannot be read, or is malformed
 *                        -2  the processing cannot run with these parameters
 *                        -6  there is no memory or no thread for the queue
 */
VEXA_API int VEXA_CALL TouchInit(int mode, TouchSendCallback send, TouchLogCallback log,
                                 const char* config_path);

/* Queues one frame: a 10-byte head, which is not read, and then the record. The queue holds 1024
 * frames; when it is full, the oldest is dropped.
 *
 * The packet is written to. Bytes 42..45, if it has them, get the microseconds since the first
 * frame after TouchInit, even if the packet is then refused for its length.
 *
 *   TOUCH_OK       queued
 *   TOUCH_REFUSED  the library is not running, the packet is null or longer than 8192 bytes, or it
 *                  ends before its record does
 */
VEXA_API int VEXA_CALL TouchAddFrame(void* packet, int length);

/* Runs a command: its id in bytes 0..1, two bytes that are not read, and the payload.
 *
 * TOUCH_COMMAND_CAPTURE_MASK takes exactly four bytes: the stages to capture, from the next frame
 * that is processed. The mask is 4 at first, and may be set before TouchInit.
 *
 * TOUCH_COMMAND_TEXT takes a NUL-terminated text of at most 255 characters, and acts between two
 * frames. The first of these keywords that the text contains decides. A "0" anywhere in the text
 * means off.
 *
 *   resetBaseline              forget all touches, and take the next frame as the baseline
 *   enableBaselineUpdate       let the baseline follow the panel; off freezes it
 *   enableFrequencySearch      switch the search; refused while one is running
 *   disablePanelNormalization  pass the delta unscaled; off scales it again
 *
 * The reply is sent before the call returns: "Success. ", or "Failed [error code -1]. " and
 * perhaps a reason.
 *
 *   TOUCH_OK       done
 *   TOUCH_REFUSED  an unknown or malformed command, or one that got the failure reply
 */
VEXA_API int VEXA_CALL TouchCommand(const void* packet, int length);

#endif
