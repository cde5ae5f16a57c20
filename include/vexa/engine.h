/* The engines: Tessell (VX3310), Tessell2 (VX3330) and Tessell4 (NR50). */
#ifndef VEXA_ENGINE_H
#define VEXA_ENGINE_H

#include <stdint.h>

#include "vexa/api.h"

typedef int(VEXA_CALL* TessellSendCallback)(const uint8_t* packet, int length);
typedef int(VEXA_CALL* TessellReportCallback)(int context, const uint8_t* report, int length);
typedef void(VEXA_CALL* TessellLogCallback)(const char* line);

VEXA_API int VEXA_CALL Tessell_Init(TessellSendCallback send_cb, TessellReportCallback report_cb,
                                    TessellLogCallback log_cb, const char* path);
VEXA_API int VEXA_CALL Tessell_CopyData(const uint8_t* packet, int length);
VEXA_API int VEXA_CALL Tessell_Interrupt(int value);
VEXA_API int VEXA_CALL Tessell_GetConfig(uint32_t** record, int* word_count);
VEXA_API int VEXA_CALL Tessell_SetConfig(const uint32_t* record, int word_count);
VEXA_API int VEXA_CALL Tessell_Ctrl(const uint8_t* packet, int length);
VEXA_API int VEXA_CALL Tessell_CheckTLCompatibility(int generation, int engine_type);
VEXA_API int VEXA_CALL Tessell_LoadTLConfig(const char* path);

#endif
