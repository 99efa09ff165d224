// demotool-show: every demotool command, with the engine linked in for those that need it.
// demotool runs it for those; the messages are demotool's, as users type demotool.
#include "tools/demotool/tool_command.h"

int main(int argc, char** argv) { return RunToolCommandLine(argc, argv, nullptr); }
