// The menu's player-name label: the saved name, and the name saved again.

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "platform/ui/Text.h"
#include "player/NameDisplay.h"
#include "session/Actions.h"

namespace hollow::test {
namespace {

// The scope is declared after the World, so it is set up later and ends before the World is
// destroyed.
class NameDisplayTest : public ::testing::Test {
 protected:
  World world;
  World::Scope scope{&world};

  Text* Label() {
    Object* o = world.CreateObject("PlayerName");
    Text* text = o->AddComponent<Text>();
    // The text is assigned before the World steps, so it is in place when the name is first shown.
    o->AddComponent<NameDisplay>()->nameText = text;
    world.Step(0.02f);
    return text;
  }
  void SaveName(const std::string& name) {
    // The preference is written first because the action carries no name: a listener has to read
    // the saved one.
    world.prefs().SetString("PlayerName", name);
    Actions::onNameChange.Invoke();
  }
};

TEST_F(NameDisplayTest, WithoutASavedNameTheLabelReadsNewPlayerThenFollowsTheSavedName) {
  Text* text = Label();
  EXPECT_EQ(text->text, "New Player");
  SaveName("Ayla");
  EXPECT_EQ(text->text, "Ayla");
}

TEST_F(NameDisplayTest, ASavedNameShowsAtStart) {
  world.prefs().SetString("PlayerName", "Deniz");
  EXPECT_EQ(Label()->text, "Deniz");
}

// Hiding ends the subscription and showing does not renew it, so the old text stays although the
// saved name has changed.
TEST_F(NameDisplayTest, AHiddenLabelNoLongerFollowsEvenWhenShownAgain) {
  Text* text = Label();
  text->object()->SetActive(false);
  text->object()->SetActive(true);
  SaveName("Ayla");
  EXPECT_EQ(text->text, "New Player");
}

}  // namespace
}  // namespace hollow::test
