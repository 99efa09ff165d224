/*
 * Derives the outline in one pass over the listed records, skipping those not accepted and
 * carrying the latest start so far as the time at which each command runs.
 */
#include "tools/capture/timeline_outline.h"

#include <algorithm>

#include "script/command_registry.h"
#include "script/param.h"
#include "tools/script_text/script_listing.h"

namespace {
constexpr std::int32_t kPlayMusic = 1;
}  // namespace

TimelineOutline ReadTimelineOutline(std::span<const std::uint8_t> script) {
  TimelineOutline outline;
  for (const ListedRecord& record : ListScript(script, CommandRegistry::Instance())) {
    if (!record.accepted) continue;
    // Starts of 100, 500 and 300 give run times of 100, 500 and 500.
    outline.lastCommand = std::max(outline.lastCommand, *record.start);
    if (*record.type != kPlayMusic) continue;
    ParamList params;
    for (const StoredParam& stored : record.params) params.push_back(stored.param);
    outline.music.push_back(
        {std::string(NameOf(ParamAt(params, 1))), ParamAt(params, 0).integer, outline.lastCommand});
  }
  return outline;
}
