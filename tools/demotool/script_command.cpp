#include <cstdio>
#include <string>
#include <string_view>

#include "script/command_registry.h"
#include "tools/common/file_io.h"
#include "tools/demotool/tool_command.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_decompiler.h"
#include "tools/script_text/script_listing.h"
#include "tools/script_text/show_file.h"

namespace {

// The span only views the characters of text as bytes, without a copy, so text must live until the
// write returns.
void WriteText(const std::string& path, const std::string& text) {
  WriteFileAtomically(path,
                      std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

int RunScript(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const auto output = arguments.Option("--output", "-o");
  const auto positionals = arguments.Positionals({"ACTION", "FILE"});
  const std::string& action = positionals[0];
  const std::string& path = positionals[1];
  // Tested before the action is recognised, so a misspelt action given with --json gets this
  // message and not the one about unknown actions.
  if (json && action != "dump") throw UsageError("--json belongs to dump");
  if (action == "compile") {
    if (!output) throw UsageError("compile needs -o FILE");
    CompileFile(path, *output, CompileScript);
  } else if (action == "dump") {
    if (output) throw UsageError("dump prints to standard output");
    // The second argument names the entry to take when FILE is an archive, so no ARCHIVE:NAME form
    // is needed here.
    const auto script = LoadShowFile(path, "demo.script");
    const auto records = ListScript(script, CommandRegistry::Instance());
    // The path goes only into the text listing; the JSON form is made from the records alone.
    const std::string text = json ? ScriptListingJson(records) : ScriptListingText(path, records);
    std::fwrite(text.data(), 1, text.size(), stdout);
  } else if (action == "decompile") {
    const auto script = LoadShowFile(path, "demo.script");
    WriteText(output.value_or("-"), DecompileScript(script, CommandRegistry::Instance()));
  } else {
    throw UsageError("unknown action '" + action + "' (compile, dump or decompile)");
  }
  return 0;
}

const RegisterToolCommand registration({
    .name = "script",
    .usage =
        "usage: demotool script compile SOURCE -o FILE\n"
        "       demotool script dump [--json] FILE\n"
        "       demotool script decompile FILE [-o SOURCE]\n"
        "compile   turns the script text format (docs/formats.md) into a demo.script\n"
        "dump      lists every record of a demo.script, or of the one in an archive, as the\n"
        "          player reads it: offset, length, whether it is loaded and why not, type,\n"
        "          start time and each parameter's text, integer and real views\n"
        "decompile writes the text format of a demo.script (or the one in an archive), which\n"
        "          compile turns back into the same bytes\n\n"
        "  -o, --output FILE  where compile and decompile write (decompile: standard output);\n"
        "                     - is standard output\n"
        "  --json             dump prints {\"records\": [{\"offset\", \"length\", \"accepted\",\n"
        "                     \"reason\", \"type\", \"start\", \"params\": [{\"kind\", \"text\",\n"
        "                     \"integer\", \"real\", \"cutOff\"}]}]}; texts are UTF-8, with\n"
        "                     U+FFFD for each byte that is not\n",
    .run = RunScript,
});

}  // namespace
