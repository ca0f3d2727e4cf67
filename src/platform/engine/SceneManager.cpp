/*
 * Turns scene requests into a scene swap at the end of a frame. The constructor reads the build
 * list, which maps names and indexes to files. LoadScene parses at once and parks the result in
 * pending_, while LoadSceneAsync parses on another thread and parks a shared SceneLoad in async_;
 * a newly accepted request replaces the one waiting. EndOfFrame hands the parsed data to Activate,
 * which replaces the world's scene. Template separately reads and caches the object trees used for
 * instantiating.
 */
#include "platform/engine/SceneManager.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/SceneParser.h"
#include "platform/engine/World.h"

namespace hollow {

SceneManager::SceneManager(World& world) : world_(world) {
  ReadBuildList();
}

std::string SceneManager::ContentPath(std::string_view relative) const {
  return world_.contentDir() + "/" + std::string(relative);
}

// All or nothing: the list is collected locally and stored at the end, so one bad entry leaves
// entries_ unchanged.
void SceneManager::ReadBuildList() {
  const std::string label = "content/scenes.json";
  std::ifstream in(ContentPath("scenes.json"), std::ios::binary);
  if (!in) {
    world_.log().Warning(label + ": cannot be read; no scenes can be loaded");
    return;
  }
  std::ostringstream text;
  text << in.rdbuf();
  // The last argument turns exceptions off; a syntax error gives a discarded value, tested below.
  auto j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("scenes") || !j["scenes"].is_array()) {
    world_.log().Error(label + ": expected {\"scenes\": [{\"name\": ..., \"file\": ...}, ...]}");
    return;
  }
  std::vector<Entry> entries;
  const auto& list = j["scenes"];
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& e = list[i];
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
        !e["file"].is_string()) {
      world_.log().Error(label + ": /scenes/" + std::to_string(i) +
                         ": each scene needs a \"name\" and a \"file\" string");
      return;
    }
    entries.push_back({e["name"].get<std::string>(), e["file"].get<std::string>()});
  }
  entries_ = std::move(entries);
}

// With duplicate names the first entry wins.
int SceneManager::IndexOf(std::string_view name) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string SceneManager::NameOf(int index) const {
  if (index < 0 || index >= sceneCount()) return {};
  return entries_[index].name;
}

// Does not check index; the caller must have done so.
std::optional<SceneData> SceneManager::ReadScene(int index, std::string& error) const {
  const Entry& e = entries_[index];
  return SceneParser::ParseFile(ContentPath(e.file), "content/" + e.file, error);
}

// True means that the file was parsed and the swap is due at EndOfFrame; the current scene is
// still in place on return. A failure leaves an earlier request waiting.
bool SceneManager::LoadScene(int index) {
  if (index < 0 || index >= sceneCount()) {
    world_.log().Error("LoadScene: no scene with index " + std::to_string(index) +
                       " in the build list");
    return false;
  }
  std::string error;
  std::optional<SceneData> data = ReadScene(index, error);
  if (!data) {
    world_.log().Error("LoadScene: " + error);
    return false;
  }
  async_.reset();
  pending_.emplace(index, std::move(*data));
  return true;
}

bool SceneManager::LoadScene(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) {
    world_.log().Error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
    return false;
  }
  return LoadScene(index);
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(int index) {
  if (index < 0 || index >= sceneCount()) {
    world_.log().Error("LoadSceneAsync: no scene with index " + std::to_string(index) +
                       " in the build list");
    return nullptr;
  }
  auto load = std::make_shared<SceneLoad>();
  load->index_ = index;
  // Reading touches no World state, so it may run on another thread.
  std::string path = ContentPath(entries_[index].file);
  std::string label = "content/" + entries_[index].file;
  // The task owns copies of both strings, so it reads neither entries_ nor the world while the
  // main thread goes on.
  load->reading_ = std::async(std::launch::async, [path, label] {
    std::string error;
    auto data = SceneParser::ParseFile(path, label, error);
    return std::make_pair(std::move(data), error);
  });
  pending_.reset();
  async_ = load;
  return load;
}

std::shared_ptr<SceneLoad> SceneManager::LoadSceneAsync(std::string_view name) {
  int index = IndexOf(name);
  if (index < 0) {
    world_.log().Error("LoadSceneAsync: no scene named \"" + std::string(name) +
                       "\" in the build list");
    return nullptr;
  }
  return LoadSceneAsync(index);
}

bool SceneManager::loading() const {
  return pending_.has_value() || async_ || firstFrame_;
}

// Handles at most one scene swap per call.
void SceneManager::EndOfFrame() {
  if (pending_) {
    auto [index, data] = std::move(*pending_);
    // Cleared before Activate, so that a load requested by a callback during activation is kept
    // for the next call and not wiped out.
    pending_.reset();
    Activate(index, std::move(data));
    return;
  }
  if (!async_) return;
  SceneLoad& load = *async_;
  if (!load.data_) {
    // A wait of zero only polls, so a slow read does not hold up the frame.
    if (load.reading_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    // A future gives its result only once, so it is moved to data_, which also marks the read as
    // finished while activation is held back.
    auto [data, error] = load.reading_.get();
    if (!data) {
      world_.log().Error("LoadSceneAsync: " + error);
      load.failed_ = true;
      load.done_ = true;
      async_.reset();
      return;
    }
    load.data_ = std::move(data);
    load.progress_ = 0.9f;
  }
  if (!load.allowSceneActivation) return;
  // Keeps the SceneLoad alive once async_ is cleared, even if the caller has dropped its own
  // pointer.
  std::shared_ptr<SceneLoad> keep = async_;
  async_.reset();
  Activate(keep->index_, std::move(*keep->data_));
  keep->data_.reset();
  keep->progress_ = 1;
  keep->done_ = true;
}

// While another load is waiting, firstFrame_ stays set.
void SceneManager::AfterUpdate() {
  if (firstFrame_ && !pending_ && !async_) firstFrame_ = false;
}

void SceneManager::Activate(int index, SceneData data) {
  // Systems hear of the unloading while the old scene still exists, and of the loading once the
  // new one is built. The index changes before Build, so code that runs during it already sees the
  // new scene as active.
  world_.ForEachSystem([](WorldSystem& s) { s.OnSceneUnloading(); });
  world_.DestroyScene();
  active_ = index;
  firstFrame_ = true;
  world_.Build(data);
  world_.ForEachSystem([](WorldSystem& s) { s.OnSceneLoaded(); });
  // Iterates over a copy, so a listener may change the list.
  auto listeners = loadedListeners_;
  for (auto& l : listeners) l(index);
}

// Keeps template names below the templates folder: "ui/button" passes, while "../x", "a//b" and
// "/a" are refused for a ".." part, an empty part and a leading slash.
static bool PlainRelativeName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.back() == '/') return false;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    std::string_view part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  for (char c : name)
    if (c == '\\' || c == '\0' || static_cast<unsigned char>(c) < 0x20) return false;
  return true;
}

// The pointer stays good while the cache keeps the entry, because the data has its own allocation.
// Failures are not cached, so a later call reads the file again.
const SceneData* SceneManager::Template(std::string_view name) {
  auto it = templates_.find(name);
  if (it != templates_.end()) return it->second.get();
  if (!PlainRelativeName(name)) {
    world_.log().Error("Instantiate: \"" + std::string(name) + "\" is not a template name");
    return nullptr;
  }
  std::string rel = "templates/" + std::string(name) + ".json";
  std::string error;
  auto data = SceneParser::ParseFile(ContentPath(rel), "content/" + rel, error);
  if (!data) {
    world_.log().Error("Instantiate: " + error);
    return nullptr;
  }
  // The root must also be the first object: with parents -1, 0, 0 the file passes, with -1, 0, -1
  // it has two roots and is refused.
  if (data->objects.empty() || data->objects.front().parent != -1 ||
      std::count_if(data->objects.begin(), data->objects.end(),
                    [](const ObjectData& o) { return o.parent == -1; }) != 1) {
    world_.log().Error("Instantiate: content/" + rel +
                       ": a template holds exactly one root object");
    return nullptr;
  }
  auto owned = std::make_unique<SceneData>(std::move(*data));
  const SceneData* out = owned.get();
  templates_.emplace(std::string(name), std::move(owned));
  return out;
}

}  // namespace hollow
