/*
 * Turns the frame's input into pointer events and typing, and the object tree into a list of
 * things to draw. Visit walks each canvas parents first, so the list runs from back to front;
 * drawing uses it in that order and Raycast searches it from the end. EarlyUpdate runs mouse,
 * touches and then keyboard, with one PointerState per pointer carrying hover, press and drag from
 * frame to frame. An open drop-down list takes presses and wheel steps before any object does.
 * Handlers may alter the scene, so Changed() accompanies event delivery and changes of focus or
 * list.
 */
#include "platform/ui/UISystem.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"

namespace hollow {
namespace {

bool Holds(const std::vector<ObjectRef>& refs, const ObjectRef& ref) {
  return std::find(refs.begin(), refs.end(), ref) != refs.end();
}

template <class T>
const T* Enabled(const Component* c) {
  auto* t = dynamic_cast<const T*>(c);
  return t && t->isActiveAndEnabled() ? t : nullptr;
}

}  // namespace

UISystem::UISystem(World& world) : world_(world) {}

UISystem& UISystem::Of(World& world) {
  if (UISystem* ui = world.system<UISystem>()) return *ui;
  return world.AddSystem<UISystem>(world);
}

void UISystem::SetScreenSize(int width, int height) {
  // A refused size leaves the previous one in force, so layout does not get a zero or negative
  // screen.
  if (width < 1 || height < 1) {
    world_.log().Error("UISystem: screen size " + std::to_string(width) + " x " +
                       std::to_string(height) + " refused; kept " + std::to_string(width_) + " x " +
                       std::to_string(height_));
    return;
  }
  width_ = width;
  height_ = height;
}

PixelRect UISystem::ScreenRectOf(const UIRect& rect) {
  const World* w = rect.world();
  const UISystem* ui = w ? w->system<UISystem>() : nullptr;
  return ui ? rect.ScreenRect(ui->width_, ui->height_)
            : rect.ScreenRect(kDefaultWidth, kDefaultHeight);
}

float UISystem::ScaleOf(const UIRect& rect) {
  const World* w = rect.world();
  const UISystem* ui = w ? w->system<UISystem>() : nullptr;
  return ui ? rect.CanvasScale(ui->width_, ui->height_)
            : rect.CanvasScale(kDefaultWidth, kDefaultHeight);
}

// ---- what is on the screen

void UISystem::OnBehaviourEnabled(Behaviour& behaviour) {
  // Kept in the order of enabling, which says nothing about drawing order; RootCanvases sorts a
  // list of its own.
  if (auto* canvas = dynamic_cast<Canvas*>(&behaviour)) canvases_.push_back(canvas);
}

void UISystem::OnBehaviourDisabled(Behaviour& behaviour) {
  if (auto* canvas = dynamic_cast<Canvas*>(&behaviour))
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

std::vector<Canvas*> UISystem::RootCanvases() const {
  // Root canvases only: one inside another canvas's object (drawn or not) comes with that
  // subtree or not at all. Each is keyed by its place in the hierarchy for the order.
  std::vector<std::pair<std::vector<int>, Canvas*>> roots;
  for (Canvas* canvas : canvases_) {
    if (canvas->destroying() || !canvas->isActiveAndEnabled()) continue;
    std::vector<int> place;
    bool root = true;
    // Climbs to the top of the tree, noting sibling indexes on the way. The canvas drops out if an
    // ancestor holds a Canvas, even a disabled one, if anything on the path is being destroyed, or
    // if it is not the first Canvas on its own object.
    for (Transform* t = canvas->transform(); t && root; t = t->parent()) {
      Object* o = t->object();
      Canvas* first = o->GetComponent<Canvas>();
      root = !o->destroying() && (t == canvas->transform() ? first == canvas : !first);
      place.push_back(t->GetSiblingIndex());
    }
    if (!root) continue;
    // Reversed so that the top level compares first. A canvas at {0, 2} then sorts before one at
    // {1}, which matches a walk through the hierarchy.
    std::reverse(place.begin(), place.end());
    roots.emplace_back(std::move(place), canvas);
  }
  std::sort(roots.begin(), roots.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Canvas*> canvases;
  for (const auto& [place, canvas] : roots) canvases.push_back(canvas);
  // The sort must be stable: canvases with equal sortOrder keep the hierarchy order just
  // established.
  std::stable_sort(canvases.begin(), canvases.end(),
                   [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
  return canvases;
}

void UISystem::Collect(std::vector<DrawItem>& out) const {
  PixelRect screen{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
  std::vector<const Object*> viewports;
  for (Canvas* canvas : RootCanvases())
    if (!canvas->worldSpace)
      Visit(canvas->transform(), screen, canvas->ScaleFactor(width_, height_), screen, true,
            viewports, out);
}

std::vector<const Canvas*> UISystem::WorldCanvases() const {
  std::vector<const Canvas*> out;
  for (Canvas* canvas : RootCanvases())
    if (canvas->worldSpace) out.push_back(canvas);
  return out;
}

// The list for a world canvas is in reference pixels with the origin at its pivot. A size of 200 x
// 100 with pivot (0.5, 0.5) gives a rectangle from (-100, -50) to (100, 50). A canvas that is not
// in world space, or is inactive, gives an empty list.
std::vector<DrawItem> UISystem::DrawListOf(const Canvas& worldCanvas) const {
  std::vector<DrawItem> out;
  if (!worldCanvas.worldSpace || !worldCanvas.isActiveAndEnabled()) return out;
  Vec2 size{0, 0}, pivot{0.5f, 0.5f};
  if (auto* rect = worldCanvas.GetComponent<UIRect>()) {
    size = glm::max(rect->sizeDelta, Vec2(0));
    pivot = rect->pivot;
  }
  const PixelRect own{-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
  // A clip large enough to stand for no clip, since a world canvas has no screen edge to cut it.
  const PixelRect everywhere{-1e6f, -1e6f, 2e6f, 2e6f};
  std::vector<const Object*> viewports;
  Visit(worldCanvas.transform(), own, 1, everywhere, true, viewports, out);
  return out;
}

// Adds the object before its children and the children in sibling order, so later entries lie on
// top. `parent` is the rectangle to lay out in, and `viewports` collects the clipping objects of
// the scroll views above.
void UISystem::Visit(Transform* t, const PixelRect& parent, float scale, const PixelRect& clip,
                     bool canvasRoot, std::vector<const Object*>& viewports,
                     std::vector<DrawItem>& out) const {
  Object* o = t->object();
  if (!o->activeInHierarchy() || o->destroying()) return;
  // A disabled canvas hides its whole subtree, not just itself.
  if (auto* nested = o->GetComponent<Canvas>(); nested && !nested->isActiveAndEnabled()) return;
  auto* layout = o->GetComponent<UIRect>();
  // A canvas root fills the rectangle it was given. An object without a UIRect passes its parent's
  // rectangle on, so its children are laid out as if it were not there.
  PixelRect rect = layout && !canvasRoot ? layout->Place(parent, scale) : parent;

  if (layout || canvasRoot) {
    DrawItem item;
    item.object = o;
    item.rect = rect;
    item.clip = clip;
    item.scale = scale;
    bool handler = false;
    for (const auto& c : o->components()) {
      if (c->destroying()) continue;
      const Component* raw = c.get();
      // One walk up the component's own type chain rather than a cast per kind: this
      // runs for every control on the screen, every frame.
      const TypeInfo& type = raw->Type();
      if (!type.IsA(Behaviour::StaticType()) ||
          !static_cast<const Behaviour*>(raw)->isActiveAndEnabled())
        continue;
      // A derived type fills several entries in one walk: a Toggle passes Toggle, Selectable and
      // PointerHandler, setting toggle, interactable and handler. When an object has two enabled
      // parts of one kind, the later component wins.
      for (const TypeInfo* t = &type; t; t = t->base()) {
        if (t == &Image::StaticType()) item.image = static_cast<const Image*>(raw);
        if (t == &Text::StaticType()) item.text = static_cast<const Text*>(raw);
        if (t == &Button::StaticType()) item.button = static_cast<const Button*>(raw);
        if (t == &Toggle::StaticType()) item.toggle = static_cast<const Toggle*>(raw);
        if (t == &Slider::StaticType()) item.slider = static_cast<const Slider*>(raw);
        if (t == &Dropdown::StaticType()) item.dropdown = static_cast<const Dropdown*>(raw);
        if (t == &InputField::StaticType()) item.inputField = static_cast<const InputField*>(raw);
        if (t == &ScrollRect::StaticType()) item.scrollRect = static_cast<const ScrollRect*>(raw);
        if (t == &Joystick::StaticType()) item.joystick = static_cast<const Joystick*>(raw);
        if (t == &Selectable::StaticType())
          item.interactable = static_cast<const Selectable*>(raw)->interactable;
        if (t == &PointerHandler::StaticType()) handler = true;
      }
    }
    item.raycastTarget = handler || (item.image && item.image->raycastTarget) ||
                         (item.text && item.text->raycastTarget);
    bool drawn = item.raycastTarget || item.image || item.text;
    // An object outside the clip is left out, but its children are still visited because they may
    // reach beyond its rectangle.
    if (drawn && !rect.Intersect(clip).empty()) out.push_back(item);
  }

  // The list serves as a stack: what this object adds is removed again after its children, so its
  // siblings are not clipped by it.
  size_t opened = viewports.size();
  if (auto* scroll = o->GetComponent<ScrollRect>(); scroll && scroll->isActiveAndEnabled())
    viewports.push_back(scroll->viewportObject());
  PixelRect childClip = clip;
  // Searched after the push above, so a scroll view that is its own viewport clips its children
  // too. The narrower clip starts with the children; the viewport's own item keeps the outer one.
  if ((layout || canvasRoot) && std::find(viewports.begin(), viewports.end(), o) != viewports.end())
    childClip = clip.Intersect(rect);
  for (Transform* child : t->children())
    Visit(child, rect, scale, childClip, false, viewports, out);
  viewports.resize(opened);
}

// Finds the top-most object that catches the pointer at `position`. While a drop-down list is open
// nothing below can be hit, and the answer is nullptr.
Object* UISystem::Raycast(Vec2 position) const {
  if (expandedDropdown()) return nullptr;
  std::vector<DrawItem> fresh;
  const std::vector<DrawItem>* items = &fresh;
  // Routing asks for hits many times a frame, so the collected list is reused until it is marked
  // invalid. Calls from outside routing collect afresh, since objects may have moved in between.
  if (routing_) {
    if (!cacheValid_) {
      cache_.clear();
      Collect(cache_);
      cacheValid_ = true;
    }
    items = &cache_;
  } else {
    Collect(fresh);
  }
  // Backwards, because the last item drawn is the one on top. The clip is tested too: the part of
  // a row scrolled out of its viewport cannot be hit.
  for (auto it = items->rbegin(); it != items->rend(); ++it)
    if (it->raycastTarget && it->rect.Contains(position) && it->clip.Contains(position))
      return it->object;
  return nullptr;
}

// False when the control has no UIRect or no row fits; `out` is then of no use to the caller.
bool UISystem::ListLayoutOf(const Dropdown& dropdown, Dropdown::ListLayout& out) const {
  auto* rect = dropdown.GetComponent<UIRect>();
  if (!rect) return false;
  out = dropdown.Layout(rect->ScreenRect(width_, height_), height_);
  return !out.rows.empty();
}

std::vector<DrawItem> UISystem::DrawList() const {
  std::vector<DrawItem> items;
  Collect(items);
  std::vector<const PointerState*> pointers;
  if (mouseSeen_) pointers.push_back(&mouse_);
  for (const auto& [id, s] : touches_) pointers.push_back(&s);
  for (DrawItem& item : items) {
    ObjectRef ref(item.object);
    for (const PointerState* s : pointers) {
      bool over = Holds(s->hovered, ref);
      item.hovered = item.hovered || over;
      // Pressed needs the pointer to be over the object still, so sliding off a held button shows
      // it released, and sliding back shows it pressed again.
      item.pressed = item.pressed || (over && s->pressTarget == ref);
    }
    item.focused = (item.inputField && item.inputField == focused_.get()) ||
                   (item.dropdown && item.dropdown->expanded());
  }
  if (Dropdown* open = expandedDropdown()) {
    Dropdown::ListLayout list;
    if (ListLayoutOf(*open, list)) {
      auto* rect = open->GetComponent<UIRect>();
      PixelRect screen{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
      for (size_t k = 0; k < list.rows.size(); ++k) {
        DrawItem row;
        row.kind = DrawItem::Kind::DropdownOption;
        row.object = open->object();
        row.rect = list.rows[k];
        row.clip = screen;
        row.scale = rect->CanvasScale(width_, height_);
        row.dropdown = open;
        row.option = list.first + static_cast<int>(k);
        row.selected = row.option == open->value;
        row.hovered = mouseSeen_ && row.rect.Contains(mouse_.position);
        items.push_back(row);
      }
    }
  }
  return items;
}

// ---- focus and the open list

void UISystem::Focus(InputField* field) {
  // A refused field leaves the focus where it was; nullptr takes it from whoever has it.
  if (field && !field->IsInteractable()) return;
  InputField* old = focused_.get();
  if (old == field) return;
  // The focus moves before onEndEdit is raised, so a listener that asks the old field finds it
  // unfocused and may itself move the focus.
  focused_ = Ref<InputField>(field);
  Changed();
  if (old) old->onEndEdit.Invoke(Value(old->text));
  Changed();
}

Dropdown* UISystem::expandedDropdown() const {
  Dropdown* d = expanded_.get();
  return d && d->expanded() && d->isActiveAndEnabled() ? d : nullptr;
}

void UISystem::OnDropdownShown(Dropdown* dropdown) {
  Dropdown* old = expanded_.get();
  // The previous list closes before the new one is recorded, which keeps a single list open.
  if (old && old != dropdown) old->Hide();
  expanded_ = Ref<Dropdown>(dropdown);
  Changed();
}

void UISystem::ScrollList(Dropdown& dropdown, int rows) {
  Dropdown::ListLayout list;
  if (!ListLayoutOf(dropdown, list)) return;
  int count = static_cast<int>(dropdown.options.size());
  int visible = static_cast<int>(list.rows.size());
  // Stops at both ends: with 10 options, 4 visible, the first at 5 and 3 rows asked, 8 is limited
  // to 6. The inner max keeps the upper bound from falling below 0, which clamp requires.
  dropdown.listFirst_ = std::clamp(list.first + rows, 0, std::max(0, count - visible));
  Changed();
}

// ---- events

Object* UISystem::FindHandler(Object* from, PointerEvent kind) {
  // The search begins at the object itself and stops at the nearest one with a willing handler.
  // This is how a press on a label reaches its button.
  for (Transform* t = from ? from->transform() : nullptr; t; t = t->parent()) {
    for (const auto& c : t->object()->components()) {
      auto* h = Enabled<PointerHandler>(c.get());
      if (h && !c->destroying() && h->Handles(kind)) return t->object();
    }
  }
  return nullptr;
}

void UISystem::Send(Object* target, PointerEvent kind, const PointerEventData& data) {
  if (!target) return;
  // Gathered first: a handler may add components or switch others off.
  std::vector<Ref<PointerHandler>> handlers;
  for (const auto& c : target->components()) {
    auto* h = dynamic_cast<PointerHandler*>(c.get());
    if (h && !c->destroying() && h->isActiveAndEnabled() && h->Handles(kind))
      handlers.emplace_back(h);
  }
  Changed();
  for (const auto& ref : handlers) {
    // Checked again right before the call, because an earlier handler in this loop may have
    // removed or disabled this one.
    PointerHandler* h = ref.get();
    if (h && h->isActiveAndEnabled()) h->OnPointer(kind, data);
  }
  Changed();
}

PointerEventData UISystem::DataOf(const PointerState& s) const {
  PointerEventData d;
  d.pointerId = s.id;
  d.position = s.position;
  d.delta = s.delta;
  d.pressPosition = s.pressPosition;
  d.dragging = s.dragging;
  return d;
}

// Compares the chain from the hit object up to its root with the previous chain. Moving between
// siblings A and B under P sends Exit to A and Enter to B, and nothing to P, which is in both. A
// null `hit` sends Exit to everything hovered.
void UISystem::Hover(PointerState& s, Object* hit) {
  std::vector<ObjectRef> chain;
  for (Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
    chain.emplace_back(t->object());
  std::vector<ObjectRef> old = std::move(s.hovered);
  // Stored before the events go out, so a handler that takes the draw list sees the new hover
  // state.
  s.hovered = chain;
  PointerEventData d = DataOf(s);
  for (const ObjectRef& r : old)
    if (!Holds(chain, r)) Send(r.get(), PointerEvent::Exit, d);
  for (const ObjectRef& r : chain)
    if (!Holds(old, r)) Send(r.get(), PointerEvent::Enter, d);
}

void UISystem::Press(PointerState& s, Vec2 position) {
  s.position = s.pressPosition = position;
  s.delta = {0, 0};
  s.pressed = true;
  s.dragging = false;
  s.eligibleForClick = true;
  s.blocked = false;
  s.list = nullptr;
  s.listDragging = false;
  s.listDrag = 0;
  s.pressTarget = nullptr;
  s.dragTarget = nullptr;

  if (Dropdown* open = expandedDropdown()) {
    Dropdown::ListLayout list;
    if (ListLayoutOf(*open, list) && list.area.Contains(position)) {
      // A press on the list picks nothing yet: it may become a drag that scrolls the rows, so the
      // choice waits for Release.
      s.list = Ref<Dropdown>(open);
      return;
    }
    open->Hide();
    expanded_ = nullptr;
    Changed();
    // The press that closes the list is used up: while blocked, its moves and release reach no
    // object below.
    s.blocked = true;
    Focus(nullptr);
    return;
  }

  Object* hit = Raycast(position);
  Object* down = FindHandler(hit, PointerEvent::Down);
  InputField* field = down ? down->GetComponent<InputField>() : nullptr;
  // The old field ends its edit before Down is sent, so its onEndEdit precedes the new field's
  // activation. Pressing the focused field again keeps its focus.
  if (focused() && focused() != field) Focus(nullptr);
  PointerEventData d = DataOf(s);
  Send(down, PointerEvent::Down, d);
  // An object that takes Click but not Down can still be clicked. The drag target is looked up
  // separately, so a press on a button inside a scroll view can turn into scrolling.
  s.pressTarget = down ? down : FindHandler(hit, PointerEvent::Click);
  s.dragTarget = FindHandler(hit, PointerEvent::Drag);
}

void UISystem::Move(PointerState& s, Vec2 position) {
  s.delta = position - s.position;
  if (s.delta == Vec2(0, 0)) return;
  s.position = position;
  if (!s.pressed || s.blocked) return;

  if (Dropdown* open = s.list.get()) {
    if (!s.listDragging && glm::length(position - s.pressPosition) < dragThreshold_) return;
    s.listDragging = true;
    Dropdown::ListLayout list;
    if (!ListLayoutOf(*open, list)) return;
    // Dragging the rows up brings the later options into view.
    s.listDrag += s.delta.y;
    float rowH = list.rows.front().height;
    // Whole rows scroll and the rest is carried over: 100 pixels at 40 per row move 2 rows and
    // keep 20. The cast truncates towards zero, so -100 likewise gives -2 and keeps -20.
    int rows = static_cast<int>(s.listDrag / rowH);
    if (rows != 0) {
      s.listDrag -= static_cast<float>(rows) * rowH;
      ScrollList(*open, rows);
    }
    return;
  }

  Object* drag = s.dragTarget.get();
  if (!drag) return;
  if (!s.dragging) {
    bool threshold = true;
    for (const auto& c : drag->components()) {
      auto* h = Enabled<PointerHandler>(c.get());
      // One drag handler that declines the threshold is enough to start the drag for the whole
      // object.
      if (h && h->Handles(PointerEvent::Drag) && !h->UsesDragThreshold()) threshold = false;
    }
    if (threshold && glm::length(position - s.pressPosition) < dragThreshold_) return;
    s.dragging = true;
    PointerEventData d = DataOf(s);
    Send(drag, PointerEvent::BeginDrag, d);
    // Dragging something else than what was pressed lets go of the press: no click.
    if (s.pressTarget.get() != drag) {
      Send(s.pressTarget.get(), PointerEvent::Up, d);
      s.pressTarget = nullptr;
      s.eligibleForClick = false;
    }
  }
  Send(drag, PointerEvent::Drag, DataOf(s));
}

// `canClick` is false for a touch that was cancelled or lost: Up and EndDrag are still sent, but
// no click and no choice from a list.
void UISystem::Release(PointerState& s, Vec2 position, bool canClick) {
  // Applies the last movement first, since it may start a drag that rules out a click.
  Move(s, position);
  PointerEventData d = DataOf(s);
  if (Dropdown* open = s.list.get()) {
    Dropdown::ListLayout list;
    if (canClick && !s.listDragging && ListLayoutOf(*open, list)) {
      for (size_t k = 0; k < list.rows.size(); ++k) {
        if (!list.rows[k].Contains(position)) continue;
        // The list is closed and forgotten before the value is set, so a listener of the change
        // may open another list without having it cleared here.
        open->Hide();
        expanded_ = nullptr;
        Changed();
        open->SetValue(list.first + static_cast<int>(k));
        Changed();
        break;
      }
    }
  } else if (!s.blocked) {
    Object* pressed = s.pressTarget.get();
    Send(pressed, PointerEvent::Up, d);
    // Looked up after Up was handled, so a control which that handler hid or covered is not
    // clicked. Comparing handlers rather than hit objects lets a press on a button's label and a
    // release on its edge count as a click.
    Object* clickable = FindHandler(Raycast(position), PointerEvent::Click);
    if (canClick && s.eligibleForClick && pressed && pressed == clickable)
      Send(pressed, PointerEvent::Click, d);
    if (s.dragging) Send(s.dragTarget.get(), PointerEvent::EndDrag, d);
  }
  s.pressed = false;
  s.dragging = false;
  s.blocked = false;
  s.pressTarget = nullptr;
  s.dragTarget = nullptr;
  s.list = nullptr;
}

void UISystem::Scroll(PointerState& s, Vec2 wheel) {
  if (wheel == Vec2(0, 0)) return;
  if (Dropdown* open = expandedDropdown()) {
    Dropdown::ListLayout list;
    if (ListLayoutOf(*open, list) && list.area.Contains(s.position)) {
      // Away from the user shows the earlier options.
      int steps = static_cast<int>(std::lround(wheel.y));
      // A small wheel step still moves one row: 0.3 rounds to 0 and becomes 1, and -0.3 becomes
      // -1.
      if (steps == 0 && wheel.y != 0) steps = wheel.y > 0 ? 1 : -1;
      ScrollList(*open, -steps);
    }
    return;
  }
  PointerEventData d = DataOf(s);
  d.scrollDelta = wheel;
  Send(FindHandler(Raycast(s.position), PointerEvent::Scroll), PointerEvent::Scroll, d);
}

// ---- the frame

void UISystem::EarlyUpdate() {
  // A drop-down disabled or deactivated with its list open is closed here, before it could affect
  // this frame's input.
  if (expanded_ && !expandedDropdown()) {
    if (Dropdown* d = expanded_.get()) d->Hide();
    expanded_ = nullptr;
  }
  const Input& input = world_.input();
  routing_ = true;
  Changed();
  ProcessMouse(input);
  ProcessTouches(input);
  ProcessKeyboard(input);
  routing_ = false;
  // The cached items hold plain pointers to objects, so they are dropped once routing ends.
  cache_.clear();
}

void UISystem::ProcessMouse(const Input& input) {
  Vec2 position = input.mousePosition();
  bool held = input.GetMouseButton(0);
  bool down = input.GetMouseButtonDown(0);
  bool up = input.GetMouseButtonUp(0);
  if (!mouseSeen_) {
    // Until the mouse first shows itself its position is only a default corner.
    bool shown = position != Vec2(0, 0) || input.mouseDelta() != Vec2(0, 0) || held || down || up;
    if (!shown) return;
    mouseSeen_ = true;
    mouse_.id = -1;
    mouse_.position = position;
  }
  PointerState& s = mouse_;
  Move(s, position);
  Hover(s, Raycast(position));
  // The order covers both changes falling in one frame. A quick click (down and up, not held)
  // skips this line, is pressed below and released right after. Letting go and pressing again
  // releases here, then presses, and stays held.
  if (s.pressed && up) Release(s, position, true);
  if (down) Press(s, position);
  if (s.pressed && !held) Release(s, position, true);
  Scroll(s, input.mouseScrollDelta());
}

void UISystem::ProcessTouches(const Input& input) {
  std::vector<int32_t> live;
  for (int i = 0; i < input.touchCount(); ++i) {
    Touch t = input.GetTouch(i);
    bool finished = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    auto it = touches_.find(t.fingerId);
    // A touch first seen as Ended is still taken: it began and ended within one frame and must
    // count as a tap.
    if (it == touches_.end()) {
      // A touch already down before this system saw it is left alone.
      if (t.phase != TouchPhase::Began && !finished) continue;
      if (t.phase == TouchPhase::Canceled) continue;
      PointerState fresh;
      fresh.id = t.fingerId;
      it = touches_.emplace(t.fingerId, std::move(fresh)).first;
      // Where it went down; it may have moved, or even ended, within this frame.
      Vec2 start = t.position - t.deltaPosition;
      it->second.position = start;
      Hover(it->second, Raycast(start));
      Press(it->second, start);
    }
    PointerState& s = it->second;
    Move(s, t.position);
    Hover(s, Raycast(t.position));
    if (finished) {
      Release(s, t.position, t.phase == TouchPhase::Ended);
      // A lifted finger hovers over nothing, so Exit is sent before its state is erased.
      Hover(s, nullptr);
      touches_.erase(it);
    } else {
      live.push_back(t.fingerId);
    }
  }
  // A state whose touch is no longer listed lost it without an end.
  for (auto it = touches_.begin(); it != touches_.end();) {
    if (std::find(live.begin(), live.end(), it->first) != live.end()) {
      ++it;
      continue;
    }
    Release(it->second, it->second.position, false);
    Hover(it->second, nullptr);
    it = touches_.erase(it);
  }
}

void UISystem::ProcessKeyboard(const Input& input) {
  // Runs after the pointers, so a field focused by this frame's press also takes this frame's
  // typing. A field that stopped being interactable loses the focus instead.
  InputField* field = focused();
  if (!field) return;
  if (!field->IsInteractable()) {
    Focus(nullptr);
    return;
  }
  field->TakeKeyboard(input);
  Changed();
}

// Drops pointer state and focus without sending Exit, Up or onEndEdit to the objects going away.
// The mouse keeps its current position, so the next scene does not see a jump from the corner as
// movement.
void UISystem::OnSceneUnloading() {
  mouse_ = PointerState{};
  mouse_.position = world_.input().mousePosition();
  touches_.clear();
  focused_ = nullptr;
  if (Dropdown* d = expanded_.get()) d->Hide();
  expanded_ = nullptr;
}

}  // namespace hollow
