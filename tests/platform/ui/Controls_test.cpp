/*
 * Checks controls without a window or a renderer: a button clicked directly from code, and
 * controls whose fields and click actions come from scene text. In the second case
 * SceneParser::Parse reads the text and World::Build makes the objects from it.
 */
#include <gtest/gtest.h>

#include "platform/engine/SceneParser.h"
#include "platform/engine/World.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace hollow {
namespace {

// Click reports whether it raised onClick. Of the three calls the first gets through, so the
// listener has counted one at the end.
TEST(ButtonTest, ClickRaisesOnlyWhenInteractableAndActive) {
  World world;
  Object* o = world.CreateObject("RunButton");
  auto* b = o->AddComponent<Button>();
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  EXPECT_TRUE(b->Click());
  b->interactable = false;
  EXPECT_FALSE(b->Click());
  b->interactable = true;
  o->SetActive(false);
  EXPECT_FALSE(b->Click());
  EXPECT_EQ(clicks, 1);
}

TEST(ControlsTest, SceneFilesSetColoursTextsAndWireClicks) {
  std::string error;
  auto data = SceneParser::Parse(R"({"objects": [
    {"name": "Label", "id": "label", "components": [{"type": "Text", "fields": {"text": "0", "color": [1, 0, 0]}}]},
    {"name": "Bar", "components": [{"type": "Image", "fields": {"color": [0, 1, 0, 0.5], "fillAmount": 0.25}}]},
    {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": [
      {"target": "label", "component": "Text", "operation": "SetText", "argument": "pressed"}]}}]}]})",
                                 "ui.json", error);
  ASSERT_TRUE(data) << error;
  World world;
  world.Build(*data);
  auto* label = world.Find("Label")->GetComponent<Text>();
  // Three numbers are enough for a colour; the bar below gives a fourth for alpha.
  EXPECT_EQ(label->color, Color::Red());
  auto* bar = world.Find("Bar")->GetComponent<Image>();
  EXPECT_EQ(bar->color, (Color{0, 1, 0, 0.5f}));
  EXPECT_FLOAT_EQ(bar->fillAmount, 0.25f);
  // The action finds its target by the id "label", not by the object's name "Label".
  world.Find("Go")->GetComponent<Button>()->Click();
  EXPECT_EQ(label->text, "pressed");

  // A colour of two numbers is refused while parsing, before there is anything to build.
  auto bad = SceneParser::Parse(
      R"({"objects": [{"name": "L", "components": [{"type": "Text", "fields": {"color": [1, 0]}}]}]})",
      "ui.json", error);
  EXPECT_FALSE(bad);
}

}  // namespace
}  // namespace hollow
