#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/common/json.h"
#include "tools/demotool/tool_command.h"
#include "tools/scene_builder/scene_summary.h"
#include "tools/script_text/show_file.h"

namespace {

// FILE, or ARCHIVE:NAME for a scene file inside an archive.
std::vector<std::uint8_t> LoadSceneFile(const std::string& path) {
  const auto colon = path.rfind(':');
  if (colon != std::string::npos && !std::filesystem::exists(path)) {
    return LoadShowFile(path.substr(0, colon), path.substr(colon + 1));
  }
  return LoadShowFile(path, {});
}

int Dump(const std::string& path, bool json) {
  const auto bytes = LoadSceneFile(path);
  SceneSummary summary;
  try {
    summary = SummariseScene(bytes);
  } catch (const std::exception& failure) {
    if (json) {
      std::printf("{\"error\": %s}\n", JsonLatin1(failure.what()).c_str());
    } else {
      std::fprintf(stderr, "demotool scene: %s: %s\n", path.c_str(), failure.what());
    }
    return 1;
  }
  const std::string text = json ? SceneSummaryJson(summary) : SceneSummaryText(summary);
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int RunScene(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const auto positionals = arguments.Positionals(2, 2);
  if (positionals[0] != "dump") {
    throw UsageError("unknown action '" + positionals[0] + "' (dump)");
  }
  return Dump(positionals[1], json);
}

const RegisterToolCommand registration({
    .name = "scene",
    .summary = "show what the player makes of a scene file",
    .usage = "usage: demotool scene dump [--json] FILE\n"
             "dump  loads a scene file (FILE, or ARCHIVE:NAME for one inside an archive) as the\n"
             "      player does and lists its duration in milliseconds, its material count,\n"
             "      the lights in order, the opaque and the blended objects in drawing order\n"
             "      and the camera's key counts; a file that does not load prints the load's\n"
             "      failure text and exits with 1. Textures are not loaded, so objects are\n"
             "      listed in the pass they take without them.\n\n"
             "  --json  prints {\"duration\", \"materials\", \"lights\": [{\"kind\", \"link\"}],\n"
             "          \"opaque\": [{\"kind\", \"vertices\", \"primitives\", \"indexed\"}],\n"
             "          \"blended\": [...], \"camera\": {\"eyeKeys\", \"targetKeys\",\n"
             "          \"fovKeys\"}} or {\"error\"}\n",
    .run = RunScene,
});

}  // namespace
