#pragma once

#include "tools/common/arguments.h"
#include "tools/common/progress_bar.h"
#include "tools/packer/pack_job.h"

// What the pack and build commands share.

// --scramble, --level N, --threads N (default: every processor this process may use) and the
// entries' date from SOURCE_DATE_EPOCH (seconds since 1970), when it is set. Throws
// std::runtime_error when SOURCE_DATE_EPOCH is not a number.
PackOptions ReadPackOptions(Arguments& arguments);

// Draws the bar while packing when standard error is a terminal and the input is large enough
// for a bar not to flicker; does nothing otherwise.
PackProgress TerminalPackProgress(ProgressBar& bar);
