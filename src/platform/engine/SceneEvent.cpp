/*
 * Runs the calls wired into an event, then its run-time listeners. Invoke resolves the target
 * object, its component and the operation anew for each wired call, logging and skipping those
 * that fail. Both lists are copied before they are walked, so callbacks may change the event.
 */
#include "platform/engine/SceneEvent.h"

#include <algorithm>

#include "platform/engine/Object.h"
#include "platform/engine/World.h"

namespace hollow {

uint64_t SceneEvent::AddListener(std::function<void()> listener) {
  // Naming Listener picks the other overload, which assigns the id; the wrapper drops the value.
  return AddListener(Listener([fn = std::move(listener)](const Value&) { fn(); }));
}

uint64_t SceneEvent::AddListener(Listener listener) {
  uint64_t id = nextId_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

// Ids are not reused, so a stale or unknown one removes nothing.
void SceneEvent::RemoveListener(uint64_t id) {
  listeners_.erase(std::remove_if(listeners_.begin(), listeners_.end(),
                                  [id](const Entry& e) { return e.id == id; }),
                   listeners_.end());
}

void SceneEvent::Invoke(const Value& dynamic) const {
  // Copies: a call may add or remove listeners or rewire this very event.
  std::vector<PersistentCall> calls = persistent_;
  for (const auto& call : calls) {
    Object* target = call.target.get();
    if (!target) {
      std::string text = "Scene event: the target of " +
                         (call.operation ? call.operation->name : std::string("?")) +
                         " is gone; call skipped";
      if (World* w = call.target.world()) {
        w->log().Warning(std::move(text));
      } else {
        Debug::LogWarning(std::move(text));
      }
      continue;
    }
    Component* c = target->GetComponent(*call.component);
    if (!c) {
      target->world()->log().Warning("Scene event: " + target->name() + " has no " +
                                     call.component->name() + "; " + call.operation->name +
                                     " skipped");
      continue;
    }
    std::vector<Value> args;
    if (call.argument) {
      // A constant wins over the dynamic value; an operation without parameters gets an empty
      // list.
      args.push_back(*call.argument);
    } else if (call.operation->params.size() == 1) {
      args.push_back(dynamic);
    }
    std::string error;
    if (!call.operation->invoke(*c, args, &error))
      target->world()->log().Warning("Scene event: " + c->describe() + "." + call.operation->name +
                                     " skipped: " + error);
  }
  // Copied only now, so a listener added by a wired call above still runs this time, while one
  // added by a listener waits.
  std::vector<Entry> listeners = listeners_;
  for (const auto& l : listeners) l.fn(dynamic);
}

}  // namespace hollow
