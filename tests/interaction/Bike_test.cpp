/*
 * Plays the bike escape over simulated clients: mending the parts, filling the tank, mounting,
 * starting the engine and riding away. BikeLevel adds the bike and its screen buttons to the
 * shared interaction level as JSON, and BikeRoom runs that level in one world per client, with
 * helpers that act as a given client. A ride needs a key in the rider's hand, mended parts and a
 * full tank before the drive button shows; the gas button follows the drive button, and the escape
 * follows the gas. Tests therefore prepare these first and let the room run between steps so that
 * calls reach the other clients.
 */
#include <gtest/gtest.h>

#include "InteractFixture.h"
#include "interaction/Bike.h"
#include "interaction/EscapeRide.h"
#include "interaction/Fuel.h"
#include "interaction/FuelTank.h"
#include "session/vocabulary.h"

namespace hollow::test {
namespace {

constexpr int32_t kBikeView = 20;
constexpr int32_t kPartViews[] = {21, 22};
constexpr int32_t kTankView = 23;
// Worked out from the level below: the bike stands at (9, 0, -2.6), and adding the seat's offset
// (0, 0.6, 0.6) gives (9, 0.6, -2). The exit is the same sum with (1.5, 0, -1.4). Move the bike or
// its children in the JSON and these must move too.
constexpr Vec3 kSeat{9, 0.6f, -2};
constexpr Vec3 kExit{10.5f, 0, -4};

// The interaction level with a bike at x 9 that needs the "Key", two parts mended
// with the "Wrench", its tank and its screen objects.
std::string BikeLevel() {
  using nlohmann::json;
  // Objects refer to each other by id through `ref`, so an id named in a field has to be given to
  // some object before the scene is dumped.
  json scene = json::parse(InteractLevel());
  auto ref = [](const std::string& id) { return json{{"ref", id}}; };
  auto box = [](json size) { return json{{"type", "BoxCollider"}, {"fields", {{"size", size}}}}; };
  json& objects = scene["objects"];
  json parts = json::array(), partRefs = json::array();
  for (int i = 0; i < 2; ++i) {
    std::string id = "part" + std::to_string(i);
    // Using a part calls CantInteract on the part itself, and that is what marks it as mended. The
    // two parts stand 0.4 to either side of the bike's middle.
    parts.push_back({{"name", "Part" + std::to_string(i)},
                     {"id", id},
                     {"tag", "Interact"},
                     {"layer", 8},
                     {"position", {-0.4 + 0.8 * i, 1.2, -0.5}},
                     {"components",
                      {{{"type", "NetView"}, {"fields", {{"viewId", kPartViews[i]}}}},
                       box({0.2, 0.2, 0.2}),
                       {{"type", "Interactable"},
                        {"fields",
                         {{"_Classname", "Wrench"},
                          {"_TipText", "It needs a wrench"},
                          {"_OnInteract", {Call(id, "Interactable", "CantInteract")}}}}}}}});
    partRefs.push_back(ref(id));
  }
  parts.push_back({{"name", "Seat"}, {"id", "seat"}, {"position", {0, 0.6, 0.6}}});
  parts.push_back({{"name", "Out"}, {"id", "out"}, {"position", {1.5, 0, -1.4}}});
  parts.push_back(
      {{"name", "Tank"},
       {"id", "tank"},
       {"components",
        {{{"type", "NetView"}, {"fields", {{"viewId", kTankView}}}},
         {{"type", "Fuel"},
          {"fields", {{"fuelingSpeed", 10}, {"PV", ref("tank")}, {"ımage", ref("fuelBar")}}}}}}});
  objects.push_back(
      {{"name", "Bike"},
       {"id", "bike"},
       {"tag", "Interact"},
       {"layer", 8},
       {"position", {9, 0, -2.6}},
       {"components",
        {{{"type", "NetView"}, {"fields", {{"viewId", kBikeView}}}},
         box({0.8, 1.2, 0.8}),
         {{"type", "Animator"}},
         {{"type", "AudioSource"}, {"fields", {{"playOnAwake", false}}}},
         {{"type", "EscapeRide"},
          {"fields", {{"animator", ref("bike")}, {"travel", {0, 0, 10}}, {"duration", 1}}}},
         {{"type", "Bike"},
          {"fields",
           {{"_UseHand", true},
            {"_Classname", "Key"},
            {"_UIevents", ref("canvas")},
            {"GetOutButton", ref("getOff")},
            {"DropButton", ref("dropButton")},
            {"bikeParts", partRefs},
            {"sitPos", ref("seat")},
            {"outPos", ref("out")},
            {"PV", ref("bike")},
            {"errorText", ref("bikeError")},
            {"driveButton", ref("drive")},
            {"gasButton", ref("gas")},
            {"source", ref("bike")},
            {"startEngine", "engine_start"},
            {"engineLoop", "engine_loop"},
            {"animator", ref("bike")},
            {"_fuel", ref("tank")}}}}}},
       {"children", parts}});
  // The Canvas comes from the shared level, so it is found by name and given the ids that the
  // bike's fields already refer to. The new buttons start inactive.
  for (json& o : objects) {
    if (o["name"] != "Canvas") continue;
    o["id"] = "canvas";
    for (json& c : o["children"])
      if (c["name"] == "DropButton") c["id"] = "dropButton";
    auto button = [](const char* name, const char* id, json onClick = json::array()) {
      return json{{"name", name},
                  {"id", id},
                  {"active", false},
                  {"components",
                   {{{"type", "UIRect"}},
                    {{"type", "Image"}},
                    {{"type", "Button"}, {"fields", {{"onClick", onClick}}}}}}};
    };
    // Unlike the drive and gas buttons, this one gets no onClick from the level, so what its click
    // does is attached at run time.
    o["children"].push_back(button("GetOffButton", "getOff"));
    o["children"].push_back(button("DriveButton", "drive", {Call("bike", "Bike", "StartEngine")}));
    o["children"].push_back(button("GasButton", "gas", {Call("bike", "Bike", "StartGas")}));
    o["children"].push_back({{"name", "BikeError"},
                             {"id", "bikeError"},
                             {"active", false},
                             {"components", {{{"type", "UIRect"}}, {{"type", "Text"}}}}});
    o["children"].push_back({{"name", "FuelBar"},
                             {"id", "fuelBar"},
                             {"components", {{{"type", "UIRect"}}, {{"type", "Image"}}}}});
  }
  return scene.dump();
}

class BikeRoom : public InteractRoom {
 public:
  explicit BikeRoom(int clients, int joined = -1) : InteractRoom(clients, joined, BikeLevel()) {}

  Bike* bike(int i) { return Usable<Bike>(i, kBikeView); }
  Interactable* part(int i, int k) { return Usable<Interactable>(i, kPartViews[k]); }
  Fuel* tank(int i) { return Usable<Fuel>(i, kTankView); }
  Object* screen(int i, const char* name) {
    // Goes through the Canvas's direct children, so hidden buttons are found too. The name has to
    // exist, as shown() and error() use the result without a check.
    for (Transform* t : world(i).Find("Canvas")->transform()->children())
      if (t->object()->name() == name) return t->object();
    return nullptr;
  }
  bool shown(int i, const char* name) { return screen(i, name)->activeSelf(); }
  std::string error(int i) {
    Object* o = screen(i, "BikeError");
    // A hidden error reads as an empty string, so comparing with "" means that no error is on
    // screen.
    return o->activeSelf() ? o->GetComponent<Text>()->text : std::string();
  }
  /// Client `i`'s player uses `view` as the driver does (buffered, with its character).
  void Use(int i, int32_t view) {
    World::Scope scope(&world(i));
    // The call goes out directly, without the aim ray or a check of what the player holds. Being
    // buffered, it also reaches clients that join later.
    client(i).GetView(view)->RPC(session::rpc::Interact, net::RpcTarget::AllBuffered,
                                 characterView(i));
  }
  void Hold(int i, const std::string& item) {
    int32_t v = Spawn(item, {3.0f * i, 0.5f, -5});
    // The item is spawned through the network, so it has to turn up in this client's world before
    // the hand can take it. The start position depends on the client, which keeps items 3 apart.
    Until([&] { return this->item(i, v) != nullptr; });
    World::Scope scope(&world(i));
    hand(i)->Take(this->item(i, v)->object(), this->item(i, v));
    Run(0.2f);
  }
  void Fill(int i) {
    World::Scope scope(&world(i));
    // Setting the level alone does not make the tank full: isFull follows on a frame while fueling
    // is on, so callers let the room run afterwards. Just client `i`'s own tank is filled.
    tank(i)->currentFuel = tank(i)->maxFuel;
    tank(i)->SetFueling(true);
  }
  void Click(int i, const char* name) {
    World::Scope scope(&world(i));
    EXPECT_TRUE(screen(i, name)->GetComponent<Button>()->Click()) << name;
  }
};

// What the rider reads decides in a fixed order: key, repairs, fuel.
TEST(BikeTest, TheRiderIsToldTheFirstThingMissingOrOfferedTheDriveButton) {
  struct Case {
    const char* what;
    bool key, parts, full;
    const char* error;
  } cases[] = {
      {"nothing ready", false, false, false, Bike::kNeedKey},
      {"parts and fuel but no key", false, true, true, Bike::kNeedKey},
      {"a wrong item in hand", false, true, true, Bike::kNeedKey},
      {"key, a part unrepaired", true, false, true, Bike::kFixBike},
      {"key and parts, tank not full", true, true, false, Bike::kOutOfGas},
      {"everything", true, true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new room for each case, so no item, mended part or fuel carries over.
    BikeRoom room(1);
    if (c.key) room.Hold(0, "Key");
    // The case's text is also the switch for the Saw, so changing the text in the table means
    // changing it here.
    if (std::string(c.what) == "a wrong item in hand") room.Hold(0, "Saw");
    if (c.parts) {
      room.part(0, 0)->CantInteract();
      room.part(0, 1)->CantInteract();
    }
    if (c.full) room.Fill(0);
    room.Run(0.1f);
    room.Place(0, {9, 0, -4});
    // Aims at height 0.3, well below the parts at 1.2, so that the ray meets the bike and not one
    // of its parts.
    room.AimAt(0, {9, 0.3f, -2.6f});
    PressInteract(room.world(0));  // through the aim ray, as a finger would
    room.Run(0.2f);
    // Mounting works in every case, even with nothing ready. What is missing decides just which
    // message or button the rider gets.
    ASSERT_TRUE(room.bike(0)->driving());
    EXPECT_EQ(room.error(0), c.error);
    EXPECT_EQ(room.shown(0, "DriveButton"), std::string(c.error).empty());
    EXPECT_TRUE(room.shown(0, "GetOffButton"));
    EXPECT_TRUE(room.own(0)->locked);
    EXPECT_LT(math::Distance(room.own(0)->transform()->position(), kSeat), 0.05f);
  }
}

TEST(BikeTest, APartMendedTwiceCountsOnceAndAnEmptyPartListCountsAsMended) {
  BikeRoom room(2);
  room.Hold(1, "Wrench");
  room.Use(1, kPartViews[0]);
  // The second use of the same part must not stand in for the other one: two uses have been made,
  // yet CheckPrepaire stays false because part 1 can still be interacted with.
  room.Use(1, kPartViews[0]);
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(room.part(i, 0)->CanInteract()) << i;
    EXPECT_TRUE(room.part(i, 1)->CanInteract()) << i;
    EXPECT_FALSE(room.bike(i)->CheckPrepaire()) << i;
  }
  room.Use(1, kPartViews[1]);
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(room.bike(i)->CheckPrepaire()) << i;
  room.bike(0)->bikeParts.clear();
  EXPECT_TRUE(room.bike(0)->CheckPrepaire());
}

// Client 1 rides; client 0's use of the taken bike is ignored everywhere; getting
// off frees it everywhere, and a later joiner replays both calls and finds it free.
TEST(BikeTest, OneRiderAtATimeGettingOffFreesTheBikeForEverybodyAndForALateJoiner) {
  BikeRoom room(3, 2);
  room.Use(1, kBikeView);
  room.Run(0.3f);
  // This use is sent buffered like the first, so the late joiner also has a refused use to deal
  // with, sent between the mounting and the getting off.
  room.Use(0, kBikeView);
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(room.bike(i)->driving());
    // A taken bike leaves layer 8, on which the level puts its usable objects, and returns to it
    // once the rider is off.
    EXPECT_EQ(room.bike(i)->object()->layer(), 0);
    Object* rider = room.character(i, 1);
    EXPECT_EQ(rider->transform()->parent(), room.bike(i)->sitPos.get());
    EXPECT_EQ(room.character(i, 0)->transform()->parent(), nullptr) << "the second use is ignored";
  }
  EXPECT_FALSE(room.shown(0, "GetOffButton")) << "only the rider's screen changes";
  EXPECT_TRUE(room.shown(1, "GetOffButton"));

  room.Click(1, "GetOffButton");
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(room.bike(i)->driving()) << i;
    EXPECT_EQ(room.bike(i)->object()->layer(), 8) << i;
  }
  EXPECT_EQ(room.own(1)->transform()->parent(), nullptr);
  EXPECT_LT(math::Distance(room.own(1)->transform()->position(), kExit), 0.3f);
  EXPECT_FALSE(room.own(1)->locked);
  EXPECT_FALSE(room.shown(1, "GetOffButton"));
  EXPECT_FALSE(room.shown(1, "BikeError"));
  EXPECT_FALSE(room.shown(1, "DropButton")) << "an empty hand hides the drop button";

  // Client 2 was not there for any of this, so its bike ends up free only if the buffered calls
  // lead it to the same state as the others.
  room.JoinLate(2);
  room.Run(0.3f);
  EXPECT_FALSE(room.bike(2)->driving());
  EXPECT_EQ(room.bike(2)->object()->layer(), 8);
}

TEST(BikeTest, GettingOffWithAnItemKeepsTheDropButton) {
  BikeRoom room(1);
  room.Hold(0, "Key");
  room.Use(0, kBikeView);
  room.Run(0.2f);
  // The button is turned on by hand, so the check afterwards shows that getting off leaves it
  // alone while the Key is held. With an empty hand, as in the test before, it is hidden.
  room.screen(0, "DropButton")->SetActive(true);
  room.Click(0, "GetOffButton");
  room.Run(0.2f);
  EXPECT_TRUE(room.shown(0, "DropButton"));
}

TEST(BikeTest, DrivingStartsTheEngineEverywhereAndTheGasButtonFollowsTwoSecondsLater) {
  BikeRoom room(2);
  room.Hold(1, "Key");
  room.part(1, 0)->CantInteract();
  room.part(1, 1)->CantInteract();
  // Just the rider's tank is full, and fullness is each client's own. Client 0's engine starts all
  // the same, so the readiness seen by the rider's client is what counts.
  room.Fill(1);
  room.Run(0.1f);
  room.Use(1, kBikeView);
  room.Run(0.3f);
  ASSERT_TRUE(room.shown(1, "DriveButton"));
  room.Click(1, "DriveButton");
  room.Run(0.3f);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(room.bike(i)->animator->GetTrigger("start")) << i;
  EXPECT_FALSE(room.shown(1, "DriveButton"));
  EXPECT_FALSE(room.shown(1, "GetOffButton")) << "no getting off once the engine runs";
  // Brackets the two-second wait: 0.3 + 1.5 = 1.8 s after the click the gas button is still
  // hidden, and 0.4 s later, at 2.2 s, it shows.
  room.Run(1.5f);
  EXPECT_FALSE(room.shown(1, "GasButton"));
  room.Run(0.4f);
  ASSERT_TRUE(room.shown(1, "GasButton"));
  // The listeners are added before the gas is pressed, so a ride that ended too early or more than
  // once would show in the counts.
  int ended[2] = {0, 0};
  for (int i = 0; i < 2; ++i)
    room.bike(i)->GetComponent<EscapeRide>()->onRideEnd.AddListener([&ended, i] { ++ended[i]; });
  room.Click(1, "GasButton");
  room.Run(0.3f);
  EXPECT_FALSE(room.shown(1, "GasButton"));
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(room.bike(i)->GetComponent<EscapeRide>()->riding()) << "the escape plays on " << i;
    EXPECT_EQ(ended[i], 0);
  }
  // The ride lasts 1 s. At 0.3 s it is still going; at 1.3 s it has ended once, and the bike has
  // moved the whole 10 along z, from -2.6 to 7.4. The rider, seated at z -2, ends at 8.
  room.Run(1.0f);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ended[i], 1);
    EXPECT_NEAR(room.bike(i)->transform()->position().z, -2.6f + 10, 1e-3f);
    EXPECT_LT(math::Distance(room.character(i, 1)->transform()->position(), kSeat + Vec3(0, 0, 10)),
              0.05f)
        << "the rider rides along";
  }
}

// On a keyboard: Space drives and Shift gives gas, each only while its button shows.
TEST(BikeTest, TheDriveAndGasKeysPressTheBikesButtonsWhileTheyShow) {
  BikeRoom room(1);
  auto key = [&room](KeyCode k) {
    // Holds the key for 0.1 s and then releases it for as long, so each call is a separate press.
    room.world(0).input().PushKey(k, true);
    room.Run(0.1f);
    room.world(0).input().PushKey(k, false);
    room.Run(0.1f);
  };
  key(KeyCode::Space);  // not riding: no button, nothing starts
  EXPECT_FALSE(room.bike(0)->animator->GetTrigger("start"));
  room.Hold(0, "Key");
  room.part(0, 0)->CantInteract();
  room.part(0, 1)->CantInteract();
  room.Fill(0);
  room.Run(0.1f);
  room.Use(0, kBikeView);
  room.Run(0.3f);
  ASSERT_TRUE(room.shown(0, "DriveButton"));
  key(KeyCode::LeftShift);  // gas before the engine runs: nothing
  EXPECT_FALSE(room.bike(0)->animator->GetTrigger("escape"));
  key(KeyCode::Space);
  EXPECT_TRUE(room.bike(0)->animator->GetTrigger("start"));
  EXPECT_FALSE(room.shown(0, "DriveButton"));
  // The key helper has already run on after the press, so these 2 s take the wait for the gas
  // button past its end.
  room.Run(2.0f);
  ASSERT_TRUE(room.shown(0, "GasButton"));
  key(KeyCode::LeftShift);
  EXPECT_FALSE(room.shown(0, "GasButton"));
  EXPECT_TRUE(room.bike(0)->GetComponent<EscapeRide>()->riding());
}

// Client 0 pours up to 29.5 and stops: everybody, a later joiner too, reads 29.5; only
// the pourer's tank fills, and another client's tank becomes full once it pours.
TEST(BikeTest, TheLevelIsSentWhenFuelingStopsAndFullIsEachClientsOwn) {
  BikeRoom room(3, 2);
  int full[3] = {0, 0, 0};
  // Client 2 has not joined yet, so listeners go on the first two tanks only.
  for (int i = 0; i < 2; ++i) room.tank(i)->onFuelMax.AddListener([&full, i] { ++full[i]; });
  FuelTank* can = nullptr;
  {
    // The can exists in client 0's world alone, so whatever client 1 learns about the level comes
    // through the tank. The block closes the scope before the room runs on.
    World::Scope scope(&room.world(0));
    can = room.world(0).CreateObject("Can")->AddComponent<FuelTank>();
    can->SetFuel(room.tank(0));
    can->SetCurrentFuel(true);
  }
  room.Run(1.0f);
  // The level sets a fueling speed of 10; the bound of 5 leaves room for frame timing.
  EXPECT_GT(room.tank(0)->currentFuel, 5);
  EXPECT_EQ(room.tank(1)->currentFuel, 0) << "the level rises on the pourer's client only";
  {
    World::Scope scope(&room.world(0));
    // Puts an exact number in place of the poured amount just before stopping, so the value sent
    // can be compared without a tolerance. It lies below the maximum, so no tank is full yet, but
    // near enough that the next half second of pouring fills it.
    room.tank(0)->currentFuel = 29.5f;
    can->SetCurrentFuel(false);
  }
  room.Run(0.5f);
  EXPECT_EQ(room.tank(0)->currentFuel, 29.5f);
  EXPECT_EQ(room.tank(1)->currentFuel, 29.5f);
  EXPECT_FALSE(room.tank(1)->isFull);
  room.JoinLate(2);
  room.Run(0.3f);
  EXPECT_EQ(room.tank(2)->currentFuel, 29.5f) << "the level is buffered";

  {
    World::Scope scope(&room.world(0));
    can->SetCurrentFuel(true);
  }
  room.Run(0.5f);
  EXPECT_TRUE(room.tank(0)->isFull);
  EXPECT_EQ(full[0], 1);
  EXPECT_FLOAT_EQ(room.tank(0)->ımage->fillAmount, 1);
  // The can is still pouring here, so an unchanged level shows that the full tank itself stops the
  // filling.
  float at = room.tank(0)->currentFuel;
  room.Run(0.5f);
  EXPECT_EQ(room.tank(0)->currentFuel, at) << "a full tank fills no further";

  {
    World::Scope scope(&room.world(1));
    // Client 1 has the level but not the full state, which its tank reaches by fueling itself. The
    // count of 1 after 0.1 s shows that the event fires once and not on each frame.
    room.tank(1)->SetFueling(true);  // already at the top: full on the next frame
  }
  room.Run(0.1f);
  EXPECT_TRUE(room.tank(1)->isFull);
  EXPECT_EQ(full[1], 1);
}

}  // namespace
}  // namespace hollow::test
