/*
 * Builds the argument vector in the order ffmpeg reads it: the raw picture input, one input for
 * each music span the capture hears, the video options, the sound graph and last the output.
 * Options in front of an "-i" describe that input, so the groups cannot be reordered freely. The
 * picture pipe is input 0, so the music inputs count from 1 while the graph's labels count from 0.
 */
#include "tools/capture/ffmpeg_command.h"

#include <algorithm>
#include <cstdio>

namespace {

// 61005 becomes "61.005". Needs a time of zero or more; PlaceMusic gives it only such times,
// because from is never before the span's offset and until comes after from.
std::string Seconds(std::int64_t milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                static_cast<long long>(milliseconds % 1000));
  return text;
}

// One input's filter chain: the part of the file heard between from and until (show times,
// with until after from), moved to its place after the video's start.
std::string PlaceMusic(std::size_t input, const MusicSpan& span, std::int32_t from,
                       std::int32_t start, std::size_t label) {
  // Positions in the file are show times less the offset.
  const std::int64_t first = std::int64_t{from} - span.offset;
  // With offset 2000, from 5000, until 9000 and start 1000, the file is cut from 3.000 to 7.000
  // and delayed by 4000 ms.
  std::string chain = "[" + std::to_string(input) +
                      ":a]aresample=44100,aformat=sample_fmts=fltp:channel_layouts=stereo," +
                      "atrim=start=" + Seconds(first);
  if (span.until) chain += ":end=" + Seconds(std::int64_t{*span.until} - span.offset);
  // The cut piece keeps its timestamps from the file, so they are set back to zero before the
  // delay; all=1 applies the one delay to both channels.
  chain += ",asetpts=PTS-STARTPTS,adelay=delays=" + std::to_string(std::int64_t{from} - start) +
           ":all=1[m" + std::to_string(label) + "]";
  return chain;
}

}  // namespace

std::vector<std::string> FfmpegCommand(const std::string& program, VideoFormat format,
                                       const std::vector<MusicSpan>& music, std::int32_t start,
                                       const std::string& output) {
  std::vector<std::string> command = {
      program,
      "-hide_banner",
      "-loglevel",
      "error",
      "-nostdin",
      "-f",
      "rawvideo",
      "-pixel_format",
      "bgr0",
      "-video_size",
      std::to_string(format.width) + "x" + std::to_string(format.height),
      "-framerate",
      std::to_string(format.fps),
      "-i",
      "pipe:0"};
  std::vector<std::string> chains;
  for (const MusicSpan& span : music) {
    const std::int32_t from = std::max(span.HeardFrom(), start);
    // Skipped before its input is added, so that input numbers and chains stay in step.
    if (span.until && *span.until <= from) continue;
    command.insert(command.end(), {"-i", "file:" + span.file});
    chains.push_back(PlaceMusic(chains.size() + 1, span, from, start, chains.size()));
  }
  command.insert(command.end(), {"-map", "0:v", "-c:v", "libx264", "-preset", "medium", "-crf",
                                 "18", "-pix_fmt", "yuv420p"});
  if (!chains.empty()) {
    std::string graph;
    for (const std::string& chain : chains) graph += chain + ";";
    // Two chains end in "[m0][m1]amix=inputs=2:...,apad[music]", a single one in
    // "[m0]apad[music]".
    for (std::size_t label = 0; label < chains.size(); ++label) {
      graph += "[m" + std::to_string(label) + "]";
    }
    // The stretches do not overlap, so adding them up mixes nothing.
    if (chains.size() > 1) {
      // normalize=0 keeps amix from lowering the volume of its inputs.
      graph += "amix=inputs=" + std::to_string(chains.size()) + ":duration=longest:normalize=0,";
    }
    // apad adds silence without end; -shortest below then stops the sound with the pictures.
    graph += "apad[music]";
    command.insert(command.end(), {"-filter_complex", graph, "-map", "[music]", "-c:a", "aac",
                                   "-b:a", "192k", "-shortest"});
  }
  command.insert(command.end(), {"-y", "file:" + output});
  return command;
}
