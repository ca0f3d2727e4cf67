#pragma once
// Checks the screens of a scene for what a player would see wrong: texts that do not
// fit their rects, clickable controls that cover each other, a control under a panel
// drawn over it that still takes the clicks (or one whose clicks go elsewhere), what is
// drawn over a modal panel (an Image marked `modal`) from outside it, images
// with no art that are not flat on purpose, and texts in the world (name tags) that the
// screen never draws. The scene is loaded in a World of its own (built and woken,
// never started) and looked at in three window shapes, in every screen its panels
// show: as loaded, each hidden object shown with what its buttons hide beside it, and
// every screen the buttons' SetActive calls lead to from those.
//
//   std::string error;
//   auto problems = UIChecker::Check("Menu", error);  // nullopt: no such scene
//   for (const auto& p : *problems) puts(UIChecker::Line(p).c_str());

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"

namespace hollow {

class GameRunner;
class World;
struct DrawItem;
struct PixelRect;

class UIChecker {
 public:
  struct Shape {
    const char* name;
    int width;
    int height;
  };
  /// The window shapes every screen is looked at in: 16:9, 4:3 and a 19.5:9 phone.
  static const Shape kShapes[3];
  /// Screens looked at per scene at most; past it the rest are left out (one problem).
  static constexpr size_t kMaxScreens = 4000;

  struct Problem {
    std::string object;  ///< scene path, e.g. "Canvas/RoomBrowser/BackButton"
    std::string what;
  };

  /// Loads `scene` and checks it. `scene` is a scene of content/scenes.json by name, or
  /// the path of a scene file (it holds a '/' or ends in ".json"). A scene that does not
  /// load is one problem. Nothing, with `error` set, when there is no such scene or file.
  static std::optional<std::vector<Problem>> Check(std::string_view scene, std::string& error);

  /// "OBJECT: WHAT"; WHAT alone for the scene as a whole.
  static std::string Line(const Problem& problem);

 private:
  // One screen: the active flags of the objects that switch, in switches_ order.
  struct Screen {
    std::string name;
    std::vector<bool> active;
  };
  // One fault, with the shapes and the first screen it was seen in.
  struct Finding {
    std::string object;
    std::string what;
    std::string screen;
    std::vector<std::string> shapes;
  };

  explicit UIChecker(World& world);
  bool Load(GameRunner& runner, std::string_view scene, std::string& error);
  void Run();

  void FindSwitches();
  std::vector<Screen> Seeds() const;
  void Show(const Screen& screen);
  void Look(const Screen& screen, const Shape& shape, std::vector<Screen>* next);
  void CheckTexts(const std::vector<DrawItem>& items, const Screen& screen, const Shape& shape);
  void CheckControls(const std::vector<DrawItem>& items, const Screen& screen, const Shape& shape);
  void CheckImages();
  void CheckWorldTexts();
  /// The templates the scene's objects name in their fields (list rows, characters).
  std::set<std::string> TemplatesNamed() const;

  /// A modal panel drawn after item `below`, holding item `above`, covers `region`.
  bool ModalOver(const std::vector<DrawItem>& items, size_t below, size_t above,
                 const PixelRect& region) const;
  /// A fault of `object`, kept once per `key` (the fault without the numbers of a shape).
  void Note(const Object* object, const std::string& key, const std::string& what,
            const Screen& screen, const Shape& shape);
  void NoteOnce(const std::string& object, const std::string& what);

  World& world_;
  std::vector<ObjectRef> switches_;     // objects a screen shows or hides
  std::vector<bool> loaded_;            // their flags as loaded
  std::vector<int> topLevel_;           // switches that are a root canvas's panels
  std::vector<int> overlays_;           // switches the game shows without a click
  std::map<int, std::set<int>> apart_;  // switches a button shows while hiding the other
  std::vector<Finding> findings_;
  std::map<std::string, size_t> byKey_;  // object + what: index into findings_
  std::vector<Problem> problems_;        // of the scene as a whole, and per object once
};

}  // namespace hollow
