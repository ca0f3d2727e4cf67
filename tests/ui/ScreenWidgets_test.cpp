// The small widgets of the menus and the screen hub's own operations.

#include <gtest/gtest.h>

#include "platform/engine/World.h"
#include "ui/CustomButton.h"
#include "ui/CustomToggle.h"
#include "ui/TopButtons.h"
#include "ui/UIevent.h"

namespace hollow {
namespace {

// Builds small scenes in a fresh world and drives the menu widgets by direct calls, without input
// events. Each test makes its objects, calls the widget's methods and reads the outcome from
// animator flags and triggers, active states, listener counters or the world's log. Most effects
// are checked right after the call; the hub's delayed step needs the world to be stepped.
class ScreenWidgetsTest : public ::testing::Test {
 protected:
  // The listeners keep the two pointers, so the counters must outlive every press of the button.
  // The animator and group are set by hand here.
  CustomButton* NewButton(ButtonSystem* group, int* hovers, int* clicks) {
    Object* o = world.CreateObject("Button");
    auto* b = o->AddComponent<CustomButton>();
    b->animator = o->AddComponent<Animator>();
    b->system = group;
    b->OnHover.AddListener([hovers] { ++*hovers; });
    b->OnClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  World world;
  // Declared after the world, so it is constructed after it and destroyed before it.
  World::Scope scope{&world};
};

TEST_F(ScreenWidgetsTest, ACustomButtonSelectsOnTheFirstPressAndActsOnTheSecond) {
  auto* group = world.CreateObject("Group")->AddComponent<ButtonSystem>();
  int hoversA = 0, clicksA = 0, hoversB = 0, clicksB = 0;
  CustomButton* a = NewButton(group, &hoversA, &clicksA);
  CustomButton* b = NewButton(group, &hoversB, &clicksB);

  // The first press selects and raises OnHover; the second finds the button already current and
  // raises OnClick. Both are logged.
  a->Press();
  a->Press();
  EXPECT_EQ(hoversA, 1);
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(group->current.get(), a);
  EXPECT_TRUE(a->animator->GetBool("Normal"));
  EXPECT_EQ(world.log().Count("Mouse down!"), 2u);

  b->Press();
  EXPECT_EQ(group->current.get(), b);
  EXPECT_FALSE(a->animator->GetBool("Normal"));
  EXPECT_TRUE(b->animator->GetBool("Normal"));
  // The clicks on the first button do not carry over: a newly selected button needs its own second
  // press.
  EXPECT_EQ(clicksB, 0);

  // A button that does not react changes nothing, not even the selection.
  a->Interact = false;
  a->Press();
  EXPECT_EQ(group->current.get(), b);
  EXPECT_EQ(hoversA, 1);
  // Two presses of the first button and one of the second make 3; the refused press is not logged.
  EXPECT_EQ(world.log().Count("Mouse down!"), 3u);

  // The selected button shows as selected again when it comes back.
  b->animator->SetBool("Normal", false);
  b->object()->SetActive(false);
  b->object()->SetActive(true);
  EXPECT_TRUE(b->animator->GetBool("Normal"));
}

TEST_F(ScreenWidgetsTest, TheTabBarAndTheShowHideToggle) {
  auto* bar = world.CreateObject("Bar")->AddComponent<TopButtons>();
  bar->animator = bar->object()->AddComponent<Animator>();
  for (int i = 0; i < 3; ++i) {
    auto* tab = world.CreateObject("Tab")->AddComponent<Animator>();
    tab->SetBool("open", true);
    bar->topButtons.emplace_back(tab);
  }
  // Left pending to show that OpenButton drops an earlier trigger before it sets its own.
  bar->animator->SetTrigger("a1");
  bar->OpenButton("a3");
  EXPECT_FALSE(bar->animator->GetTrigger("a1"));
  EXPECT_TRUE(bar->animator->GetTrigger("a3"));
  bar->ClearAllButtons();
  for (const Ref<Animator>& tab : bar->topButtons) EXPECT_FALSE(tab->GetBool("open"));
  bar->ClearAllStrings();
  EXPECT_FALSE(bar->animator->GetTrigger("a3"));

  auto* toggle = world.CreateObject("Toggle")->AddComponent<CustomToggle>();
  Object* panel = world.CreateObject("Panel");
  // Setactive flips the current state: the active panel is hidden first, then shown again.
  toggle->Setactive(ObjectRef(panel));
  EXPECT_FALSE(panel->activeSelf());
  toggle->Setactive(ObjectRef(panel));
  EXPECT_TRUE(panel->activeSelf());
}

TEST_F(ScreenWidgetsTest, TheHubTogglesItsPanelsAndShowsAndHidesTheJumpscares) {
  auto* hub = world.CreateObject("Canvas")->AddComponent<UIevent>();
  Object* chat = world.CreateObject("Chat");
  Object* tab = world.CreateObject("Tab");
  Object* scare = world.CreateObject("Scare");
  Object* other = world.CreateObject("Other");
  Object* play = world.CreateObject("Play");
  for (Object* o : {chat, tab, scare, other}) o->SetActive(false);
  hub->chatMenu = chat;
  hub->tabMenu = tab;
  hub->jumpscares = {ObjectRef(scare), ObjectRef(other)};
  hub->PlayableMod = {ObjectRef(play)};
  hub->FadeScreen = world.CreateObject("Fade")->AddComponent<Animator>();
  EXPECT_EQ(UIevent::instance.get(), hub);

  hub->Active();
  EXPECT_TRUE(tab->activeSelf());
  hub->Active();
  EXPECT_FALSE(tab->activeSelf());
  hub->ChatActive();
  EXPECT_TRUE(chat->activeSelf());

  hub->OpenJumpscare(1);
  EXPECT_FALSE(scare->activeSelf());
  hub->OpenJumpscare(0);
  EXPECT_TRUE(scare->activeSelf());

  // The death sequence: the playable group goes at once, the picture after 4 seconds;
  // with no judge in the scene nobody is watched.
  hub->ChangeSpectatorMod();
  EXPECT_FALSE(play->activeSelf());
  EXPECT_TRUE(hub->FadeScreen->GetTrigger("close"));
  // 190 steps of 0.02 s reach 3.8 s, just short of the 4 second delay; 20 more reach 4.2 s, just
  // past it.
  for (int i = 0; i < 190; ++i) world.Step(0.02f);
  EXPECT_TRUE(scare->activeSelf());
  for (int i = 0; i < 20; ++i) world.Step(0.02f);
  EXPECT_FALSE(scare->activeSelf());
  EXPECT_FALSE(hub->FadeScreen->GetTrigger("flash"));
}

}  // namespace
}  // namespace hollow
