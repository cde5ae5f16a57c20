/* The calling convention of every export and callback of the toolkit. */
#ifndef VEXA_API_H
#define VEXA_API_H

#ifdef _WIN32
#define VEXA_CALL __stdcall
#define VEXA_VISIBLE
#else
#define VEXA_CALL
#define VEXA_VISIBLE __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
#define VEXA_API extern "C" VEXA_VISIBLE
#else
#define VEXA_API VEXA_VISIBLE
#endif

#endif
