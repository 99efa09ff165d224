/*
 * Opens the show's window and a Direct3D device on it, and keeps both for the rest of the program.
 * The constructor makes the Direct3D object, without which each way of initialising returns false.
 * Full-screen, windowed and hidden starts differ in adapter, mode and window kind, then meet in
 * CreateWindowAndDevice, which makes the window first because the depth format's error box and the
 * device need it. The presentation parameters filled in there are kept, since Reset hands the same
 * ones to the device again.
 */
#include "stage/display.h"

#include "platform/d3d8.h"
#include "platform/system/message_box.h"
#include "stage/load_interrupted.h"

namespace {

constexpr UINT kSdkVersion = 220;
constexpr UINT kErrorStyle = MB_SYSTEMMODAL | MB_ICONERROR;

void ShowError(HWND owner, const char* text, const std::string& cause = {}) {
  MessageBoxWithCause(owner, text, cause, "Error", kErrorStyle);
}

}  // namespace

Display& Display::Instance() {
  static Display display;
  return display;
}

Display::~Display() { Shutdown(); }

// A missing Direct3D object is reported here, once; the object still comes into being, and the
// later Init calls return false without a second message.
Display::Display() : direct3d_(Direct3DCreate8(kSdkVersion)) {
  if (!direct3d_) ShowNoScreen();
}

bool Display::Init(const ModeChoice& choice) {
  if (!direct3d_) return false;
  return CreateWindowAndDevice(choice.adapter, choice.mode, WindowMode::FullScreen);
}

void Display::ShowNoScreen() {
  std::string cause = NativeWindow::WhyNoScreen();
  if (cause.empty()) cause = "the dialog toolkit cannot open the display";
  ShowError(nullptr, "Error accessing DirectX 8", cause);
}

bool Display::InitOffScreen(UINT width, UINT height) {
  if (!direct3d_) return false;
  return CreateWindowAndDevice(0, {width, height, 0, DesktopFormat()}, WindowMode::Hidden);
}

// The first mode listed for adapter 0 stands for the desktop's. When the listing fails or names no
// format, 32-bit colour without alpha is assumed.
D3DFORMAT Display::DesktopFormat() const {
  D3DDISPLAYMODE desktop;
  return direct3d_->EnumAdapterModes(0, 0, &desktop) == D3D_OK && desktop.Format != D3DFMT_UNKNOWN
             ? desktop.Format
             : D3DFMT_X8R8G8B8;
}

bool Display::InitWindowed(UINT width, UINT height, const std::string& title) {
  if (!direct3d_) return false;
  return CreateWindowAndDevice(0, {width, height, 0, DesktopFormat()}, WindowMode::Windowed, title);
}

// On failure the user has seen a message and window_ is empty again, so callers only pass the
// false on.
bool Display::CreateWindowAndDevice(UINT adapter, const DisplayMode& mode, WindowMode windowMode,
                                    const std::string& title) {
  window_ = NativeWindow::Create({title, adapter, mode.width, mode.height, mode.refreshRate,
                                  windowMode, windowMode == WindowMode::Windowed});
  if (!window_) {
    // Where OpenGL is missing this is how it shows, so it is said rather than ending silently.
    ShowError(nullptr, ("Unable to create window: " + NativeWindow::Error()).c_str());
    return false;
  }
  // A window in a frame is worked with the mouse as well; the show hides the pointer.
  window_->ShowCursor(windowMode == WindowMode::Windowed);

  // The capabilities must be read before the presentation interval is chosen from them further
  // down.
  direct3d_->GetDeviceCaps(adapter, D3DDEVTYPE_HAL, &caps_);
  presentParameters_ = {};
  presentParameters_.BackBufferWidth = mode.width;
  presentParameters_.BackBufferHeight = mode.height;
  presentParameters_.BackBufferFormat = mode.format;
  presentParameters_.BackBufferCount = 0;
  presentParameters_.MultiSampleType = D3DMULTISAMPLE_NONE;
  presentParameters_.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters_.hDeviceWindow = nullptr;
  // A hidden window counts as windowed too, so a capture never switches the screen's mode.
  presentParameters_.Windowed = windowMode == WindowMode::FullScreen ? FALSE : TRUE;
  presentParameters_.EnableAutoDepthStencil = TRUE;
  presentParameters_.AutoDepthStencilFormat =
      ChooseDepthFormat(*direct3d_, adapter, mode.format, window_.get());
  presentParameters_.Flags = 0;
  presentParameters_.FullScreen_RefreshRateInHz = mode.refreshRate;
  // Nothing of a hidden window reaches a screen: its frames wait for no retrace, so that a
  // capture renders as fast as the machine draws.
  presentParameters_.FullScreen_PresentationInterval = windowMode == WindowMode::Hidden
                                                           ? D3DPRESENT_INTERVAL_IMMEDIATE
                                                           : ChoosePresentationInterval(caps_);

  // Tries vertex processing from fastest to most widely supported and stops at the first device
  // made. The flag ends up true for mixed processing as well as for pure software, because it only
  // asks whether the hardware-only attempt was the one that worked.
  for (const DWORD behaviour :
       {D3DCREATE_HARDWARE_VERTEXPROCESSING, D3DCREATE_MIXED_VERTEXPROCESSING,
        D3DCREATE_SOFTWARE_VERTEXPROCESSING}) {
    const HRESULT created = direct3d_->CreateDevice(
        adapter, D3DDEVTYPE_HAL, window_.get(), behaviour, &presentParameters_, device_.Receive());
    softwareVertexProcessing_ = behaviour != D3DCREATE_HARDWARE_VERTEXPROCESSING;
    if (SUCCEEDED(created)) return true;
  }
  // The device is an OpenGL context on the window; the box says why none could be made.
  std::string why = NativeWindow::Error();
  if (why.empty()) why = "the OpenGL driver lacks what the device needs";
  // The reason was fetched while the window still existed. The window goes before the box appears,
  // so a full-screen one cannot cover it, and the box therefore has no owner.
  window_.reset();
  ShowError(nullptr,
            ("Unable to create Direct3DDevice: no OpenGL 3.3 context (" + why + ")").c_str());
  return false;
}

// Direct3D 8 refuses a reset while resources in the default pool are alive, so
// RenderTargets::ReleaseForReset has to come before this and Restore after it.
bool Display::Reset() {
  if (!device_) return true;
  return SUCCEEDED(device_->Reset(&presentParameters_));
}

// Device first, then the window it draws on, then the object that made it; left to the members'
// own destruction, the Direct3D object would go before the window. Since only the constructor
// makes that object, no Init succeeds after this.
void Display::Shutdown() {
  device_.Reset();
  window_.reset();
  direct3d_.Reset();
}

void Display::ReadEventsWhileLoading() {
  if (!window_) return;
  // Takes events until none is waiting. Those before an Esc are discarded, and those behind it
  // stay unread because the exception leaves at once.
  while (const auto event = window_->Poll()) {
    if (*event == WindowEvent::Escape || *event == WindowEvent::Close) throw LoadInterrupted();
  }
}

// The display format is passed as the render target's format too, since the back buffer uses it.
// An adapter that takes only D24X8 and D16 gets D24X8, the earlier in the list.
D3DFORMAT Display::ChooseDepthFormat(IDirect3D8& direct3d, UINT adapter, D3DFORMAT displayFormat,
                                     HWND owner) {
  for (const D3DFORMAT candidate : {D3DFMT_D24S8, D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D24X8,
                                    D3DFMT_D16, D3DFMT_D32, D3DFMT_D16_LOCKABLE}) {
    if (SUCCEEDED(direct3d.CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, displayFormat,
                                                  displayFormat, candidate))) {
      return candidate;
    }
  }
  ShowError(owner, "Unable to find appropriate z-buffer format");
  // Not treated as fatal here: the caller goes on with this format, and creating the device
  // decides.
  return D3DFMT_D16;
}

UINT Display::ChoosePresentationInterval(const D3DCAPS8& caps) {
  for (const UINT interval : {D3DPRESENT_INTERVAL_ONE, D3DPRESENT_INTERVAL_TWO,
                              D3DPRESENT_INTERVAL_THREE, D3DPRESENT_INTERVAL_FOUR}) {
    // The capability is a set of bits, one per interval: a device offering only two and four
    // retraces gets two.
    if (caps.PresentationIntervals & interval) return interval;
  }
  return D3DPRESENT_INTERVAL_IMMEDIATE;
}
