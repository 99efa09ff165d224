#pragma once

// Switches that let tests reach the paths a real machine reaches only through its hardware or
// its window manager. They are never set by the show.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/d3d8_types.h"
#include "platform/window.h"

class IDirect3DDevice8;

namespace platform_testing {

// Device creation with D3DCREATE_HARDWARE_VERTEXPROCESSING and D3DCREATE_MIXED_VERTEXPROCESSING
// fails while this is on, as on a machine without hardware vertex processing.
void FailHardwareVertexProcessing(bool on);

// Render-target textures cannot be made while this is on, as when video memory runs out.
void FailRenderTargetTextures(bool on);

// Loses the device, windowed ones included: it reports D3DERR_DEVICELOST while its window has
// no focus (hidden windows always have it), then D3DERR_DEVICENOTRESET until it is reset.
void LoseDevice(IDirect3DDevice8* device);

// How many frames the device has presented.
int Presents(IDirect3DDevice8* device);

// How many resources of D3DPOOL_DEFAULT made by the device are alive.
int DefaultPoolResources(IDirect3DDevice8* device);

// Makes the window report a lost (false) or regained (true) focus, as the window manager does
// when the user switches away from a full-screen show and back.
void SetWindowFocus(HWND window, bool focused);

// Queues the window system's event for the next poll, as the user or the window manager sends
// it: a press of Esc (for whichever window polls), or the window's loss or regain of focus, or
// its closing.
void QueueWindowEvent(WindowEvent event, HWND window = nullptr);

// The window system's own window behind a NativeWindow, by a number that outlives the object
// (the GL context keeps that window until the last resource on it is gone), and what became of
// it.
enum class WindowSystemState { Gone, Hidden, Shown };
std::uint32_t WindowSystemId(HWND window);
WindowSystemState WindowSystemStateOf(std::uint32_t id);

// Whether the image library reads the bytes as a picture of any format it knows, also of those
// that DecodeImageFile refuses.
bool ImageLibraryReads(const void* data, UINT size);

// Replaces the sleep with which Present waits for the next retrace when the driver cannot; the
// callback receives the time until the retrace. An empty function restores the real sleep.
void SetRetraceSleep(std::function<void(std::chrono::nanoseconds)> sleep);

// Records everything the device hands OpenGL from now on into the file at path, for the frames
// benchmark to replay (the format is in platform/gl/draw_trace.h); an empty path stops. False
// when the file cannot be written.
bool TraceDraws(const std::string& path);

}  // namespace platform_testing
