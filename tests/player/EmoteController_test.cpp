// Emotes between clients: a sound on every client that has not muted them, sent only
// by the character's owner, and nothing before there is a character.

#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "player/EmoteController.h"
#include "player/EmoteSystem.h"

namespace hollow::test {
namespace {

class EmoteRoom {
 public:
  explicit EmoteRoom(int clients) : room(clients) {
    for (int i = 0; i < clients; ++i) {
      World::Scope scope(&room.world(i));
      Object* o = room.world(i).CreateObject("EmoteSystem");
      o->AddComponent<EmoteSystem>();
      Object* on = room.world(i).CreateObject("On");
      Object* off = room.world(i).CreateObject("Off");
      off->SetActive(false);
      system(i)->obj = on;
      system(i)->obj2 = off;
      emotes(i, i)->Initialize();  // the character started before the system existed
    }
    room.Run(0.1f);
  }

  EmoteSystem* system(int i) { return room.world(i).FindObjectOfType<EmoteSystem>(true); }
  /// Client `observer`'s copy of client `owner`'s emote sender.
  EmoteController* emotes(int observer, int owner) {
    PlayerController* pc = observer == owner ? room.own(owner) : room.copy(observer, owner);
    return pc ? pc->GetComponent<EmoteController>() : nullptr;
  }
  bool Sounding(int observer, int owner) { return emotes(observer, owner)->source->isPlaying(); }
  void Press(int i, int id) {
    World::Scope scope(&room.world(i));
    system(i)->PlayEmote(id);
  }

  Room room;
};

TEST(EmoteTest, AnEmoteSoundsFromTheCharacterOnEveryClientThatHasNotMutedThem) {
  EmoteRoom r(3);
  {
    World::Scope scope(&r.room.world(2));
    r.system(2)->changeHear();  // client 2 mutes emotes
  }
  EXPECT_FALSE(r.system(2)->obj->activeSelf());
  EXPECT_TRUE(r.system(2)->obj2->activeSelf());
  r.Press(0, 1);
  r.room.Run(0.1f);
  EXPECT_TRUE(r.Sounding(0, 0));
  EXPECT_TRUE(r.Sounding(1, 0));
  EXPECT_FALSE(r.Sounding(2, 0));
  // A muted client's buttons send nothing either.
  r.Press(2, 1);
  r.room.Run(0.1f);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(r.Sounding(i, 2)) << i;
  // Unmuted again, it hears and sends.
  {
    World::Scope scope(&r.room.world(2));
    r.system(2)->changeHear();
  }
  EXPECT_TRUE(r.system(2)->obj->activeSelf());
  EXPECT_FALSE(r.system(2)->obj2->activeSelf());
  r.Press(2, 1);
  r.room.Run(0.1f);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(r.Sounding(i, 2)) << i;
}

TEST(EmoteTest, TheNumberKeysPlayTheThreeEmotesOfTheLocalCharacterOnly) {
  EmoteRoom r(2);
  Input& input = r.room.world(0).input();
  input.PushKey(KeyCode::Alpha2, true);
  r.room.Run(0.1f);
  input.PushKey(KeyCode::Alpha2, false);
  EXPECT_TRUE(r.Sounding(0, 0));
  EXPECT_TRUE(r.Sounding(1, 0)) << "sent to everybody";
  EXPECT_FALSE(r.Sounding(0, 1)) << "the other character's copy answers no keys";
  EXPECT_FALSE(r.Sounding(1, 1));
}

TEST(EmoteTest, AnUnknownEmoteNumberAndAMissingCharacterPlayNothing) {
  EmoteRoom r(2);
  r.Press(0, 99);
  r.room.Run(0.1f);
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(r.Sounding(i, 0)) << i;
  EXPECT_EQ(r.emotes(0, 0)->getClips(99), "");
  EXPECT_EQ(r.emotes(0, 0)->getClips(1), "jumpscare");
  // The character is gone: the buttons do nothing until the next one starts.
  {
    World::Scope scope(&r.room.world(1));
    r.room.client(1).Destroy(r.room.own(1)->object());
  }
  r.room.Run(0.1f);
  r.Press(1, 1);
  r.room.Run(0.1f);
  EXPECT_FALSE(r.system(1)->controller);
  EXPECT_FALSE(r.Sounding(0, 0));
}

TEST(EmoteTest, AnEmoteForgedForSomebodyElsesCharacterIsDropped) {
  EmoteRoom r(2);
  {
    // Client 1 sends on its copy of the host's character.
    World::Scope scope(&r.room.world(1));
    r.emotes(1, 0)->PV->RPC("PlayEmoteSound", net::RpcTarget::All, 1);
  }
  r.room.Run(0.1f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(r.Sounding(i, 0)) << i;
    EXPECT_TRUE(r.room.log(i).Contains("\"PlayEmoteSound\"")) << i;
    EXPECT_TRUE(r.room.log(i).Contains("dropped: only the owner may send it")) << i;
  }
}

}  // namespace
}  // namespace hollow::test
