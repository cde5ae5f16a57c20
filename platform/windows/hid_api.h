// The system's device-setup and HID headers, in the order and with the linkage that they need.
#pragma once

#include <windows.h>

extern "C" {
#include <hidsdi.h>
#include <setupapi.h>
}
