/*
 * Compiles a texture list's text into its binary script, or reads such a script back and prints it
 * as text or JSON. The action word decides which options are allowed, and a bad combination is
 * thrown as UsageError before either action touches its file. The registration at the end ties
 * RunTextures to its name and help text.
 */
#include <cstdio>
#include <string>
#include <string_view>

#include "tools/demotool/tool_command.h"
#include "tools/script_text/show_file.h"
#include "tools/script_text/texture_list_text.h"

namespace {

int RunTextures(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const auto output = arguments.Option("--output", "-o");
  const auto positionals = arguments.Positionals({"ACTION", "FILE"});
  const std::string& action = positionals[0];
  const std::string& path = positionals[1];
  if (action == "compile") {
    if (json) throw UsageError("--json belongs to dump");
    // There is no default output: a user who wants the result on standard output has to ask for it
    // with "-o -".
    if (!output) throw UsageError("compile needs -o FILE");
    CompileFile(path, *output, CompileTextureList);
  } else if (action == "dump") {
    if (output) throw UsageError("dump prints to standard output");
    // The second argument names the script to look for when path is an archive instead of a bare
    // script.
    const auto bytes = LoadShowFile(path, "textures.script");
    const TextureList list = ReadTextureList(bytes);
    const std::string text =
        json ? TextureListJson(list) : TextureListText(path, list, bytes.size());
    // Written by its size, so a zero byte in the text would not end it early.
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else {
    throw UsageError("unknown action '" + action + "' (compile or dump)");
  }
  return 0;
}

const RegisterToolCommand registration({
    .name = "textures",
    .usage = "usage: demotool textures compile SOURCE -o FILE\n"
             "       demotool textures dump [--json] FILE\n"
             "compile  turns the texture list text format (docs/formats.md) into a\n"
             "         textures.script: one line per image, NAME [INDEX] BLEND COLORKEY ALPHAREF\n"
             "dump     lists the records of a textures.script, or of the one in an archive, as\n"
             "         the player's texture library reads them\n\n"
             "  -o, --output FILE  where compile writes; - is standard output\n"
             "  --json             dump prints {\"records\": [{\"offset\", \"index\", \"name\",\n"
             "                     \"blendMode\", \"colorKey\", \"alphaRef\"}]}; names are UTF-8,\n"
             "                     with U+FFFD for each byte that is not\n",
    .run = RunTextures,
});

}  // namespace
