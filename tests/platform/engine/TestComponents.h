/*
 * Lets engine tests check behaviour order by comparing text: a behaviour appends a line to a list
 * kept in its World for each callback it gets, and a test compares the list with what it expects.
 * Hooks let a test run its own code from inside a callback. A helper for temporary content folders
 * is declared here too.
 */
#pragma once
// Behaviours the engine tests drive: they write what happens to them into a
// per-World trace.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/SceneEvent.h"
#include "platform/engine/World.h"

namespace hollow::test {

struct Trace {
  std::vector<std::string> lines;
};

// The list is World state keyed by the Trace type, so two Worlds never mix their lines.
inline std::vector<std::string>& TraceOf(World& w) {
  return w.state<Trace>().lines;
}

class Recorder : public Behaviour {
  HOLLOW_COMPONENT(Recorder, Behaviour)

 public:
  int number = 0;
  float speed = 1.5f;
  std::string label;
  bool flag = false;
  Vec3 offset{0};
  Quat turn = math::Identity();
  ObjectRef other;
  Ref<Recorder> peer;
  std::vector<Ref<Recorder>> peers;
  std::vector<int> numbers;
  SceneEvent onFire;

  // Test hooks, not reflected.
  std::function<void(Recorder&)> onUpdate;
  // Runs after the Awake line is written. On an active object AddComponent calls Awake before it
  // returns, so a hook set on the returned pointer comes too late.
  std::function<void(Recorder&)> onAwake;
  // False silences only the three per-frame lines; Start and the enable and disable lines are
  // still written, and onUpdate still runs.
  bool traceFrames = true;

  void Ping() { Write("Ping"); }
  void SetNumber(int n) {
    number = n;
    Write("SetNumber " + std::to_string(n));
  }
  void Say(std::string text) { Write("Say " + text); }
  void Fire() { onFire.Invoke(); }

  void Write(const std::string& what) {
    TraceOf(*world()).push_back(object()->name() + ":" + what);
  }

 protected:
  void Awake() override {
    Write("Awake");
    if (onAwake) onAwake(*this);
  }
  void OnEnable() override { Write("OnEnable"); }
  void Start() override { Write("Start"); }
  void Update() override {
    if (traceFrames) Write("Update");
    if (onUpdate) onUpdate(*this);
  }
  void FixedUpdate() override {
    if (traceFrames) Write("FixedUpdate");
  }
  void LateUpdate() override {
    if (traceFrames) Write("LateUpdate");
  }
  void OnDisable() override { Write("OnDisable"); }
  void OnDestroy() override { Write("OnDestroy"); }
};

/// Writes a small content folder (build list, scenes, templates) for a test.
class ContentDir {
 public:
  ContentDir();
  ~ContentDir();
  void Write(const std::string& relative, const std::string& text) const;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace hollow::test
