#pragma once
// Two or more clients in one room, in the level of PlayerFixture.h, each with its own
// character; client 0 is the host. The level holds a carriable test item (view id 6)
// that records what is done to it.

#include <memory>
#include <string>
#include <vector>

#include "PlayerFixture.h"
#include "interaction/contract/ITakeable.h"
#include "lobby/ChatManager.h"
#include "platform/net/NetClient.h"
#include "platform/ui/Text.h"
#include "player/PlayerVisual.h"
#include "sim/SimNetwork.h"

namespace hollow::test {

/// Entries of `log` that read exactly `text`.
inline size_t Lines(const Log& log, const std::string& text) {
  size_t n = 0;
  for (const LogEntry& e : log.entries()) n += e.text == text;
  return n;
}

/// What happened to the test item on one client, in order.
struct ItemTrace {
  std::vector<std::string> calls;
  int chatCardsAtDrop = -1;  // cards shown when SetDrop ran
};

class TestItem : public Behaviour, public ITakeable {
  HOLLOW_COMPONENT(TestItem, Behaviour)

 public:
  std::string ItemName() const override { return "Key"; }
  void SetTake(int32_t) override { Trace().calls.push_back("SetTake"); }
  void Destroy() override { Trace().calls.push_back("Destroy"); }
  void SetDrop() override;
  void SetDropRPCCall() override { Trace().calls.push_back("SetDropRPCCall"); }
  ItemTrace& Trace() { return world()->state<ItemTrace>(); }
};

class Room {
 public:
  static constexpr int32_t kItemView = 6;

  explicit Room(int clients) {
    WriteContent(content_);
    std::string level = LevelScene();
    // The item: a scene object the host owns.
    auto scene = nlohmann::json::parse(level);
    scene["objects"].push_back(
        {{"name", "Item"},
         {"components",
          {{{"type", "NetView"}, {"fields", {{"viewId", kItemView}}}}, {{"type", "TestItem"}}}}});
    content_.Write("scenes/Level.json", scene.dump());
    net_ = std::make_unique<sim::SimNetwork>(clients, content_.path());
    EXPECT_TRUE(net_->CreateRoom(0, "r"));
    for (int i = 1; i < clients; ++i) EXPECT_TRUE(net_->Join(i, "r"));
    net_->client(0).LoadLevel(0);
    net_->StepUntil([&] {
      for (int i = 0; i < clients; ++i)
        if (!world(i).Find("Item")) return false;
      return true;
    });
    for (int i = 0; i < clients; ++i) {
      World::Scope scope(&world(i));
      Object* o = client(i).Instantiate("Player", {3.0f * i, 0, -4}, math::Identity());
      own_.emplace_back(o ? o->GetComponent<PlayerController>() : nullptr);
    }
    // Every client has every character.
    net_->StepUntil([&] {
      for (int i = 0; i < clients; ++i)
        if (world(i).FindGameObjectsWithTag("Player").size() != static_cast<size_t>(clients))
          return false;
      return true;
    });
    net_->Step(5);
  }

  sim::SimNetwork& net() { return *net_; }
  World& world(int i) { return net_->world(i); }
  net::NetClient& client(int i) { return net_->client(i); }
  Log& log(int i) { return world(i).log(); }
  void Run(float seconds) { net_->Step(static_cast<int>(seconds / 0.02f + 0.5f)); }

  /// Client `i`'s own character.
  PlayerController* own(int i) { return own_.at(i).get(); }
  /// Client `observer`'s copy of client `owner`'s character.
  PlayerController* copy(int observer, int owner) {
    PlayerController* o = own(owner);
    if (!o) return nullptr;
    net::NetView* view = client(observer).GetView(o->PV->viewId);
    return view ? view->GetComponent<PlayerController>() : nullptr;
  }
  Object* item(int i) { return world(i).Find("Item"); }
  ItemTrace& trace(int i) { return world(i).state<ItemTrace>(); }

  /// The chat lines client `i` shows, as "sender: line".
  std::vector<std::string> Chat(int i) {
    std::vector<std::string> lines;
    ChatManager* chat = world(i).FindObjectOfType<ChatManager>();
    if (!chat) return lines;
    for (const ObjectRef& card : chat->pool) {
      if (!card || !card->activeSelf()) continue;
      auto* sender = card->transform()->GetChild(0)->object()->GetComponent<Text>();
      auto* line = card->transform()->GetChild(1)->object()->GetComponent<Text>();
      lines.push_back(sender->text + ": " + line->text);
    }
    return lines;
  }

  /// Puts the level's item into client `i`'s own hand.
  void GiveItem(int i) { own(i)->handInteract->OnHandItem = item(i); }

 private:
  sim::TempContent content_;
  std::unique_ptr<sim::SimNetwork> net_;
  std::vector<Ref<PlayerController>> own_;
};

}  // namespace hollow::test
