/*
 * Checks, on a simulated network of two clients, that a physics body spawned by one is followed by
 * its copy on the other. The crate's template lets its NetView observe the RigidbodyView. The copy
 * is found by the view id, and position and velocity are compared after the owner's body is
 * pushed.
 */
#include <gtest/gtest.h>

#include "platform/net/RigidbodyView.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "sim/SimNetwork.h"

namespace hollow {
namespace {

TEST(RigidbodyViewTest, RemoteCopyFollowsTheOwnersBody) {
  sim::TempContent content;
  content.Write("scenes.json", R"({"scenes": []})");
  content.Write("templates/Items/Crate.json",
                R"({"objects": [{"name": "Crate", "id": "c", "components": [
    {"type": "NetView", "fields": {"observed": [{"ref": "c", "component": "RigidbodyView"}]}},
    {"type": "BoxCollider"}, {"type": "Rigidbody"}, {"type": "RigidbodyView"}]}]})");
  sim::SimNetwork net(2, content.path());
  ASSERT_TRUE(net.CreateRoom(0, "r"));
  ASSERT_TRUE(net.Join(1, "r"));
  Object* crate = net.client(0).Instantiate("Items/Crate", {0, 10, 0}, math::Identity());
  ASSERT_TRUE(crate);
  int32_t id = crate->GetComponent<net::NetView>()->viewId;
  ASSERT_TRUE(net.StepUntil([&] { return net.client(1).GetView(id) != nullptr; }));
  // Give the owner's body a push; the copy must move the same way.
  crate->GetComponent<Rigidbody>()->setVelocity({3, 0, 0});
  net.Step(25);
  Object* copy = net.client(1).GetView(id)->object();
  Vec3 owner = crate->transform()->position();
  EXPECT_GT(owner.x, 1.0f);
  EXPECT_LT(owner.y, 10.0f);  // falling on the owner's side
  // The owner has moved more than 1 along x, so a copy that stayed at its start would miss this
  // limit of 0.6.
  EXPECT_LT(math::Distance(copy->transform()->position(), owner), 0.6f);
  // Only the owner's body was pushed, so the copy's sideways speed has to come from the network.
  Vec3 v = copy->GetComponent<Rigidbody>()->velocity();
  EXPECT_GT(v.x, 1.0f);
}

}  // namespace
}  // namespace hollow
