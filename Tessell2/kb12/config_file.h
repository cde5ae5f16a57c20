// This engine keeps its settings as text.
#pragma once

#include "Tessell2/config/text/text_file.h"
