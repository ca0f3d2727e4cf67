/*
 * Loads one scene into a private world and reports what is wrong with its user interface, without
 * opening a window. Objects that SetActive calls switch, and those that start hidden, become a
 * list of on/off flags, and a screen is one setting of these flags. From a set of starting screens
 * the search runs breadth first through the buttons that can be clicked, laying each screen out in
 * three shapes and testing its drawing list for texts that overflow and controls that collide.
 * Images are checked before the search and texts placed in the world after it, since neither needs
 * every screen.
 */
#include "tools/UIChecker.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <memory>

#include "platform/engine/SceneData.h"
#include "platform/engine/SceneEvent.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneParser.h"
#include "platform/engine/World.h"
#include "platform/render/FontSet.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/DrawItem.h"
#include "platform/ui/EventTrigger.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UISystem.h"
#include "platform/ui/VerticalLayoutGroup.h"
#include "session/PlayerManager.h"
#include "session/vocabulary.h"
#include "tools/GameRunner.h"

namespace hollow {
namespace {

// Below this opacity a picture does not hide what lies under it.
constexpr float kOpaque = 0.3f;

// The renderer's faces and sizes in an atlas of the checker's own: texts are measured
// with the glyphs the screen shows.
class Fonts {
 public:
  // Load puts the faces into the atlas and Build then bakes the glyphs, so measuring works only
  // after both, in this order.
  Fonts() {
    set_.Load(atlas_);
    atlas_.Build();
  }
  const FontSet& set() const { return set_; }

 private:
  ImFontAtlas atlas_;
  FontSet set_;
};

// Built on first use and kept for the rest of the process, so the atlas is baked once however many
// texts are measured.
const Fonts& TheFonts() {
  static const Fonts fonts;
  return fonts;
}

// The size a text takes as the painter lays it out: the widest line without its closing
// blank, each line `pixels` high.
struct Extent {
  float width = 0;
  float height = 0;
  int lines = 0;
};

// Lays the runs out within `maxWidth` and sums up the result. The width is that of the widest line
// and the height counts whole lines: three lines at 30 pixels are 90 high, whatever glyphs they
// hold.
Extent Measure(const std::vector<RichTextRun>& runs, float pixels, float maxWidth) {
  std::vector<TextLine> lines = LayOutText(runs, pixels, pixels, maxWidth, TheFonts().set());
  Extent e;
  for (const TextLine& line : lines) e.width = std::max(e.width, line.ink);
  e.lines = static_cast<int>(lines.size());
  e.height = pixels * static_cast<float>(lines.size());
  return e;
}

std::string Pixels(float v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.0f", v);
  return text;
}

std::string Size(float w, float h) {
  return Pixels(w) + "x" + Pixels(h);
}

// Names from the root down, joined by slashes, as in Canvas/Panel/Button; empty for no object.
// Findings are keyed by this path, so siblings of the same name share one.
std::string PathOf(const Object* object) {
  if (!object) return {};
  std::string path = object->name();
  for (Transform* t = object->transform()->parent(); t; t = t->parent())
    path = t->object()->name() + "/" + path;
  return path;
}

// `o` is `root` or lies below it.
bool Under(const Object* o, const Object* root) {
  for (const Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
    if (t->object() == root) return true;
  return false;
}

// An event trigger counts only while active and enabled; the controls count by being set on the
// item.
bool IsClickable(const DrawItem& item) {
  if (item.button || item.toggle || item.slider || item.dropdown || item.inputField ||
      item.joystick)
    return true;
  auto* trigger = item.object->GetComponent<EventTrigger>();
  return trigger && trigger->isActiveAndEnabled();
}

// Something drawn that hides what lies under it: a picture or a control's own face.
bool Covers(const DrawItem& item) {
  // When there is an image it decides alone: a button whose picture has an opacity of 0.2, or a
  // fill of 0, covers nothing although it is a button. Only a control without an image covers by
  // being one.
  if (const Image* image = item.image) return image->color.a >= kOpaque && image->fillAmount > 0;
  return item.button || item.dropdown || item.inputField;
}

// The part of the item left after clipping; empty when it is clipped away entirely.
PixelRect Seen(const DrawItem& item) {
  return item.rect.Intersect(item.clip);
}

// Half a pixel of slack on each side absorbs rounding: an outer edge at 100 still holds an inner
// one at 99.6, but not one at 99.4.
bool Holds(const PixelRect& outer, const PixelRect& inner) {
  return outer.x <= inner.x + 0.5f && outer.y <= inner.y + 0.5f &&
         outer.xMax() + 0.5f >= inner.xMax() && outer.yMax() + 0.5f >= inner.yMax();
}

// A file rather than a scene of the build list.
bool IsScenePath(std::string_view scene) {
  return scene.find('/') != std::string_view::npos ||
         (scene.size() > 5 && scene.substr(scene.size() - 5) == ".json");
}

// The plain value of `field` in component data; none when absent.
const Value* FieldOf(const ComponentData& c, std::string_view field) {
  // A field that is present but not plain counts as absent too. The pointer leads into `c`, so it
  // lasts no longer than the component data.
  for (const auto& [info, value] : c.fields)
    if (info->name == field && value.kind == SceneValue::Kind::Plain) return &value.plain;
  return nullptr;
}

// The counterpart of PathOf for scene data that was never built: parents are indices into the same
// list, and a negative one marks a root.
std::string PathIn(const SceneData& data, int index) {
  std::string path = data.objects[static_cast<size_t>(index)].name;
  for (int p = data.objects[static_cast<size_t>(index)].parent; p >= 0;
       p = data.objects[static_cast<size_t>(p)].parent)
    path = data.objects[static_cast<size_t>(p)].name + "/" + path;
  return path;
}

}  // namespace

// The 1920 wide shape has to stay, and stay first: Run follows clicks only at that width, and sets
// entry 0 again before it checks the world texts.
const UIChecker::Shape UIChecker::kShapes[3] = {
    {"16:9", 1920, 1080}, {"4:3", 1440, 1080}, {"19.5:9", 2340, 1080}};

std::string UIChecker::Line(const Problem& problem) {
  return problem.object.empty() ? problem.what : problem.object + ": " + problem.what;
}

// Returns nothing, with `error` set, only when the scene cannot be found. A scene that is there
// but does not load gives a list holding that problem, and an empty list means nothing was noted.
std::optional<std::vector<UIChecker::Problem>> UIChecker::Check(std::string_view scene,
                                                                std::string& error) {
  World world({"uicheck", "", ""});
  GameRunner runner(world, false);
  world.log().SetSink({});  // the problems are the output, not the log
  UIChecker checker(world);
  if (!checker.Load(runner, scene, error)) return std::nullopt;
  // A problem at this point means the load failed, so there is no usable scene to search.
  if (checker.problems_.empty()) checker.Run();
  std::vector<Problem> out = std::move(checker.problems_);
  // Findings become problems only now, because their list of shapes grows during the whole search.
  // One ends like "(at 16:9, 4:3; as loaded)": the shapes that show it, then the first screen it
  // was seen on.
  for (const Finding& f : checker.findings_) {
    std::string shapes;
    for (const std::string& s : f.shapes) shapes += (shapes.empty() ? "" : ", ") + s;
    out.push_back({f.object, f.what + " (at " + shapes + "; " + f.screen + ")"});
  }
  return out;
}

UIChecker::UIChecker(World& world) : world_(world) {}

// False means there is no such scene; true covers a scene that failed to load as well, which is
// then noted as a problem. Check tells the two apart by looking at `problems_`.
bool UIChecker::Load(GameRunner& runner, std::string_view scene, std::string& error) {
  if (IsScenePath(scene)) {
    const std::string path(scene);
    if (!std::filesystem::is_regular_file(path)) {
      error = "no scene file " + path;
      return false;
    }
    std::string broken;
    std::optional<SceneData> data = SceneParser::ParseFile(path, path, broken);
    if (!data) {
      NoteOnce({}, "does not load: " + broken);
      return true;
    }
    World::Scope scope(&world_);
    world_.Build(*data);
    return true;
  }
  std::string broken;
  if (world_.scenes().IndexOf(scene) < 0) {
    error = "no scene named \"" + std::string(scene) + "\" in content/scenes.json";
    return false;
  }
  if (!runner.LoadScene(scene, broken)) {
    std::string why = broken;
    // The last error in the log replaces the loader's own message, which stays only when no error
    // was logged.
    for (const LogEntry& e : world_.log().entries())
      if (e.level == LogLevel::Error) why = e.text;
    NoteOnce({}, "does not load: " + why);
    return true;
  }
  world_.Step(0);  // activates it: built and woken, not started
  return true;
}

// Adds without looking for duplicates, so it suits checks that visit an object once rather than
// once per screen.
void UIChecker::NoteOnce(const std::string& object, const std::string& what) {
  problems_.push_back({object, what});
}

// Merges repeats by object path and `key`. The first sighting fixes the wording and the screen's
// name; later ones only add their shape if it is new. An overlap found on five screens in two
// shapes is thus one finding with two shapes, its sizes being those of the first sighting.
void UIChecker::Note(const Object* object, const std::string& key, const std::string& what,
                     const Screen& screen, const Shape& shape) {
  std::string path = PathOf(object);
  auto [it, added] = byKey_.try_emplace(path + "\n" + key, findings_.size());
  if (added) findings_.push_back({path, what, screen.name, {}});
  Finding& f = findings_[it->second];
  if (std::find(f.shapes.begin(), f.shapes.end(), shape.name) == f.shapes.end())
    f.shapes.push_back(shape.name);
}

// FindSwitches has to come before Seeds, which reads the lists it fills. The search ends because a
// setting of the flags is looked at once and the number of screens is capped.
void UIChecker::Run() {
  World::Scope scope(&world_);
  CheckImages();
  FindSwitches();
  std::vector<Screen> queue = Seeds();
  std::set<std::vector<bool>> seen;
  std::deque<Screen> open(queue.begin(), queue.end());
  size_t looked = 0;
  while (!open.empty()) {
    Screen screen = std::move(open.front());
    open.pop_front();
    // Screens are compared by their flags, not their names: two buttons that lead to the same
    // state cost one look, under the name that came first.
    if (!seen.insert(screen.active).second) continue;
    // Counted before the comparison, so exactly kMaxScreens screens are looked at and the next new
    // one stops the search with a note.
    if (++looked > kMaxScreens) {
      NoteOnce(
          {}, "more than " + std::to_string(kMaxScreens) + " screens: the rest were not looked at");
      break;
    }
    Show(screen);
    std::vector<Screen> next;
    // Successors are gathered in one shape only, so a screen's clicks are followed once instead of
    // three times.
    for (const Shape& shape : kShapes) Look(screen, shape, shape.width == 1920 ? &next : nullptr);
    for (Screen& s : next)
      if (!seen.count(s.active)) open.push_back(std::move(s));
  }
  // The loop leaves the size at the last shape, 19.5:9.
  UISystem::Of(world_).SetScreenSize(kShapes[0].width, kShapes[0].height);
  CheckWorldTexts();
}

// ---- the screens

void UIChecker::FindSwitches() {
  // Maps an object to its number. `switches_`, `loaded_` and the `active` flags of a screen all
  // use this number, so the first two must grow together.
  std::map<const Object*, int> index;
  auto add = [&](Object* o) {
    auto [it, added] = index.try_emplace(o, static_cast<int>(switches_.size()));
    if (added) {
      switches_.emplace_back(o);
      loaded_.push_back(o->activeSelf());
    }
    return it->second;
  };
  // What the buttons show and hide.
  for (Button* button : world_.FindObjectsOfType<Button>(true)) {
    std::vector<int> shown, hidden;
    for (const PersistentCall& call : button->onClick.persistentCalls()) {
      Object* target = call.target.get();
      if (!target || !call.operation || call.operation->name != "SetActive") continue;
      // A missing argument, or one that is not a boolean, counts as off.
      bool on = call.argument && call.argument->asBool() && *call.argument->asBool();
      (on ? shown : hidden).push_back(add(target));
    }
    for (int a : shown)
      for (int b : hidden) {
        // Recorded both ways, and only between a shown and a hidden object. A button that shows 3
        // and hides 5 and 6 sets 3 apart from 5 and from 6, but not 5 from 6.
        apart_[a].insert(b);
        apart_[b].insert(a);
      }
  }
  // What the game shows on its own (a remote setting arriving, say) and nothing hides
  // again stays over every screen: each screen is looked at with it too.
  std::set<const Object*> shownByGame, hiddenEver;
  // Climbing the base types finds events declared in a parent class as well, and inactive
  // components are included since they may be activated later.
  for (Component* c : world_.FindObjectsOfType<Component>(true))
    for (const TypeInfo* type = &c->Type(); type; type = type->base())
      for (const FieldInfo& field : type->fields()) {
        if (field.type.kind != FieldType::Kind::Event || !field.event) continue;
        const SceneEvent* event = field.event(*c);
        if (!event) continue;
        for (const PersistentCall& call : event->persistentCalls()) {
          Object* target = call.target.get();
          if (!target || !call.operation || call.operation->name != "SetActive") continue;
          if (call.argument && call.argument->asBool() && *call.argument->asBool()) {
            // What a button shows is reached by following its click, so it is no overlay. A button
            // that hides something does count below, as it gives a way to dismiss it.
            if (!dynamic_cast<Button*>(c)) shownByGame.insert(target);
          } else {
            hiddenEver.insert(target);
          }
        }
      }
  // Needs both sets complete: the call that hides an object may sit on a component visited after
  // the one that shows it.
  for (const Object* o : shownByGame)
    if (!hiddenEver.count(o)) overlays_.push_back(add(const_cast<Object*>(o)));
  // Whatever starts hidden on a screen, and the panels of the screen canvases.
  for (Canvas* canvas : world_.FindObjectsOfType<Canvas>(true)) {
    // A nested canvas is reached by the walk from its root, so starting there too would visit it
    // twice.
    if (!canvas->isRootCanvas()) continue;
    std::vector<Transform*> stack(canvas->transform()->children().begin(),
                                  canvas->transform()->children().end());
    while (!stack.empty()) {
      Transform* t = stack.back();
      stack.pop_back();
      // Tests the object's own flag, so a child that is merely inside a hidden panel does not
      // become a switch.
      if (!t->object()->activeSelf()) add(t->object());
      for (Transform* c : t->children()) stack.push_back(c);
    }
    // Has to follow the walk above, which may just have made some of these children switches. A
    // child that nothing switches and that starts visible is left out, and so are overlays.
    for (Transform* t : canvas->transform()->children()) {
      auto it = index.find(t->object());
      if (it != index.end() &&
          std::find(overlays_.begin(), overlays_.end(), it->second) == overlays_.end())
        topLevel_.push_back(it->second);
    }
  }
}

// Builds the starting screens: the scene as loaded, one for each switch worth showing by itself,
// and then all of these again with the overlays on. They reach panels that no button click opens.
std::vector<UIChecker::Screen> UIChecker::Seeds() const {
  std::vector<Screen> seeds{{"as loaded", loaded_}};
  std::map<const Object*, int> index;
  for (size_t i = 0; i < switches_.size(); ++i) index[switches_[i].get()] = static_cast<int>(i);
  for (size_t i = 0; i < switches_.size(); ++i) {
    const int at = static_cast<int>(i);
    // Already visible in the loaded screen. A top-level panel still gets its own, because there
    // the other top-level panels are turned off.
    if (loaded_[i] && std::find(topLevel_.begin(), topLevel_.end(), at) == topLevel_.end())
      continue;
    if (std::find(overlays_.begin(), overlays_.end(), at) != overlays_.end()) continue;
    Object* o = switches_[i].get();
    if (!o) continue;
    Screen s{PathOf(o) + " shown", loaded_};
    // It and the hidden ones above it, without what the buttons hide when they show it.
    std::vector<int> chain;
    int top = -1;
    // Collects the switches from the object up to the root, since it shows only if those above it
    // are on too. `top` ends as the top-level panel it belongs to, or -1.
    for (Transform* t = o->transform(); t; t = t->parent())
      if (auto it = index.find(t->object()); it != index.end()) {
        chain.push_back(it->second);
        if (std::find(topLevel_.begin(), topLevel_.end(), it->second) != topLevel_.end())
          top = it->second;
      }
    for (int c : chain)
      if (auto it = apart_.find(c); it != apart_.end())
        for (int other : it->second) s.active[static_cast<size_t>(other)] = false;
    // A panel of the canvas shows on its own.
    if (top >= 0)
      for (int other : topLevel_) s.active[static_cast<size_t>(other)] = false;
    // Comes last because the two steps before may have cleared members of the chain: `topLevel_`
    // contains `top` itself. For a chain of 4 and 2 with top-level panels 2 and 7, both 2 and 7 go
    // off, then 4 and 2 go on.
    for (int c : chain) s.active[static_cast<size_t>(c)] = true;
    seeds.push_back(std::move(s));
  }
  if (overlays_.empty()) return seeds;
  // The count is taken beforehand because the loop appends to the list it reads: six seeds become
  // twelve, and the added ones are not doubled again.
  for (size_t i = 0, n = seeds.size(); i < n; ++i) {
    Screen s = seeds[i];
    for (int o : overlays_) s.active[static_cast<size_t>(o)] = true;
    s.name += ", with " + PathOf(switches_[static_cast<size_t>(overlays_.front())].get()) +
              (overlays_.size() > 1 ? " and the rest the game shows" : "") + " shown";
    seeds.push_back(std::move(s));
  }
  return seeds;
}

// Turns off in the first pass and on in the second, so panels that exclude each other are not both
// active in between. Objects already in the wanted state are left alone.
void UIChecker::Show(const Screen& screen) {
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < switches_.size(); ++i) {
      Object* o = switches_[i].get();
      if (o && !o->destroying() && screen.active[i] == (pass == 1) &&
          o->activeSelf() != screen.active[i])
        o->SetActive(screen.active[i]);
    }
  // No frame is stepped between showing a screen and looking at it, so the layout groups are
  // arranged by hand before the rects are read.
  for (VerticalLayoutGroup* group : world_.FindObjectsOfType<VerticalLayoutGroup>())
    group->Arrange();
}

// Checks one screen in one shape. With `next` it also appends the screens that its clickable
// buttons lead to; Show must have set the flags first.
void UIChecker::Look(const Screen& screen, const Shape& shape, std::vector<Screen>* next) {
  UISystem& ui = UISystem::Of(world_);
  ui.SetScreenSize(shape.width, shape.height);
  std::vector<DrawItem> items;
  for (const DrawItem& item : ui.DrawList())
    if (item.kind == DrawItem::Kind::Object) items.push_back(item);
  CheckTexts(items, screen, shape);
  CheckControls(items, screen, shape);
  if (!next) return;
  // The screens a click leads to.
  std::map<const Object*, size_t> index;
  for (size_t i = 0; i < switches_.size(); ++i) index[switches_[i].get()] = i;
  for (const DrawItem& item : items) {
    if (!item.button || !item.interactable || Seen(item).empty()) continue;
    // Only a button the pointer gets to: one under a panel cannot be clicked.
    const Object* hit = ui.Raycast(Seen(item).center());
    // Climbs from the object hit to the nearest button, so a hit on a button's label counts for
    // the button. It stops at the first button, so a button nested in another is not credited to
    // the outer one.
    while (hit && hit != item.object && !hit->GetComponent<Button>() && hit->transform()->parent())
      hit = hit->transform()->parent()->object();
    if (hit != item.object) continue;
    Screen after{"after clicking " + PathOf(item.object), screen.active};
    bool changes = false;
    for (const PersistentCall& call : item.button->onClick.persistentCalls()) {
      auto it = index.find(call.target.get());
      if (it == index.end() || !call.operation || call.operation->name != "SetActive") continue;
      bool on = call.argument && call.argument->asBool() && *call.argument->asBool();
      // Compared with the state as changed so far, so the calls act in their order. A click that
      // ends where it began may still be queued, and Run then drops it as seen.
      changes = changes || after.active[it->second] != on;
      after.active[it->second] = on;
    }
    if (changes) next->push_back(std::move(after));
  }
}

// ---- the checks

void UIChecker::CheckTexts(const std::vector<DrawItem>& items, const Screen& screen,
                           const Shape& shape) {
  for (const DrawItem& item : items) {
    const Text* text = item.text;
    if (!text || text->text.empty()) continue;
    // Rich text is parsed first so that its tags are not measured as letters.
    std::vector<RichTextRun> runs = text->supportRichText
                                        ? ParseRichText(text->text, text->color)
                                        : std::vector<RichTextRun>{{text->text, text->color}};
    // A text whose runs are all fully transparent shows nothing that could overflow.
    if (std::none_of(runs.begin(), runs.end(), [](const auto& r) { return r.color.a > 0; }))
      continue;
    // Font size in screen pixels, at least 1: size 24 at scale 0.5 is measured at 12.
    const float pixels = std::max(static_cast<float>(text->fontSize) * item.scale, 1.0f);
    Extent e = Measure(runs, pixels, item.rect.width);
    const bool wide = e.width > item.rect.width + 0.5f;
    const bool tall = e.height > item.rect.height + 0.5f;
    if (!wide && !tall) continue;
    // Keeps the message short and on one line: from 41 characters on, the first 37 and three dots
    // make 40.
    std::string shown = text->text.size() > 40 ? text->text.substr(0, 37) + "..." : text->text;
    for (char& c : shown)
      if (c == '\n') c = ' ';
    // The fixed key gives an object one text finding at most, even if it overflows on several
    // screens.
    Note(item.object, "text",
         "text \"" + shown + "\" does not fit its rect: " + Size(e.width, e.height) +
             " at font size " + std::to_string(text->fontSize) + " (" + std::to_string(e.lines) +
             (e.lines == 1 ? " line" : " lines") + ") in " +
             Size(item.rect.width, item.rect.height),
         screen, shape);
  }
}

// True when some modal panel drawn after `below` contains `above` and covers the whole `region`.
// The overlap is then intended: the panel blocks what is under it, and `above` is part of that
// panel. A region of zero size tests a single point.
bool UIChecker::ModalOver(const std::vector<DrawItem>& items, size_t below, size_t above,
                          const PixelRect& region) const {
  for (size_t m = below + 1; m < items.size(); ++m) {
    const Image* image = items[m].image;
    if (image && image->modal && Under(items[above].object, items[m].object) &&
        Holds(Seen(items[m]), region))
      return true;
  }
  return false;
}

void UIChecker::CheckControls(const std::vector<DrawItem>& items, const Screen& screen,
                              const Shape& shape) {
  // Indices into `items`, which are in drawing order, so a larger one is drawn later. Controls
  // clipped away entirely are left out.
  std::vector<size_t> controls;
  for (size_t i = 0; i < items.size(); ++i)
    if (IsClickable(items[i]) && !Seen(items[i]).empty()) controls.push_back(i);
  // Keeps the first index when one object has several items.
  std::map<const Object*, size_t> order;
  for (size_t i = 0; i < items.size(); ++i) order.try_emplace(items[i].object, i);

  // A modal panel lies over everything it covers: what is drawn over it from elsewhere
  // (another canvas, a later sibling) shows through the panel meant to hide it.
  for (size_t m = 0; m < items.size(); ++m) {
    const Image* image = items[m].image;
    if (!image || !image->modal) continue;
    std::vector<const Object*> reported;  // their parts are not told again
    for (size_t i = m + 1; i < items.size(); ++i) {
      const DrawItem& over = items[i];
      if (Under(over.object, items[m].object)) continue;
      if (std::any_of(reported.begin(), reported.end(),
                      [&](const Object* o) { return Under(over.object, o); }))
        continue;
      bool shows = Covers(over) || IsClickable(over) || (over.text && !over.text->text.empty());
      // An overlap of less than a pixel either way is an edge that touches, not a cover.
      PixelRect both = Seen(over).Intersect(Seen(items[m]));
      if (!shows || both.width < 1 || both.height < 1) continue;
      if (ModalOver(items, m, i, both)) continue;  // a prompt over a prompt
      reported.push_back(over.object);
      Note(over.object, "over modal " + PathOf(items[m].object),
           "is drawn over " + PathOf(items[m].object) + ", a panel meant to lie over it", screen,
           shape);
    }
  }

  // Two controls on one spot: the one drawn later steals the other's clicks.
  for (size_t a = 0; a < controls.size(); ++a)
    for (size_t b = a + 1; b < controls.size(); ++b) {
      const DrawItem& below = items[controls[a]];
      const DrawItem& above = items[controls[b]];
      // A control inside another, such as a button within a larger clickable area, is meant to
      // share its spot.
      if (Under(above.object, below.object) || Under(below.object, above.object)) continue;
      PixelRect overlap = Seen(below).Intersect(Seen(above));
      if (overlap.width < 1 || overlap.height < 1) continue;
      if (ModalOver(items, controls[a], controls[b], overlap)) continue;
      Note(below.object, "overlap " + PathOf(above.object),
           "overlaps " + PathOf(above.object) + ", drawn over it, on " +
               Size(overlap.width, overlap.height),
           screen, shape);
    }

  // Where a control is seen, the pointer reaches it or what is drawn over it.
  auto owner = [&](const Object* hit) -> const Object* {
    // The nearest visible control at or above the hit, so a click on a button's icon belongs to
    // the button. Without one the hit object stands for itself.
    for (const Transform* t = hit ? hit->transform() : nullptr; t; t = t->parent())
      for (size_t c : controls)
        if (items[c].object == t->object()) return t->object();
    return hit;
  };
  for (size_t c : controls) {
    const DrawItem& control = items[c];
    PixelRect seen = Seen(control);
    Vec2 centre = seen.center();
    const Object* hit = UISystem::Of(world_).Raycast(centre);
    const Object* top = nullptr;  // drawn last on the centre, outside the control
    size_t topIndex = 0;
    // Does not stop at the first match, so `top` ends as the one drawn last.
    for (size_t i = c + 1; i < items.size(); ++i)
      if (Covers(items[i]) && !Under(items[i].object, control.object) &&
          Seen(items[i]).Contains(centre)) {
        top = items[i].object;
        topIndex = i;
      }
    // Every control catches the pointer: the hit is it, a part of it, or drawn later.
    if (!hit) continue;  // an open drop-down list holds the pointer
    // The second test matters for nested controls: a hit on an inner control has that one as its
    // owner, yet still lies within this one.
    const bool takes = owner(hit) == control.object || Under(hit, control.object);
    if (takes) {
      // Here the pointer gets through although something opaque is drawn on top, so the player
      // would click a control that cannot be seen.
      if (top && !ModalOver(items, c, topIndex, PixelRect{centre.x, centre.y, 0, 0}))
        Note(control.object, "under " + PathOf(top),
             "is hidden under " + PathOf(top) + ", drawn over it, yet takes its clicks", screen,
             shape);
      continue;
    }
    const size_t hitIndex = order.count(hit) ? order[hit] : 0;
    // Something drawn over it takes its clicks: a control is an overlap (above), a
    // panel is one only when it is not meant to lie over the screen.
    if (std::any_of(controls.begin(), controls.end(),
                    [&](size_t o) { return items[o].object == owner(hit); }))
      continue;
    if (ModalOver(items, c, hitIndex, PixelRect{centre.x, centre.y, 0, 0})) continue;
    Note(control.object, "covered " + PathOf(hit),
         "lies under " + PathOf(hit) + ", which takes its clicks", screen, shape);
  }
}

// Reads the string fields of all components, inherited ones too, and keeps the values that are the
// name of a template. The match is by value alone, whatever the field is for.
std::set<std::string> UIChecker::TemplatesNamed() const {
  std::set<std::string> named;
  for (Component* c : world_.FindObjectsOfType<Component>(true))
    for (const TypeInfo* type = &c->Type(); type; type = type->base())
      for (const FieldInfo& field : type->fields()) {
        if (field.type.kind != FieldType::Kind::String) continue;
        Value v = field.get(*c);
        const std::string* name = v.asString();
        if (name && !name->empty() && world_.scenes().Template(*name)) named.insert(*name);
      }
  return named;
}

// Looks at images that are hidden too, and at those in templates, which are read from their data
// without being built.
void UIChecker::CheckImages() {
  const std::string textures = world_.scenes().ContentPath("textures/");
  auto check = [&](const std::string& path, const std::string& sprite, bool flat, float alpha) {
    if (!sprite.empty()) {
      std::error_code ec;
      // The overload with an error code reports a path that cannot be examined as no file instead
      // of throwing.
      if (!std::filesystem::is_regular_file(textures + sprite, ec))
        NoteOnce(path, "its picture \"" + sprite + "\" is not a file under content/textures");
    } else if (!flat && alpha > 0) {
      NoteOnce(path, "an image with no picture that is not marked flat");
    }
  };
  std::vector<Image*> images = world_.FindObjectsOfType<Image>(true);
  // Sorting by path keeps the report's order independent of the order in which the world returns
  // its images.
  std::sort(images.begin(), images.end(), [](const Image* a, const Image* b) {
    return PathOf(a->object()) < PathOf(b->object());
  });
  for (const Image* image : images)
    check(PathOf(image->object()), image->sprite, image->flat, image->color.a);
  // The templates the scene names (the rows of its lists): by the template's name.
  for (const std::string& name : TemplatesNamed()) {
    const SceneData* data = world_.scenes().Template(name);
    for (size_t i = 0; i < data->objects.size(); ++i)
      for (const ComponentData& c : data->objects[i].components) {
        if (!c.type->IsA(Image::StaticType())) continue;
        // A field absent from the data falls back to no picture, not flat and opaque white, so an
        // image component with none of the three is reported.
        const Value* sprite = FieldOf(c, "sprite");
        const Value* flat = FieldOf(c, "flat");
        const Value* color = FieldOf(c, "color");
        Color tint = Color::White();
        if (color) FieldTraits<Color>::FromValue(*color, tint);
        check(name + ":" + PathIn(*data, static_cast<int>(i)),
              sprite && sprite->asString() ? *sprite->asString() : std::string(),
              flat && flat->asBool() && *flat->asBool(), tint.a);
      }
  }
}

// Compares the texts placed in the world with those in some drawing list, first for the scene
// itself and then for characters made from templates.
void UIChecker::CheckWorldTexts() {
  UISystem& ui = UISystem::Of(world_);
  std::set<const Text*> drawn;
  // What the screen draws, and what the world-space canvases (name tags) draw.
  auto collect = [&] {
    for (const DrawItem& item : ui.DrawList())
      if (item.text) drawn.insert(item.text);
    for (const Canvas* canvas : ui.WorldCanvases())
      for (const DrawItem& item : ui.DrawListOf(*canvas))
        if (item.text) drawn.insert(item.text);
  };
  // A text is in the world if it has no UI rect, no root canvas, or a root canvas in world space.
  auto inWorld = [](const Text* text) {
    auto* rect = text->GetComponent<UIRect>();
    const Canvas* canvas = rect ? rect->rootCanvas() : nullptr;
    return !canvas || canvas->worldSpace;
  };
  collect();
  for (const Text* text : world_.FindObjectsOfType<Text>())
    if (inWorld(text) && !drawn.count(text))
      NoteOnce(PathOf(text->object()),
               "a text in the world that is never drawn: the screen's drawing list leaves it out");
  // Name tags come with the characters: made from their templates, here far away.
  std::set<std::string> made = TemplatesNamed();
  // The player's template may be named in no string field, so the presence of a PlayerManager adds
  // it.
  if (!world_.FindObjectsOfType<PlayerManager>(true).empty())
    made.insert(std::string(session::templates::Player));  // the characters it spawns
  for (const std::string& name : made) {
    const SceneData* data = world_.scenes().Template(name);
    bool holdsWorldText = false;
    for (const ObjectData& o : data->objects) {
      bool text = false, rect = false;
      for (const ComponentData& c : o.components) {
        text = text || c.type->IsA(Text::StaticType());
        rect = rect || c.type->IsA(UIRect::StaticType());
      }
      // Only templates holding a text without a UI rect on the same object are instantiated; the
      // others are skipped from their data alone.
      holdsWorldText = holdsWorldText || (text && !rect);
    }
    if (!holdsWorldText) continue;
    Object* character = world_.Instantiate(name, Vec3(0, -1000, 0), math::Identity());
    if (!character) continue;
    // The set holds plain pointers, some to texts of a character destroyed in an earlier round, so
    // it is emptied and gathered anew with this character in the world.
    drawn.clear();
    collect();
    for (Text* text : character->GetComponentsInChildren<Text>(true))
      if (inWorld(text) && text->isActiveAndEnabled() && !drawn.count(text))
        NoteOnce(name + ":" + PathOf(text->object()).substr(character->name().size() + 1),
                 "a text in the world that is never drawn: the screen's drawing list "
                 "leaves it out");
    // Removed before the next template, so that characters do not pile up in the world.
    world_.Destroy(character);
  }
}

}  // namespace hollow
