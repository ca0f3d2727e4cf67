/*
 * Owns the SDL window and its OpenGL context, and turns SDL events into the game's input. Open
 * starts the video subsystem, creates the window and context, and checks the driver's version; the
 * destructor undoes this in reverse. PumpEvents drains the queue, showing each event to the
 * listeners before Translate converts it, and then brings the pointer in line with the cursor
 * state in Input. Positions are converted from SDL's top-left origin to pixels from the
 * bottom-left.
 */
#include "platform/render/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/render/SdlKeys.h"

namespace hollow {

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string* error) {
  // `error` may be null; the caller then learns of the failure only from the null result.
  auto fail = [&](const std::string& why) -> std::unique_ptr<Window> {
    if (error) *error = why;
    return nullptr;
  };
  // A variable that is set but empty counts as not set.
  auto set = [](const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
  };
  // SDL_VIDEODRIVER names a driver outright, so when it is set SDL is left to try it.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER")) {
    if (!options.hidden)
      return fail("no display: cannot open a window (neither DISPLAY nor WAYLAND_DISPLAY is set)");
    // A window nobody sees can draw without a display.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
    return fail(std::string("no display: cannot open a window (") + SDL_GetError() + ")");

  // Created only once the video subsystem is running, because the destructor shuts that down. Each
  // failure from here on returns through the destructor, which releases whatever was made so far.
  std::unique_ptr<Window> w(new Window());
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  // Multisampling happens in the renderer's own framebuffers.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  if (options.fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  w->hidden_ = options.hidden;
  // Kept apart from SDL's own size, since width() and height() answer from these while the window
  // is hidden.
  w->hiddenWidth_ = std::max(options.width, 1);
  w->hiddenHeight_ = std::max(options.height, 1);
  w->window_ =
      SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                       std::max(options.width, 1), std::max(options.height, 1), flags);
  if (!w->window_) return fail(std::string("cannot open a window: ") + SDL_GetError());
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_)
    return fail(std::string("cannot make an OpenGL 3.3 core context: ") + SDL_GetError());
  // The version query below needs a current context.
  w->MakeCurrent();
  // Epoxy reports the version as major times ten plus minor: 33 is 3.3, and 21 would be printed as
  // 2.1.
  if (epoxy_gl_version() < 33)
    return fail("the OpenGL driver offers version " + std::to_string(epoxy_gl_version() / 10) +
                "." + std::to_string(epoxy_gl_version() % 10) + "; 3.3 is needed");
  // The result is ignored: a driver that refuses to sync does not stop the window from opening.
  w->SetVSyncCount(options.vSyncCount);
  return w;
}

// The context goes before the window it draws to, and the subsystem last. Either pointer may be
// null after a failed Open.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::MakeCurrent() {
  SDL_GL_MakeCurrent(window_, context_);
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

// Asks for the drawable size rather than the window size, because on a high-density display the
// drawable can have more pixels.
int Window::width() const {
  if (hidden_) return hiddenWidth_;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  if (hidden_) return hiddenHeight_;
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return h;
}

bool Window::fullScreen() const {
  // SDL's desktop full-screen flag includes this bit, so the test covers both kinds of full
  // screen.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

// Full screen takes the display's own size, so the requested one reaches SDL only in windowed
// mode. Full screen is left before resizing, so that the size applies to the ordinary window.
void Window::SetResolution(int width, int height, bool fullScreen) {
  if (hidden_) {
    hiddenWidth_ = std::max(width, 1);
    hiddenHeight_ = std::max(height, 1);
  }
  if (fullScreen != this->fullScreen())
    SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  if (!fullScreen) SDL_SetWindowSize(window_, std::max(width, 1), std::max(height, 1));
}

// Tries up to 4 refreshes per frame and falls back to 1 when the driver refuses more: a count of 2
// tries 2, then 1. Zero or less turns syncing off.
bool Window::SetVSyncCount(int count) {
  if (count <= 0) return SDL_GL_SetSwapInterval(0) == 0;
  if (SDL_GL_SetSwapInterval(std::min(count, 4)) == 0) return true;
  return SDL_GL_SetSwapInterval(1) == 0;
}

std::vector<Resolution> Window::DisplayModes() const {
  std::vector<Resolution> out;
  // SDL returns a negative index on failure; the first display is used then.
  int display = std::max(SDL_GetWindowDisplayIndex(window_), 0);
  int n = SDL_GetNumDisplayModes(display);
  for (int i = 0; i < n; ++i) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(display, i, &mode) != 0) continue;
    Resolution r{mode.w, mode.h, mode.refresh_rate};
    auto same = [&](const Resolution& o) { return o.width == r.width && o.height == r.height; };
    // SDL lists a size once for each refresh rate, so repeats are merged and the highest rate
    // kept: 1920 by 1080 at 60 and at 144 becomes one entry at 144.
    if (auto it = std::find_if(out.begin(), out.end(), same); it != out.end()) {
      it->refreshRate = std::max(it->refreshRate, r.refreshRate);
    } else {
      out.push_back(r);
    }
  }
  std::sort(out.begin(), out.end(), [](const Resolution& a, const Resolution& b) {
    return a.width != b.width ? a.width < b.width : a.height < b.height;
  });
  return out;
}

// Ids count up and are not reused after a removal, so an old id cannot remove a newer listener.
int Window::AddEventListener(EventListener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void Window::RemoveEventListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void Window::PumpEvents(Input& input) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    // Listeners run in the order they were added. They must not add or remove listeners during the
    // call, since this loop is walking the list.
    for (const auto& [id, listener] : listeners_) listener(e);
    Translate(e, input);
  }
  // Applied once after the queue is empty, so motion already waiting is read under the mode in
  // force until now.
  ApplyCursor(input.cursor);
}

void Window::ApplyCursor(const Input::Cursor& cursor) {
  // A hidden window has no pointer to hold.
  const bool capture = cursor.locked && !hidden_;
  // Switches only on a difference, so a steady state costs one query. After a failed capture the
  // difference remains and each pump tries again; the flag limits the message to one.
  if (capture != relativeMouse()) {
    // Relative mode hides the pointer and reports every movement, even at the screen's edge.
    if (SDL_SetRelativeMouseMode(capture ? SDL_TRUE : SDL_FALSE) != 0 && capture &&
        !warnedRelative_) {
      warnedRelative_ = true;
      std::fprintf(stderr, "window: the mouse cannot be captured (%s); it is held in the window\n",
                   SDL_GetError());
    }
  }
  // Also the fallback when capture fails: a locked pointer is hidden and confined to the window,
  // though still reported by position.
  if (!relativeMouse()) {
    SDL_ShowCursor(cursor.visible && !cursor.locked ? SDL_ENABLE : SDL_DISABLE);
    SDL_SetWindowGrab(window_, cursor.locked ? SDL_TRUE : SDL_FALSE);
  }
}

bool Window::relativeMouse() const {
  return SDL_GetRelativeMouseMode() == SDL_TRUE;
}

// Converts window units to drawable pixels and flips y. In an 800 by 600 window with a 1600 by
// 1200 drawable, (100, 599) on the bottom row becomes (200, 0).
Vec2 Window::MousePixels(int x, int y) const {
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_, &ww, &wh);
  int dw = width(), dh = height();
  float sx = ww > 0 ? static_cast<float>(dw) / static_cast<float>(ww) : 1;
  float sy = wh > 0 ? static_cast<float>(dh) / static_cast<float>(wh) : 1;
  return {static_cast<float>(x) * sx, static_cast<float>(wh - 1 - y) * sy};
}

void Window::Translate(const SDL_Event& e, Input& input) {
  switch (e.type) {
    case SDL_QUIT:
      closeRequested_ = true;
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
      // Releases made while another window has the focus may not arrive here, so everything held
      // is let go now. Later events from a forgotten finger find no entry and are ignored.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        input.ReleaseAll();
        fingers_.clear();
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      KeyCode code = KeyCodeFromSdl(e.key.keysym.sym);
      // Keys without a game code are dropped.
      if (code == KeyCode::None) break;
      // A held key stays held; its repeats only count as presses (text editing uses them).
      if (e.key.repeat)
        input.PushKeyRepeat(code);
      else
        input.PushKey(code, e.type == SDL_KEYDOWN);
      break;
    }
    case SDL_TEXTINPUT:
      input.PushText(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      // Captured, the pointer stays put and only its movement counts: in the window's own
      // units, so the same hand movement turns as far in a window of any size.
      if (relativeMouse())
        input.PushMouseMotion(
            {static_cast<float>(e.motion.xrel), -static_cast<float>(e.motion.yrel)});
      else
        input.PushMouseMove(MousePixels(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int button = MouseButtonFromSdl(e.button.button);
      if (button < 0) break;
      // Moves the pointer first so that the press or release lands where it happened. A captured
      // pointer has no meaningful position.
      if (!relativeMouse()) input.PushMouseMove(MousePixels(e.button.x, e.button.y));
      input.PushMouseButton(button, e.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      Vec2 delta{e.wheel.preciseX, e.wheel.preciseY};
      // A flipped wheel reports reversed signs; negating them gives the same direction on every
      // system.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) delta = -delta;
      input.PushScroll(delta);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // SDL gives finger positions as fractions from the top-left: (0.25, 0.25) in an 800 by 600
      // window becomes (200, 450).
      Vec2 at{e.tfinger.x * static_cast<float>(width()),
              (1 - e.tfinger.y) * static_cast<float>(height())};
      if (e.type == SDL_FINGERDOWN) {
        // Like the game's touch screens, a new finger takes the lowest id not in use.
        int32_t id = 0;
        // With ids 0 and 2 in use, the new finger gets 1.
        while (std::any_of(fingers_.begin(), fingers_.end(),
                           [id](const auto& f) { return f.second == id; }))
          ++id;
        fingers_[e.tfinger.fingerId] = id;
        input.PushTouch(id, TouchPhase::Began, at);
        break;
      }
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) break;
      if (e.type == SDL_FINGERMOTION) {
        input.PushTouch(it->second, TouchPhase::Moved, at);
      } else {
        // Sent before the entry is erased, as the id is read from it; afterwards the id is free
        // for the next finger.
        input.PushTouch(it->second, TouchPhase::Ended, at);
        fingers_.erase(it);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace hollow
