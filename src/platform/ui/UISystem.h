#pragma once
// Routes the pointer and the keyboard to the screen controls of one World, and lists
// them for drawing.
//
// Every frame, after Input has taken the frame's events and before any behaviour
// runs, each pointer (the mouse's left button as pointer -1, every touch by its
// finger id) is raycast against the controls: root canvases by sort order, then
// hierarchy order, a child above its parent and later siblings above earlier ones.
// Inactive objects and disabled components are skipped. The top-most raycast target
// (an Image or Text with raycastTarget, or any pointer handler) gets the events,
// each passed up to the nearest object that takes that kind (PointerHandler.h):
// enter and exit as the pointer comes and goes (touches only while down), down, up,
// click (up over the control it went down on), begin drag, drag, end drag, and the
// wheel. Each pointer keeps its own press, so several fingers work several controls.
// A press focuses a text field or takes the focus away; the focused field takes the
// frame's typing. An open drop-down list lies over everything: a press on a row picks
// it, a press anywhere else only closes the list.

#include <map>
#include <vector>

#include "platform/engine/World.h"
#include "platform/ui/DrawItem.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/InputField.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/UIRect.h"

namespace hollow {

class Canvas;

class UISystem : public WorldSystem {
 public:
  static constexpr SystemPhase kPhase = SystemPhase::Input;
  static constexpr int kDefaultWidth = 1280;  // pixels, until SetScreenSize
  static constexpr int kDefaultHeight = 720;

  explicit UISystem(World& world);

  /// The World's UI system, added on first use. Add it while setting the World up: not from
  /// inside another system's callbacks.
  static UISystem& Of(World& world);

  /// The window's size in pixels; sizes below 1 are refused with a logged error.
  void SetScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  /// Pixels a pointer must move from its press before a drag begins (default 10).
  void SetDragThreshold(float pixels) { dragThreshold_ = pixels < 0 ? 0 : pixels; }
  float dragThreshold() const { return dragThreshold_; }

  /// A rect on the screen of its World's UI system (the default size without one).
  static PixelRect ScreenRectOf(const UIRect& rect);
  /// Pixels per reference pixel for that rect on that screen.
  static float ScaleOf(const UIRect& rect);

  /// Every visible screen object in drawing order (back to front), then the rows of an open
  /// drop-down list. See DrawItem for how long the entries stay valid.
  std::vector<DrawItem> DrawList() const;
  /// The top-most raycast target at `position` (pixels); nullptr when there is none, or when an
  /// open drop-down list covers the screen. What is drawn later lies on top and takes it.
  Object* Raycast(Vec2 position) const;
  /// The enabled world-space root canvases (name tags), in drawing order; none of them is in
  /// DrawList or takes the pointer.
  std::vector<const Canvas*> WorldCanvases() const;
  /// What a world-space canvas shows, back to front, as DrawList has it but in reference pixels
  /// at scale 1 with the canvas's object at (0, 0); empty for a screen canvas or a disabled one.
  std::vector<DrawItem> DrawListOf(const Canvas& worldCanvas) const;

  /// The text field with the keyboard; nullptr when none.
  InputField* focused() const { return focused_.get(); }
  /// Gives the keyboard to `field` (nullptr: to nobody); the field losing it raises its
  /// onEndEdit. A field that is not interactable is refused.
  void Focus(InputField* field);
  /// The drop-down whose list is open; nullptr when none.
  Dropdown* expandedDropdown() const;

  void EarlyUpdate() override;
  void OnSceneUnloading() override;
  void OnBehaviourEnabled(Behaviour& behaviour) override;
  void OnBehaviourDisabled(Behaviour& behaviour) override;

 private:
  friend class Dropdown;

  struct PointerState {
    int32_t id = -1;
    Vec2 position{0, 0};
    Vec2 pressPosition{0, 0};
    Vec2 delta{0, 0};
    bool pressed = false;
    bool dragging = false;
    bool eligibleForClick = false;
    bool blocked = false;  // the press only closed a drop-down list
    ObjectRef pressTarget;
    ObjectRef dragTarget;
    std::vector<ObjectRef> hovered;  // the object under it and its ancestors
    Ref<Dropdown> list;              // pressed on this drop-down's open list
    bool listDragging = false;
    float listDrag = 0;  // pixels dragged and not yet turned into rows
  };

  void OnDropdownShown(Dropdown* dropdown);
  void ProcessMouse(const Input& input);
  void ProcessTouches(const Input& input);
  void ProcessKeyboard(const Input& input);

  void Hover(PointerState& s, Object* hit);
  void Press(PointerState& s, Vec2 position);
  void Move(PointerState& s, Vec2 position);
  void Release(PointerState& s, Vec2 position, bool canClick);
  void Scroll(PointerState& s, Vec2 wheel);
  void ScrollList(Dropdown& dropdown, int rows);

  PointerEventData DataOf(const PointerState& s) const;
  /// The nearest object from `from` up that has a handler taking `kind`.
  static Object* FindHandler(Object* from, PointerEvent kind);
  /// Runs the handlers of `target` that take `kind`; what they change is seen from then on.
  void Send(Object* target, PointerEvent kind, const PointerEventData& data);
  /// Game code ran: the screen may have changed.
  void Changed() { cacheValid_ = false; }
  /// The open list's layout; false when there is no open list to lay out.
  bool ListLayoutOf(const Dropdown& dropdown, Dropdown::ListLayout& out) const;

  /// Enabled root canvases of both kinds, by sort order, then hierarchy order.
  std::vector<Canvas*> RootCanvases() const;
  /// The screen canvases' objects, back to front.
  void Collect(std::vector<DrawItem>& out) const;
  void Visit(Transform* t, const PixelRect& parent, float scale, const PixelRect& clip,
             bool canvasRoot, std::vector<const Object*>& viewports,
             std::vector<DrawItem>& out) const;

  World& world_;
  // Every enabled canvas, in no order: the screen is found from these rather than from a
  // walk over the whole scene, which is mostly not screen.
  std::vector<Canvas*> canvases_;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  float dragThreshold_ = 10;
  PointerState mouse_;
  bool mouseSeen_ = false;
  std::map<int32_t, PointerState> touches_;
  Ref<InputField> focused_;
  Ref<Dropdown> expanded_;
  // While routing, raycasts share one collection until a handler runs.
  bool routing_ = false;
  mutable bool cacheValid_ = false;
  mutable std::vector<DrawItem> cache_;
};

}  // namespace hollow
