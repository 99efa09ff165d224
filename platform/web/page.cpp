/*
 * Carries calls between the C++ code and the page's JavaScript. RunEachFrame hands a task to the
 * browser's main loop, and RunFrame runs it until its pass returns false. Pictures, frame times
 * and the end of the show go out through fields and hooks on Module, while PageModeControls reads
 * and changes the form's lists by element id. Strings and buffers cross as addresses in the
 * program's memory, so the JavaScript side copies what it keeps before the call returns.
 */
#include "platform/web/page.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <memory>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

namespace {

// Allocated by RunEachFrame and held only as the main loop's bare argument until RunFrame deletes
// it after the last pass.
struct FrameTask {
  std::function<bool()> pass;
  std::function<void()> done;
};

// The page counts the show's frames and keeps the latest one's time, for its test and benchmark.
// clang-format off
EM_JS(void, CountFrame, (int time), {
  if (Module.demoFrames++ == 0) Module.demoFirstFrame = performance.now();
  Module.demoShowTime = time;
});
// clang-format on

void RunFrame(void* argument) {
  auto* task = static_cast<FrameTask*>(argument);
  if (task->pass()) return;
  // Cancelled before done runs, since only one main loop can be set at a time and done may want to
  // start another.
  emscripten_cancel_main_loop();
  // Takes ownership, so the task is freed once done has returned and not while its function is
  // still running.
  const std::unique_ptr<FrameTask> ended(task);
  ended->done();
}

// clang-format off
EM_JS(void, TakePicture, (const unsigned char* png, int size), {
  if (Module.demoTakePicture) Module.demoTakePicture(HEAPU8.slice(png, png + size));
});

EM_JS(void, TakeEnd, (), {
  if (Module.demoShowEnded) Module.demoShowEnded();
});

// The key is "demo:" plus the path as given. If the file cannot be read or the storage refuses the
// write, the error is swallowed and an earlier entry stays as it was.
EM_JS(void, StoreFile, (const char* path), {
  try {
    const name = UTF8ToString(path);
    localStorage.setItem("demo:" + name, FS.readFile(name, {encoding : "utf8"}));
  } catch (e) {
  }
});
// clang-format on

// clang-format off
EM_JS(void, TakeFrameRate, (double rate), { Module.demoFrameRate = rate; });
// clang-format on

void AppendBytes(void* context, void* data, int size) {
  // The context is the vector passed to stbi_write_png_to_func; appending keeps the PNG whole even
  // if it comes in several pieces.
  auto* bytes = static_cast<std::vector<unsigned char>*>(context);
  const auto* begin = static_cast<const unsigned char*>(data);
  bytes->insert(bytes->end(), begin, begin + size);
}

// clang-format off
EM_JS(void, FormAddOption, (const char* list, const char* text), {
  const option = document.createElement("option");
  option.textContent = UTF8ToString(text);
  document.getElementById(UTF8ToString(list)).appendChild(option);
});
EM_JS(void, FormSelect, (const char* list, int index),
      { document.getElementById(UTF8ToString(list)).selectedIndex = index; });
// Gives -1 when nothing is selected.
EM_JS(int, FormSelected, (const char* list),
      { return document.getElementById(UTF8ToString(list)).selectedIndex; });
EM_JS(void, FormClear, (const char* list),
      { document.getElementById(UTF8ToString(list)).replaceChildren(); });
EM_JS(int, FormCount, (const char* list),
      { return document.getElementById(UTF8ToString(list)).options.length; });
// Returns a malloc'd copy that the caller must free, even for an index out of range, which gives
// "". The size counts UTF-8 bytes and the terminator: "é" is one character but needs 3 bytes.
EM_JS(char*, FormLine, (const char* list, int index), {
  const options = document.getElementById(UTF8ToString(list)).options;
  const text = index >= 0 && index < options.length ? options[index].textContent : "";
  const size = lengthBytesUTF8(text) + 1;
  const copy = _malloc(size);
  stringToUTF8(text, copy, size);
  return copy;
});
// clang-format on

constexpr const char* kAdapters = "adapter";
// Both names are element ids and must match the page's HTML, or getElementById gives null and the
// form calls throw.
constexpr const char* kModes = "mode";

}  // namespace

namespace page {

void RunEachFrame(std::function<bool()> pass, std::function<void()> done) {
  // On the heap because this function returns before the first frame runs. The final 0 of the call
  // below makes it return normally instead of simulating an endless loop.
  auto* task = new FrameTask{std::move(pass), std::move(done)};
  // 0 frames a second: the browser's own frames (requestAnimationFrame).
  emscripten_set_main_loop_arg(RunFrame, task, 0, 0);
}

void ShowPicture(const std::uint32_t* texels, UINT width, UINT height, UINT pitchTexels) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      // The pitch counts texels, not bytes, and may exceed the width: with width 640 and pitch
      // 1024, row 1 is read from texel 1024 but written at byte 1920, as the output has no
      // padding.
      const std::uint32_t texel = texels[static_cast<std::size_t>(y) * pitchTexels + x];
      unsigned char* out = rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
      // Alpha is dropped: 0xFF102030 becomes the bytes 0x10, 0x20, 0x30.
      out[0] = static_cast<unsigned char>(texel >> 16);
      out[1] = static_cast<unsigned char>(texel >> 8);
      out[2] = static_cast<unsigned char>(texel);
    }
  }
  std::vector<unsigned char> png;
  stbi_write_png_to_func(AppendBytes, &png, static_cast<int>(width), static_cast<int>(height), 3,
                         rgb.data(), static_cast<int>(width) * 3);
  TakePicture(png.data(), static_cast<int>(png.size()));
}

void ShowEnded() { TakeEnd(); }

void FrameDrawn(std::int32_t time) { CountFrame(time); }

void ShowFrameRate(double framesPerSecond) { TakeFrameRate(framesPerSecond); }

void KeepFile(const std::string& path) { StoreFile(path.c_str()); }

}  // namespace page

void PageModeControls::AddAdapter(const std::string& description) {
  FormAddOption(kAdapters, description.c_str());
}
void PageModeControls::SelectAdapter(int index) { FormSelect(kAdapters, index); }
int PageModeControls::SelectedAdapter() const { return FormSelected(kAdapters); }
void PageModeControls::ClearModes() { FormClear(kModes); }
void PageModeControls::AddMode(const std::string& line) { FormAddOption(kModes, line.c_str()); }
void PageModeControls::SelectMode(int index) { FormSelect(kModes, index); }
int PageModeControls::SelectedMode() const { return FormSelected(kModes); }
std::string PageModeControls::ModeLineAt(int index) const {
  char* line = FormLine(kModes, index);
  std::string text(line);
  // The memory came from _malloc in FormLine, so free, not delete, releases it, and only after
  // text has its copy.
  std::free(line);
  return text;
}
int PageModeControls::ModeCount() const { return FormCount(kModes); }
