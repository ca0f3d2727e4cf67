#pragma once
// A match in practice mode (no monster: deaths come from the tests) on the sim
// harness where client i wears skin i, played until every character of the first
// day wears its body on every client.

#include <functional>
#include <vector>

#include "MatchFixture.h"
#include "player/PlayerController.h"
#include "player/PlayerVisual.h"

namespace hollow::test {

constexpr int kPractice = 3;  // no monster: deaths come from the tests

/// `late` clients join once the first day runs.
class SkinnedMatch {
 public:
  /// `beforeDay` runs on every client's map once it is loaded, before the day's characters.
  SkinnedMatch(int players, int late = 0, const std::function<void(World&)>& beforeDay = {})
      : m(players + late) {
    m.Host(kPractice, players + late);
    for (int i = 1; i < players; ++i) m.Join(i);
    for (int i = 0; i < players; ++i) Wear(i, i);
    m.net().Step(3);
    m.Start();
    EXPECT_TRUE(m.net().StepUntil([&] {
      for (int i = 0; i < players; ++i)
        if (!m.director(i)) return false;
      return true;
    }));
    if (beforeDay)
      for (int i = 0; i < players; ++i) {
        World::Scope scope(&m.world(i));
        beforeDay(m.world(i));
      }
    EXPECT_TRUE(m.UntilGameStarted(0, true));
    EXPECT_TRUE(m.net().StepUntil([&] {
      for (int i = 0; i < players; ++i)
        if (Bodies(i) != players) return false;
      return true;
    }));
    m.net().Step(5);
  }

  void Wear(int i, int skin) {
    World::Scope scope(&m.world(i));
    session::SetLocalPlayerProperty(m.client(i), session::keys::PlayerSkin, skin);
  }

  /// Characters on client i that wear a mounted body.
  int Bodies(int i) {
    int n = 0;
    for (Object* o : m.Characters(i))
      if (auto* v = o->GetComponent<PlayerVisual>(); v && v->mountedBody()) ++n;
    return n;
  }

  /// Client `observer`'s copy of the character of player `owner`.
  PlayerVisual* Visual(int observer, int owner) {
    const int32_t actor = m.client(owner).localActor();
    for (Object* o : m.Characters(observer)) {
      auto* view = o->GetComponent<net::NetView>();
      if (view && view->ownerActor() == actor) return o->GetComponent<PlayerVisual>();
    }
    return nullptr;
  }
  Camera* CameraOf(int observer, int owner) {
    PlayerVisual* v = Visual(observer, owner);
    return v ? v->_camera.get() : nullptr;
  }

  /// The cameras listed for spectating on client i, in list order.
  std::vector<Camera*> Listed(int i) {
    std::vector<Camera*> out;
    for (const SpectatorCam& e : m.director(i)->spectatorCam) out.push_back(e.cam.get());
    return out;
  }
  /// The listed cameras that are switched on.
  std::vector<Camera*> Watched(int i) {
    std::vector<Camera*> out;
    for (Camera* c : Listed(i))
      if (c && c->enabled()) out.push_back(c);
    return out;
  }

  void Kill(int i, int kind = 0) {
    World::Scope scope(&m.world(i));
    Visual(i, i)->DeadCall(kind);
  }

  Object* Group(int i, const char* name) {
    for (Transform* t : m.world(i).Find("Canvas")->transform()->children())
      if (t->object()->name() == name) return t->object();
    return nullptr;
  }

  Match m;
};

/// The layers of a body's camera-exception parts, in order.
inline std::vector<int> Layers(const SkinObject* body) {
  std::vector<int> out;
  for (const ObjectRef& part : body->cameraExaption) out.push_back(part ? part->layer() : -1);
  return out;
}

}  // namespace hollow::test
