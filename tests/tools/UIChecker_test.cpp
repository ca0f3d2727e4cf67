/*
 * Runs UIChecker over scene files and compares the problems it finds, as printed lines, with exact
 * lists. The faulty fixture is checked where it lies; the clean one is read as JSON, changed by
 * one case at a time through Fields, written out by CheckScene and checked from there. Whole
 * vectors are compared, so the order and wording of the lines count as much as their number.
 */
#include "tools/UIChecker.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace hollow {
namespace {

using nlohmann::json;

const std::string kFixtures = std::string(HOLLOW_CONTENT_DIR) + "/../tests/tools/fixtures/";

json ReadFixture(const std::string& name) {
  std::ifstream in(kFixtures + name);
  return json::parse(in);
}

// A refused scene gives an empty list, just as a scene with no problems does, so a caller that
// expects none must test the optional itself, as CheckScene does.
std::vector<std::string> Lines(const std::optional<std::vector<UIChecker::Problem>>& problems) {
  std::vector<std::string> lines;
  if (problems)
    for (const auto& p : *problems) lines.push_back(UIChecker::Line(p));
  return lines;
}

// Writes `scene` beside the test and checks it.
std::vector<std::string> CheckScene(const json& scene) {
  // The process id keeps test processes running side by side off each other's file. Within one
  // process the name is reused, which works because each call removes the file again.
  std::string path =
      std::filesystem::temp_directory_path() / ("uicheck-" + std::to_string(getpid()) + ".json");
  // The unnamed stream closes at the end of this statement, so the whole text is in the file
  // before Check opens it.
  std::ofstream(path) << scene.dump();
  std::string error;
  auto problems = UIChecker::Check(path, error);
  std::filesystem::remove(path);
  EXPECT_TRUE(problems) << error;
  return Lines(problems);
}

// The fields of the first component of `type` on the canvas child `name`.
json& Fields(json& scene, const std::string& name, const std::string& type) {
  // Looks only at direct children of the first object. The result refers into `scene`, so writing
  // through it changes the caller's scene.
  for (json& o : scene["objects"][0]["children"])
    if (o["name"] == name)
      for (json& c : o["components"])
        if (c["type"] == type) return c["fields"];
  throw std::runtime_error("no " + type + " on " + name);
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += "  " + l + "\n";
  return out;
}

TEST(UICheckerTest, EachFaultOfTheFixtureHasItsLine) {
  std::string error;
  auto lines = Lines(UIChecker::Check(kFixtures + "UiFaults.json", error));
  // The sizes show which side fails: LongLabel's two lines at size 30 need a height of 60 in a
  // rect of 40, while its width of 155 fits in 200.
  const std::vector<std::string> expected = {
      "Canvas/Missing: its picture \"no-such-picture.png\" is not a file under content/textures",
      "Canvas/Unpainted: an image with no picture that is not marked flat",
      "NameTag: a text in the world that is never drawn: the screen's drawing list leaves it out",
      "Canvas/LongLabel: text \"Far too long for this rect\" does not fit its rect: 155x60 at "
      "font size 30 (2 lines) in 200x40 (at 16:9, 4:3, 19.5:9; as loaded)",
      "Canvas/Left: overlaps Canvas/Right, drawn over it, on 100x80 (at 16:9, 4:3, 19.5:9; as "
      "loaded)",
      "Canvas/Hidden: is hidden under Canvas/Sticker, drawn over it, yet takes its clicks (at "
      "16:9, 4:3, 19.5:9; as loaded)",
      "Canvas/Under: lies under Canvas/Sheet, which takes its clicks (at 16:9, 4:3, 19.5:9; as "
      "loaded)",
      // Hidden at load: found in the screen its button opens.
      "Canvas/Popup/Heading: text \"A heading that runs over\" does not fit its rect: 254x80 at "
      "font size 40 (2 lines) in 300x60 (at 16:9, 4:3, 19.5:9; Canvas/Popup shown)",
      // Drawn after the modal popup, from outside it: it shows through.
      "Canvas/Badge: is drawn over Canvas/Popup, a panel meant to lie over it (at 16:9, 4:3, "
      "19.5:9; Canvas/Popup shown)",
  };
  EXPECT_EQ(lines, expected) << Joined(lines);
}

TEST(UICheckerTest, ACleanSceneHasNoProblemsAndEachMarkCounts) {
  const json clean = ReadFixture("UiClean.json");
  EXPECT_EQ(CheckScene(clean), std::vector<std::string>{}) << Joined(CheckScene(clean));

  struct Case {
    const char* name;
    std::function<void(json&)> change;
    std::vector<std::string> lines;
  } cases[] = {
      {"a backdrop not marked flat",
       [](json& s) { Fields(s, "Backdrop", "Image").erase("flat"); },
       {"Canvas/Backdrop: an image with no picture that is not marked flat"}},
      {"a see-through backdrop needs no mark",
       [](json& s) {
         Fields(s, "Backdrop", "Image").erase("flat");
         Fields(s, "Backdrop", "Image")["color"] = {0, 0, 0, 0};
       },
       {}},
      // Without its mark the prompt lies over the buttons by mistake.
      {"a prompt not marked modal",
       [](json& s) { Fields(s, "Prompt", "Image").erase("modal"); },
       {"Canvas/OpenButton: overlaps Canvas/Prompt/CloseButton, drawn over it, on 300x40 (at "
        "16:9, 4:3, 19.5:9; Canvas/Prompt shown)",
        "Canvas/OpenButton: lies under Canvas/Prompt, which takes its clicks (at 16:9, 4:3, "
        "19.5:9; Canvas/Prompt shown)",
        "Canvas/QuitButton: lies under Canvas/Prompt, which takes its clicks (at 16:9, 4:3, "
        "19.5:9; Canvas/Prompt shown)"}},
      // A rect that shrinks with a narrow screen faster than its text does.
      {"a title too wide at 4:3 only",
       [](json& s) {
         Fields(s, "Title", "UIRect")["anchorMin"] = {0, 0.5};
         Fields(s, "Title", "UIRect")["anchorMax"] = {1, 0.5};
         // Stretched between its side anchors, the rect is 1500 narrower than its parent. At 4:3 a
         // height of 200 shows as 173, a scale of about 0.866, so the reported width of 141 is
         // some 163 units. The text only shrinks by the scale, to 247, and no longer fits.
         Fields(s, "Title", "UIRect")["sizeDelta"] = {-1500, 200};
       },
       {"Canvas/Title: text \"CLEAN\" does not fit its rect: 247x87 at font size 100 (1 line) "
        "in 141x173 (at 4:3; as loaded)"}},
  };
  for (const Case& c : cases) {
    // Each case starts from a fresh copy, so no change carries over into the next.
    json scene = clean;
    c.change(scene);
    auto lines = CheckScene(scene);
    EXPECT_EQ(lines, c.lines) << c.name << "\n" << Joined(lines);
  }
}

TEST(UICheckerTest, UnknownScenesAreRefused) {
  std::string error;
  // A refusal is an empty optional with the reason in `error`; the second call must replace the
  // first reason.
  EXPECT_FALSE(UIChecker::Check("Nowhere", error));
  EXPECT_EQ(error, "no scene named \"Nowhere\" in content/scenes.json");
  EXPECT_FALSE(UIChecker::Check("/no/such/scene.json", error));
  EXPECT_EQ(error, "no scene file /no/such/scene.json");
}

}  // namespace
}  // namespace hollow
