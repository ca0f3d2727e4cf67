#pragma once
// The game's window: an SDL2 window with an OpenGL 3.3 core context. Its events
// become the World's input (keys, mouse, wheel, touches and typed text; positions in
// pixels from the bottom-left, y up); a close request is remembered for the main
// loop; losing focus lets go of every key. While the game locks the cursor the
// pointer is captured and only its movement is reported. One window per process: it reads every
// event the process gets.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/render/Screen.h"

struct SDL_Window;
union SDL_Event;

namespace hollow {

struct WindowOptions {
  std::string title = "Hollow";
  int width = 1280;  // pixels, at least 1
  int height = 720;
  bool fullScreen = false;  // fills the display at its own size
  bool hidden = false;      // never shown: screenshots and tests
  int vSyncCount = 0;       // 0 off, 1 wait for the screen's refresh
};

class Window {
 public:
  using EventListener = std::function<void(const SDL_Event&)>;

  /// Opens a window with a current OpenGL 3.3 core context; nullptr with `error` set to one
  /// line when there is no display or no such OpenGL. A hidden window needs no display: without
  /// DISPLAY or WAYLAND_DISPLAY it draws off screen.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string* error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// Reads every pending event: input goes into `input`'s queue, every event to the listeners.
  void PumpEvents(Input& input);
  /// True once the user asked to close the window (or the process was told to quit).
  bool closeRequested() const { return closeRequested_; }

  /// Size of the drawable area in pixels. A hidden window is only drawn into, never shown: it
  /// takes the size asked for at once.
  int width() const;
  int height() const;
  bool fullScreen() const;
  bool hidden() const { return hidden_; }
  /// Resizes the window (pixels, at least 1) and enters or leaves full screen.
  void SetResolution(int width, int height, bool fullScreen);
  /// 0 off, 1 or more waits for the screen's refresh; false when the driver refuses.
  bool SetVSyncCount(int count);
  /// Sizes the display offers, smallest first, each once.
  std::vector<Resolution> DisplayModes() const;

  /// Makes this window's context current (done on opening).
  void MakeCurrent();
  /// Shows the frame drawn into the default framebuffer.
  void SwapBuffers();

  /// Listeners see every event before the game does; the id removes one again.
  int AddEventListener(EventListener listener);
  void RemoveEventListener(int id);

  SDL_Window* sdlWindow() const { return window_; }
  void* glContext() const { return context_; }

 private:
  Window() = default;
  void Translate(const SDL_Event& e, Input& input);
  /// Shows, hides or captures the pointer as the game asks: a locked cursor is captured in
  /// relative mode (hidden, reporting only movement).
  void ApplyCursor(const Input::Cursor& cursor);
  bool relativeMouse() const;
  Vec2 MousePixels(int x, int y) const;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool hidden_ = false;
  int hiddenWidth_ = 0;  // the size of a hidden window
  int hiddenHeight_ = 0;
  bool closeRequested_ = false;
  bool warnedRelative_ = false;
  int nextListener_ = 1;
  std::vector<std::pair<int, EventListener>> listeners_;
  std::unordered_map<int64_t, int32_t> fingers_;  // SDL finger -> game finger id
};

}  // namespace hollow
