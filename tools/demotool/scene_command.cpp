/*
 * Builds a scene file from a JSON description, or dumps a summary of an existing one. RunScene
 * picks the action from the first positional and refuses options that belong to the other. Dump
 * loads the bytes, summarises them and prints text or JSON; Build reads the description and writes
 * the resulting bytes.
 */
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/printable.h"
#include "tools/common/file_io.h"
#include "tools/common/json.h"
#include "tools/demotool/tool_command.h"
#include "tools/scene_builder/scene_description.h"
#include "tools/scene_builder/scene_summary.h"
#include "tools/script_text/show_file.h"

namespace {

// FILE, or ARCHIVE:NAME for a scene file inside an archive.
std::vector<std::uint8_t> LoadSceneFile(const std::string& path) {
  // Splits at the last colon, so "demo.dat:a/b" gives the archive "demo.dat" and the name "a/b". A
  // path that exists as it stands wins over the split, which keeps files with a colon in their own
  // name reachable. An entry name that itself holds a colon would be split inside the name.
  const auto colon = path.rfind(':');
  if (colon != std::string::npos && !std::filesystem::exists(path)) {
    return LoadShowFile(path.substr(0, colon), path.substr(colon + 1));
  }
  return LoadShowFile(path, {});
}

int Dump(const std::string& path, bool json) {
  // Loading stays outside the try block: a file that cannot be read leaves as an exception, and
  // only a scene that fails to be summarised is reported as a result of the dump.
  const auto bytes = LoadSceneFile(path);
  SceneSummary summary;
  try {
    summary = SummariseScene(bytes);
  } catch (const std::exception& failure) {
    // With --json the failure is itself the document on standard output, so a program reading it
    // gets valid JSON either way; the exit status is 1 in both forms.
    if (json) {
      std::printf("{\"error\": %s}\n", JsonText(failure.what()).c_str());
    } else {
      std::fprintf(stderr, "demotool scene: %s: %s\n", Printable(path).c_str(),
                   PrintableMessage(failure.what()).c_str());
    }
    return 1;
  }
  const std::string text = json ? SceneSummaryJson(summary) : SceneSummaryText(summary);
  // Written by length, so the text is neither taken as a format nor ended early by a zero byte.
  std::fwrite(text.data(), 1, text.size(), stdout);
  return 0;
}

int Build(const std::string& description, const std::string& output) {
  // The argument is evaluated before the call, so a mistake in the description throws before the
  // output is touched.
  WriteFileAtomically(output, ReadSceneDescription(description).Bytes());
  return 0;
}

int RunScene(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const auto output = arguments.Option("--output", "-o");
  const auto positionals = arguments.Positionals({"ACTION", "FILE"});
  if (positionals[0] == "dump") {
    // Options that do not fit the action are refused instead of ignored, so that nobody expects a
    // file that dump would not write.
    if (output) throw UsageError("dump prints to standard output; -o is for build");
    return Dump(positionals[1], json);
  }
  if (positionals[0] == "build") {
    if (json) throw UsageError("--json is for dump");
    if (!output) throw UsageError("build needs -o FILE");
    return Build(positionals[1], *output);
  }
  throw UsageError("unknown action '" + positionals[0] + "' (build, dump)");
}

const RegisterToolCommand registration({
    .name = "scene",
    .usage =
        "usage: demotool scene build DESCRIPTION.json -o FILE\n"
        "       demotool scene dump [--json] FILE\n"
        "build  makes a scene file from a JSON description of materials and objects\n"
        "       (meshes from OBJ files or generated shapes, the camera, lights, flares)\n"
        "       with their key-framed tracks; see docs/formats.md. A mistake is reported\n"
        "       with the file and its place in the description, and FILE is then left as\n"
        "       it was. -o - writes to standard output.\n"
        "dump   loads a scene file (FILE, or ARCHIVE:NAME for one inside an archive) as\n"
        "       the player does and lists its duration in milliseconds, its material\n"
        "       count, the lights in order, the opaque and the blended objects in drawing\n"
        "       order and the camera's key counts; a file that does not load prints the\n"
        "       load's failure text and exits with 1. Textures are not loaded, so objects\n"
        "       are listed in the pass they take without them.\n\n"
        "  -o, --output FILE  where build writes the scene file\n"
        "  --json             dump prints {\"duration\", \"materials\", \"lights\": [{\"kind\",\n"
        "                     \"link\"}], \"opaque\": [{\"kind\", \"vertices\", \"primitives\",\n"
        "                     \"indexed\"}], \"blended\": [...], \"camera\": {\"eyeKeys\",\n"
        "                     \"targetKeys\", \"fovKeys\"}} or {\"error\"}\n",
    .run = RunScene,
});

}  // namespace
