// What a character's appearance refuses: "SetSkin" from anybody but the character's
// owner, and a "SetSkin" that names something other than the owner's skin body.

#include <gtest/gtest.h>

#include "RoomFixture.h"
#include "player/PlayerVisual.h"

namespace hollow::test {
namespace {

TEST(PlayerVisualTest, SetSkinFromAnybodyButTheOwnerIsDropped) {
  Room room(2);
  PlayerController* host = room.copy(1, 0);  // client 1's copy of the host's character
  PlayerController* own = room.own(1);
  {
    World::Scope scope(&room.world(1));
    // Client 1 tries to hang its own character onto the host's.
    host->PV->RPC("SetSkin", net::RpcTarget::AllBuffered, own->PV->viewId, 0);
  }
  room.Run(0.2f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(room.log(i).Contains("\"SetSkin\"")) << i;
    EXPECT_TRUE(room.log(i).Contains("dropped: only the owner may send it")) << i;
    EXPECT_EQ(room.world(i).FindGameObjectsWithTag("Player").size(), 2u) << i;
    for (Object* o : room.world(i).FindGameObjectsWithTag("Player"))
      EXPECT_EQ(o->transform()->parent(), nullptr) << i;
  }
}

TEST(PlayerVisualTest, TheOwnerCannotMountAnythingButItsOwnSkinBody) {
  Room room(2);
  PlayerController* mine = room.own(0);
  struct Case {
    const char* what;
    int32_t view;
  };
  const Case cases[] = {{"another player's character", room.own(1)->PV->viewId},
                        {"a scene object", Room::kItemView},
                        {"no object at all", 4242}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    {
      World::Scope scope(&room.world(0));
      mine->PV->RPC("SetSkin", net::RpcTarget::All, c.view, 0);
    }
    room.Run(0.2f);
    for (int i = 0; i < 2; ++i) {
      EXPECT_TRUE(room.log(i).Contains("view " + std::to_string(c.view) +
                                       " is not a skin body of this character's player"))
          << i;
      for (Object* o : room.world(i).FindGameObjectsWithTag("Player"))
        EXPECT_EQ(o->transform()->parent(), nullptr) << i;
      EXPECT_EQ(room.item(i)->transform()->parent(), nullptr) << i;
      EXPECT_EQ(room.copy(i, 0)->GetComponent<PlayerVisual>()->mountedBody(), nullptr) << i;
    }
  }
}

}  // namespace
}  // namespace hollow::test
