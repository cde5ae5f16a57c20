/* The touch libraries: ZNR50H and ZNR50S. */
#ifndef VEXA_TOUCH_H
#define VEXA_TOUCH_H

#include <stdint.h>

#include "vexa/api.h"

typedef int(VEXA_CALL* TouchSendCallback)(int channel, const uint8_t* packet, int length);
typedef void(VEXA_CALL* TouchLogCallback)(const char* line);

VEXA_API int VEXA_CALL TouchInit(int mode, TouchSendCallback send, TouchLogCallback log,
                                 const char* config_path);
VEXA_API int VEXA_CALL TouchAddFrame(void* packet, int length);
VEXA_API int VEXA_CALL TouchCommand(const void* packet, int length);

#endif
