// The skin catalogue: the game's own (six skins, each with a body template that
// holds its ragdoll and a portrait the screen can draw) and what a broken catalogue
// file says.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/engine/World.h"
#include "platform/render/MeshRenderer.h"
#include "player/PlayerSkinData.h"
#include "player/SkinObject.h"
#include "sim/SimNetwork.h"

namespace hollow::test {
namespace {

// Binary mode keeps the PNG bytes unchanged. A file that cannot be opened gives an empty string,
// which the callers' own checks then have to catch.
std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Puts the byte at `at` highest: 00 00 00 80 gives 128. The cast to uint8_t matters where char is
// signed, since 0x80 would otherwise extend its sign over the upper bits. Reading past the end
// throws, because at() checks the index.
uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<uint8_t>(bytes.at(at + i));
  return v;
}

TEST(PlayerSkinDataTest, TheGamesSkinsEachHaveABodyWithItsRagdollAndAPortrait) {
  World world;
  World::Scope scope(&world);
  const PlayerSkinData& data = PlayerSkinData::Of(world);
  ASSERT_GE(data.allSkins.size(), 6u);
  std::set<int32_t> ids;
  std::set<std::string> looks;
  for (const PlayerSkin& skin : data.allSkins) {
    SCOPED_TRACE(skin.characterName);
    EXPECT_TRUE(ids.insert(skin.ID).second) << "duplicate ID";
    // Find must return the address of the catalogue's own entry; an equal copy would fail here.
    EXPECT_EQ(data.Find(skin.ID), &skin);
    Object* body = world.Instantiate("Skins/" + skin.characterName, Vec3(0), math::Identity());
    ASSERT_NE(body, nullptr);
    auto* s = body->GetComponent<SkinObject>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->_skin, skin.ID);
    EXPECT_TRUE(s->PV && s->Holder && s->Holder->GetComponent<net::NetView>());
    EXPECT_FALSE(s->cameraExaption.empty());
    // Eleven parts need ten joints to hang together as one tree, so these three counts belong
    // together.
    EXPECT_EQ(s->allRigidbodyParts.size(), 11u);
    EXPECT_EQ(s->allColliders.size(), 11u);
    EXPECT_EQ(s->allJoints.size(), 10u);
    // What it looks like: the colours and shapes of its pieces, as one signature.
    std::string look;
    for (MeshRenderer* r : body->GetComponentsInChildren<MeshRenderer>(true))
      look += r->mesh + std::to_string(r->color.r) + std::to_string(r->color.g) + ";";
    // The signature joins the pieces in the order they are returned; insert fails when an earlier
    // skin gave the same string.
    EXPECT_TRUE(looks.insert(look).second) << "looks like another skin";
    // The portrait is a PNG of 128 x 128 under content/textures.
    std::string png = Read(std::string(HOLLOW_CONTENT_DIR) + "/textures/" + skin.portrait);
    // The last read below takes bytes 20 to 23, so the size is checked first. In a PNG the width
    // stands at byte 16 and the height at byte 20, after the signature and the header chunk's
    // length and type.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(1, 3), "PNG");
    EXPECT_EQ(BigEndian(png, 16), 128u);
    EXPECT_EQ(BigEndian(png, 20), 128u);
    world.Destroy(body);
  }
}

TEST(PlayerSkinDataTest, NoPieceOfAnyHeadIsInFrontOfTheCharactersCamera) {
  // The hand camera draws the camera layer, where the own head parts are: whatever
  // of the head lies before the lens at its height would cover the view.
  auto player =
      nlohmann::json::parse(Read(std::string(HOLLOW_CONTENT_DIR) + "/templates/Player.json"));
  // Stays zero if the template has no child called "Camera", and the assertion after the loop then
  // stops the test.
  Vec3 lens{0};
  for (const auto& child : player["objects"][0]["children"])
    if (child["name"] == "Camera")
      lens = {child["position"][0].get<float>(), child["position"][1].get<float>(),
              child["position"][2].get<float>()};
  ASSERT_GT(lens.z, 0);
  World world;
  World::Scope scope(&world);
  for (const PlayerSkin& skin : PlayerSkinData::Of(world).allSkins) {
    SCOPED_TRACE(skin.characterName);
    // At the origin and unrotated, the body's world positions can be compared directly with the
    // lens offset read from the template.
    Object* body = world.Instantiate("Skins/" + skin.characterName, Vec3(0), math::Identity());
    ASSERT_NE(body, nullptr);
    for (MeshRenderer* r : body->GetComponentsInChildren<MeshRenderer>(true)) {
      Transform* t = r->transform();
      // Each piece is taken as a box one unit wide before scaling: a scale of 0.2 gives a half
      // extent of 0.1. Rotation does not enter.
      Vec3 half = glm::abs(t->lossyScale()) * 0.5f;
      Vec3 c = t->position();
      // Pieces wholly outside a band of 0.1 above and below the lens are passed over: with a lens
      // at 1.6, one that ends at 1.45 is skipped.
      if (c.y + half.y < lens.y - 0.1f || c.y - half.y > lens.y + 0.1f) continue;
      EXPECT_LT(c.z + half.z, lens.z - 0.01f) << r->object()->name();
    }
    world.Destroy(body);
  }
}

TEST(PlayerSkinDataTest, ABrokenCatalogueIsReportedInOneLineNamingTheEntry) {
  sim::TempContent dir;
  struct Case {
    const char* text;
    const char* error;  // empty: it loads
  };
  const Case cases[] = {
      {R"({"allSkins": [{"ID": 3, "characterName": "Nurse"}]})", ""},
      {"", "skins.json: expected {\"allSkins\""},
      {R"({"skins": []})", "skins.json: expected {\"allSkins\""},
      {R"({"allSkins": [{"characterName": "Nurse"}]})",
       "skins.json: /allSkins/0: each skin needs an int \"ID\""},
      {R"({"allSkins": [{"ID": 1, "characterName": "A"}, {"ID": 2, "coinPrice": "9"}]})",
       "skins.json: /allSkins/1: \"coinPrice\" has the wrong type"},
      {R"({"allSkins": [{"ID": 1, "characterName": "../Player"}]})",
       "skins.json: /allSkins/0: \"characterName\" must be a plain, non-empty name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dir.Write("skins.json", c.text);
    std::string error;
    // The second argument is the name that error messages begin with, so they do not depend on the
    // temporary directory.
    auto data = PlayerSkinData::Load(dir.path() + "/skins.json", "skins.json", error);
    if (std::string(c.error).empty()) {
      ASSERT_TRUE(data) << error;
      ASSERT_EQ(data->allSkins.size(), 1u);
      EXPECT_EQ(data->Find(3)->characterName, "Nurse");
      EXPECT_EQ(data->Find(4), nullptr);
    } else {
      EXPECT_FALSE(data);
      // Searching backwards from position 0 can match only at the start, so this tests for a
      // prefix and leaves the rest of the message free.
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
  }
  std::string error;
  EXPECT_FALSE(PlayerSkinData::Load(dir.path() + "/none.json", "none.json", error));
  EXPECT_EQ(error, "none.json: cannot be read");
}

}  // namespace
}  // namespace hollow::test
