#pragma once
// The build list (content/scenes.json: scene index -> file), scene loading in the
// foreground or the background, and the template library.
//
//   {"scenes": [{"name": "Loading", "file": "scenes/Loading.json"},
//               {"name": "Menu", "file": "scenes/Menu.json"}, ...]}

#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/SceneData.h"

namespace hollow {

class World;

/// A background load. The file is read off the game thread; the scene activates at
/// the end of a frame once it is read and `allowSceneActivation` is true.
class SceneLoad {
 public:
  /// 0 while reading, 0.9 when read and held back, 1 when active.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// True when the file could not be read; the scene stays as it was.
  bool failed() const { return failed_; }
  int sceneIndex() const { return index_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  int index_ = -1;
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::future<std::pair<std::optional<SceneData>, std::string>> reading_;
  std::optional<SceneData> data_;
};

class SceneManager {
 public:
  explicit SceneManager(World& world);

  int sceneCount() const { return static_cast<int>(entries_.size()); }
  /// Scene index by name; -1 when the build list has none.
  int IndexOf(std::string_view name) const;
  /// Scene name by index; empty when out of range.
  std::string NameOf(int index) const;

  /// Reads and checks the scene now; it replaces the current scene at the end of
  /// this frame. False (and one logged error) for an unknown or broken scene, which
  /// leaves the current scene as it is.
  bool LoadScene(int index);
  bool LoadScene(std::string_view name);
  /// Starts a background load; nullptr (logged) for an unknown scene.
  std::shared_ptr<SceneLoad> LoadSceneAsync(int index);
  std::shared_ptr<SceneLoad> LoadSceneAsync(std::string_view name);

  /// Index and name of the scene now active; -1 and empty before the first load.
  int activeSceneIndex() const { return active_; }
  std::string activeSceneName() const { return NameOf(active_); }
  /// True from a load request until the new scene has run its first frame.
  bool loading() const;

  /// A template by name ("Player", "Skins/Knight"), read once and kept; nullptr
  /// (logged) when it is missing, broken or its name is not a plain relative path.
  const SceneData* Template(std::string_view name);

  /// Called with the scene index after each scene activation.
  void AddSceneLoadedListener(std::function<void(int)> listener) {
    loadedListeners_.push_back(std::move(listener));
  }

  /// Full path of a file of the content folder.
  std::string ContentPath(std::string_view relative) const;

 private:
  friend class World;
  struct Entry {
    std::string name;
    std::string file;
  };
  void ReadBuildList();
  std::optional<SceneData> ReadScene(int index, std::string& error) const;
  /// End of frame: activate what is ready.
  void EndOfFrame();
  /// After the frame's updates: the first frame of a new scene is over.
  void AfterUpdate();
  void Activate(int index, SceneData data);

  World& world_;
  std::vector<Entry> entries_;
  int active_ = -1;
  std::optional<std::pair<int, SceneData>> pending_;
  std::shared_ptr<SceneLoad> async_;
  bool firstFrame_ = false;
  std::map<std::string, std::unique_ptr<SceneData>, std::less<>> templates_;
  std::vector<std::function<void(int)>> loadedListeners_;
};

}  // namespace hollow
