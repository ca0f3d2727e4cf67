// Name tags over the other players' characters during a match: each faces the local
// camera and shows its player's name; a tag without a camera keeps its turn.

#include <gtest/gtest.h>

#include "SkinnedMatch.h"
#include "player/FloatingText.h"

namespace hollow::test {
namespace {

TEST(NameTagsTest, EveryRemoteTagFacesTheLocalCameraAndShowsItsPlayersName) {
  SkinnedMatch s(3);
  PlayerController* own = s.Visual(0, 0)->_controller.get();
  Transform* eye = own->cameraTransform.get();
  own->transform()->setEulerAngles({0, 40, 0});  // the local player looks around
  s.m.net().Step(10);
  for (int owner : {1, 2}) {
    FloatingText* tag = s.Visual(0, owner)->_controller->_FloatingText.get();
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(tag->maincam.get(), eye) << owner;
    EXPECT_EQ(tag->texts->text, "player" + std::to_string(owner));
    Vec3 away = math::Normalized(tag->transform()->position() - eye->position());
    EXPECT_GT(glm::dot(tag->transform()->forward(), away), 0.999f) << owner;
  }
  EXPECT_FALSE(own->_FloatingText->object()->activeSelf());  // the own tag is hidden
}

TEST(NameTagsTest, ATagWithoutACameraKeepsItsTurn) {
  SkinnedMatch s(2);
  FloatingText* tag = s.Visual(0, 1)->_controller->_FloatingText.get();
  tag->maincam = nullptr;
  tag->transform()->setEulerAngles({0, 33, 0});
  const Quat before = tag->transform()->rotation();
  s.m.net().Step(10);
  EXPECT_LT(math::Angle(tag->transform()->rotation(), before), 0.01f);
}

}  // namespace
}  // namespace hollow::test
