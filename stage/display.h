#pragma once

#include <memory>
#include <string>

#include "platform/d3d8_device.h"
#include "platform/window.h"
#include "stage/mode_choice.h"

class IDirect3D8;

// Everything that ties the show to the screen: the Direct3D object, the one window and the
// device, with the presentation parameters it was made with.
class Display {
 public:
  // The process's display, whose creation makes the Direct3D object.
  static Display& Instance();

  Display();
  ~Display();
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // A full-screen window and device in the mode the player's dialog chose. False on every
  // failure; the failures have shown their messages.
  bool Init(const ModeChoice& choice);
  // For captures and tests: no dialog, a hidden window and a device with a back buffer of this
  // size, in the desktop's format, that presents without waiting for a retrace.
  bool InitOffScreen(UINT width, UINT height);
  // For the preview: no dialog, a resizable window in a frame on the desktop with this title,
  // and a device with a back buffer of this size in the desktop's format, which the window
  // shows scaled to its size.
  bool InitWindowed(UINT width, UINT height, const std::string& title);
  // True on success and when there is no device.
  bool Reset();
  // Releases the device, the window and the Direct3D object, each once.
  void Shutdown();
  // Reads the window's events between the steps of a long load (the loading bar's passes):
  // Esc and closing the window throw LoadInterrupted, the rest is of no use before the show.
  void ReadEventsWhileLoading();

  // The first depth-stencil format the adapter takes with the display format, stencil formats
  // first; D3DFMT_D16 with a message when there is none.
  static D3DFORMAT ChooseDepthFormat(IDirect3D8& direct3d, UINT adapter, D3DFORMAT displayFormat,
                                     HWND owner);
  // Without a screen there is neither a dialog nor a device to draw on: the user is told as
  // when Direct3D is missing, and standard error says which of the screen's parts is missing.
  static void ShowNoScreen();
  // Waiting for one retrace when the device can, else the first interval it offers, else none.
  static UINT ChoosePresentationInterval(const D3DCAPS8& caps);

  IDirect3D8* direct3d() const { return direct3d_.get(); }
  IDirect3DDevice8* device() const { return device_.get(); }
  HWND window() const { return window_.get(); }
  const D3DPRESENT_PARAMETERS& presentParameters() const { return presentParameters_; }
  const D3DCAPS8& caps() const { return caps_; }
  bool softwareVertexProcessing() const { return softwareVertexProcessing_; }

 private:
  bool CreateWindowAndDevice(UINT adapter, const DisplayMode& mode, WindowMode windowMode,
                             const std::string& title = "Main Window");
  D3DFORMAT DesktopFormat() const;

  std::unique_ptr<NativeWindow> window_;
  Ref<IDirect3D8> direct3d_;
  Ref<IDirect3DDevice8> device_;
  D3DPRESENT_PARAMETERS presentParameters_{};
  D3DCAPS8 caps_{};
  bool softwareVertexProcessing_ = false;
};
