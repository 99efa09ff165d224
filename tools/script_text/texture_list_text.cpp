/*
 * Turns the text form of a texture list into binary records, and a parsed list into JSON or a
 * table for people. CompileTextureList appends one record per line from within ForEachLine's
 * handler, so its errors gain the file and line there, and a SourceMap, when given, learns where
 * each record starts. The two output functions only read the TextureList they are given.
 */
#include "tools/script_text/texture_list_text.h"

#include <cstdio>

#include "base/printable.h"
#include "script/script_format.h"
#include "tools/common/json.h"
#include "tools/script_text/script_writer.h"
#include "tools/script_text/text_syntax.h"

namespace {

// The record stores the name's size in a single byte.
constexpr std::size_t kLongestName = 255;

}  // namespace

std::vector<std::uint8_t> CompileTextureList(std::string_view source, const std::string& fileName) {
  return CompileTextureList(source, fileName, nullptr);
}

std::vector<std::uint8_t> CompileTextureList(std::string_view source, const std::string& fileName,
                                             SourceMap* lines) {
  std::vector<std::uint8_t> out;
  if (lines != nullptr) lines->file = fileName;
  ForEachLine(source, fileName, [&out, lines](LineTokens& words, int line) {
    // Marked before anything is appended, while out.size() is still the offset of the record's
    // first byte.
    if (lines != nullptr) lines->Mark(out.size(), line);
    std::vector<Token> tokens;
    while (auto token = words.Next()) {
      if (tokens.size() == 5) break;
      tokens.push_back(std::move(*token));
    }
    if ((tokens.size() != 4 && tokens.size() != 5) || !words.AtEnd()) {
      throw SyntaxError("an image line is NAME [INDEX] BLEND COLORKEY ALPHAREF");
    }
    if (!tokens[0].prefix.empty()) throw SyntaxError("the name is a word or a quoted text");
    const std::string& name = tokens[0].text;
    if (name.size() > kLongestName) {
      throw SyntaxError("a name holds at most 255 bytes, this one has " +
                        std::to_string(name.size()));
    }
    std::size_t next = 1;
    // next passes the index only when there is one, so the blend mode is token 1 of four or token
    // 2 of five. A missing index is stored as -1.
    const std::int32_t index = tokens.size() == 5 ? ParseInteger(tokens[next++].text) : -1;
    const std::uint32_t blendMode = ParseUnsigned(tokens[next++].text);
    const std::uint32_t colorKey = ParseUnsigned(tokens[next++].text);
    const std::uint32_t alphaRef = ParseUnsigned(tokens[next].text);
    // The length leaves out its own 4 bytes. After it come the index, the size byte, the name and
    // three 32-bit values: 17 bytes and the name, so 24 for a name of 7.
    Append32(out, static_cast<std::uint32_t>(kTextureRecordFixedSize - 4 + name.size()));
    Append32(out, static_cast<std::uint32_t>(index));
    out.push_back(static_cast<std::uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    Append32(out, blendMode);
    Append32(out, colorKey);
    Append32(out, alphaRef);
  });
  return out;
}

std::string TextureListJson(const TextureList& list) {
  std::string out = "{\"records\": [";
  for (std::size_t i = 0; i < list.records.size(); ++i) {
    const TextureRecord& record = list.records[i];
    // The comma goes before each record but the first, so an empty list gives a valid empty array.
    out += (i == 0 ? "{\"offset\": " : ", {\"offset\": ") + std::to_string(record.offset) +
           ", \"index\": " + std::to_string(record.index) + ", \"name\": " + JsonText(record.name) +
           ", \"blendMode\": " + std::to_string(record.blendMode) +
           ", \"colorKey\": " + std::to_string(record.colorKey) +
           ", \"alphaRef\": " + std::to_string(record.alphaRef) + "}";
  }
  return out + "]}\n";
}

std::string TextureListText(const std::string& path, const TextureList& list,
                            std::size_t fileSize) {
  std::string out = path + ": " + std::to_string(list.records.size()) + " image" +
                    (list.records.size() == 1 ? "" : "s") + "\n";
  for (const TextureRecord& record : list.records) {
    char line[128];
    // Only numbers pass through the fixed buffer; the name is appended outside it, so its size
    // does not matter here.
    std::snprintf(line, sizeof line, "%8u %6d  blend %u  key 0x%08X  alphaRef %u  ", record.offset,
                  record.index, record.blendMode, record.colorKey, record.alphaRef);
    out += line + Printable(record.name);
    // The length is shown only when it differs from the one CompileTextureList would write for
    // this name.
    if (record.length != kTextureRecordFixedSize - 4 + record.name.size()) {
      out += "  (length " + std::to_string(record.length) + ")";
    }
    out += "\n";
  }
  // For a list that ends at 90 in a file of 100 bytes, this reports the last 10.
  if (list.end < fileSize) {
    out += "the list ends at offset " + std::to_string(list.end) + ": the " +
           std::to_string(fileSize - list.end) + " bytes after it hold no whole record\n";
  }
  return out;
}
