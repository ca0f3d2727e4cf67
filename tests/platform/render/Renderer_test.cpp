/*
 * Draws small scenes into a hidden window and judges the picture read back, mostly by the mean
 * colour of chosen areas, so a test survives small differences in shading. A test builds its own
 * World and scene, then calls Frame(), which adds a Renderer if the World has none, steps the
 * World once and captures what was drawn. Changes to components, settings or lightmap sets between
 * two such calls are expected to show in the next picture. The window outlives a single test and
 * is shared by them, so a test that alters it has to put it back.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <imgui.h>
#include <stb_image.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "platform/render/Lightmaps.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

namespace hollow {
namespace {

using test::BoxScene;
using test::LooksBlue;
using test::LooksRed;

constexpr float kFrame = 1.0f / 60;

// Where the boxes of BoxScene stand on the picture (fractions, y from the top).
Color RedBoxArea(const FrameImage& f) {
  // Given as fractions so the area holds at another window size of the same shape: at 320 x 240 it
  // spans about x 93 to 115 and y 120 to 144.
  return f.Mean(0.29f, 0.5f, 0.36f, 0.6f);
}
Color BlueBoxArea(const FrameImage& f) {
  // The mirror image of the red area about the picture's middle: 0.64 is 1 - 0.36 and 0.71 is 1 -
  // 0.29.
  return f.Mean(0.64f, 0.5f, 0.71f, 0.6f);
}

// Standard deviation of pixel brightness on the 0..255 scale, taken as the root of the mean square
// minus the squared mean; alpha is left out. Half the pixels at 0 and half at 20 give a mean of
// 10, a mean square of 200 and a spread of sqrt(200 - 100) = 10. An empty picture divides by zero
// and gives NaN, which fails a greater-than check.
float Spread(const FrameImage& f) {
  double sum = 0, sq = 0;
  size_t n = 0;
  for (size_t i = 0; i < f.rgba.size(); i += 4) {
    double v = (f.rgba[i] + f.rgba[i + 1] + f.rgba[i + 2]) / 3.0;
    sum += v;
    sq += v * v;
    ++n;
  }
  double mean = sum / static_cast<double>(n);
  return static_cast<float>(std::sqrt(sq / static_cast<double>(n) - mean * mean));
}

// Holds the shared window and the two helpers the tests draw with. The window is borrowed, not
// owned.
class RendererTest : public ::testing::Test {
 protected:
  // A skip raised in SetUp keeps the test body from running, so the bodies may use window_ without
  // checking it.
  void SetUp() override {
    window_ = test::SharedWindow(&why_);
    if (!window_) GTEST_SKIP() << why_;
  }
  // Adds the Renderer on the first call and finds the same one afterwards, so a reference taken
  // from it stays good over later frames of that World.
  Renderer& Draw(World& world) {
    Renderer* r = world.system<Renderer>();
    if (!r) r = &world.AddSystem<Renderer>(world, *window_);
    return *r;
  }
  // The Renderer has to be in the World before Step, because the step is what draws; the capture
  // then reads that finished frame.
  FrameImage Frame(World& world) {
    Renderer& r = Draw(world);
    world.Step(kFrame);
    return r.CaptureFrame();
  }

  std::string why_;
  Window* window_ = nullptr;
};

TEST_F(RendererTest, ScreenshotShowsTheBoxesWhereTheyStand) {
  World world;
  BoxScene scene(world);
  Renderer& renderer = Draw(world);
  // Adding the system draws nothing by itself. Until the first Step, a capture is empty and a
  // screenshot fails with a message.
  EXPECT_TRUE(renderer.CaptureFrame().empty());  // nothing drawn yet
  std::string error;
  EXPECT_FALSE(renderer.Screenshot("/tmp/never.png", &error));
  EXPECT_NE(error.find("no frame"), std::string::npos);

  world.Step(kFrame);
  ASSERT_TRUE(renderer.ready());
  FrameImage frame = renderer.CaptureFrame();
  ASSERT_EQ(frame.width, window_->width());
  ASSERT_EQ(frame.height, window_->height());
  EXPECT_GT(Spread(frame), 10) << "the picture is flat";
  EXPECT_TRUE(LooksRed(RedBoxArea(frame)));
  // Each area is also tested for the other box's colour, so swapped boxes or a tint over the whole
  // picture cannot pass.
  EXPECT_FALSE(LooksRed(BlueBoxArea(frame)));
  EXPECT_TRUE(LooksBlue(BlueBoxArea(frame)));
  EXPECT_FALSE(LooksBlue(RedBoxArea(frame)));
  // The floor below the boxes is lit grey, the sky above is the dark background.
  Color floor = frame.Mean(0.45f, 0.9f, 0.55f, 0.97f);
  Color sky = frame.Mean(0.4f, 0.02f, 0.6f, 0.1f);
  EXPECT_GT(floor.r, sky.r + 0.05f);
  // Grey means equal channels; a colour cast on the floor would part red from green.
  EXPECT_NEAR(floor.r, floor.g, 0.02f);

  const std::string path = testing::TempDir() + "/render-shot.png";
  ASSERT_TRUE(renderer.Screenshot(path, &error)) << error;
  int w = 0, h = 0, n = 0;
  // Asking for 4 channels makes stb return RGBA whatever the file holds, so the bytes line up with
  // the captured frame.
  stbi_uc* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_TRUE(png);
  // The pixels are copied, w * h * 4 bytes of them, because the next line frees stb's buffer.
  FrameImage reread{w, h, std::vector<uint8_t>(png, png + w * h * 4)};
  stbi_image_free(png);
  // PNG loses nothing, so the bytes must match exactly; a flipped row order or swapped channels
  // would show here.
  EXPECT_EQ(reread.rgba, frame.rgba);
  std::filesystem::remove(path);

  EXPECT_FALSE(renderer.Screenshot("/nonexistent-folder/shot.png", &error));
  EXPECT_NE(error.find("/nonexistent-folder/shot.png: cannot be written"), std::string::npos);
}

TEST_F(RendererTest, CullingMaskHidesLayersFromACamera) {
  // A layer is drawn when the camera's mask has bit `1 << layer` set. -1 has every bit set, `~(1
  // << CAMERA_LAYER)` drops just that one, and `1 << DEFAULT_LAYER` keeps a single layer, which
  // hides a box on INTERACT_LAYER.
  struct Case {
    int layer;
    int32_t mask;
    bool seen;
  } cases[] = {
      {DEFAULT_LAYER, -1, true},
      {CAMERA_LAYER, -1, true},
      {CAMERA_LAYER, ~(1 << CAMERA_LAYER), false},
      {DEFAULT_LAYER, ~(1 << CAMERA_LAYER), true},
      {INTERACT_LAYER, 1 << DEFAULT_LAYER, false},
  };
  // Static boxes are batched and moving ones are drawn as instances, so the mask is checked for
  // both kinds.
  for (bool isStatic : {false, true})
    for (const auto& c : cases) {
      World world;
      BoxScene scene(world);
      scene.red->isStatic = isStatic;
      scene.red->object()->setLayer(c.layer);
      scene.camera->cullingMask = c.mask;
      EXPECT_EQ(LooksRed(RedBoxArea(Frame(world))), c.seen)
          << "layer " << c.layer << " mask " << c.mask << (isStatic ? " static" : "");
    }
}

TEST_F(RendererTest, CamerasDrawInDepthOrderTheLastOnTop) {
  World world;
  BoxScene scene(world);
  // A second camera close in front of the blue box sees blue everywhere.
  Object* close = world.CreateObject("Close");
  close->transform()->setPosition({1.6f, 0.5f, -1.2f});
  auto* top = close->AddComponent<Camera>();
  top->depth = 1;
  FrameImage frame = Frame(world);
  // The middle of the picture lies between the two box areas of the main view, so blue here comes
  // from the close camera.
  EXPECT_TRUE(LooksBlue(frame.Mean(0.4f, 0.4f, 0.6f, 0.6f)));
  // Drawn first now: the main camera paints its scene over it and clears only the depth, so
  // the close view still shows where the main one sees nothing but sky.
  top->depth = -1;
  frame = Frame(world);
  EXPECT_TRUE(LooksRed(RedBoxArea(frame)));
  EXPECT_TRUE(LooksBlue(frame.Mean(0.4f, 0.02f, 0.6f, 0.1f)));
  // With the close camera off, the blue must vanish from the sky too: nothing of the previous
  // frame may remain behind the main view.
  top->setEnabled(false);
  frame = Frame(world);
  EXPECT_TRUE(LooksRed(RedBoxArea(frame)));
  EXPECT_FALSE(LooksBlue(frame.Mean(0.4f, 0.02f, 0.6f, 0.1f)));
}

TEST_F(RendererTest, LightmapSetsChangeThePictureAsAWhole) {
  World world;
  BoxScene scene(world);
  Object* alarm = world.CreateObject("Alarm");
  alarm->transform()->setPosition({0, 3, -2});
  auto* alarmLight = alarm->AddComponent<Light>();
  // A steady lamp looks the same at any time. The byte-for-byte comparison at the end needs this,
  // as the World's time has moved on by then.
  alarmLight->flicker = 0;
  alarmLight->intensity = 6;
  alarmLight->color = Color::Red();
  Lightmaps& maps = Lightmaps::Of(world);
  // Naming the lamp in the red set ties it to that set: it shines under "red" and under the
  // scene's own lighting, but not under "normal" or "green".
  maps.set(maps.IndexOf("red"))->lights = {"Alarm"};

  FrameImage own = Frame(world);  // the scene's own lighting: every lamp on
  ASSERT_TRUE(maps.SetActive("normal"));
  FrameImage normal = Frame(world);  // the alarm lamp belongs to the red set only
  ASSERT_TRUE(maps.SetActive("green"));
  FrameImage green = Frame(world);
  ASSERT_TRUE(maps.SetActive("red"));
  FrameImage red = Frame(world);
  EXPECT_EQ(maps.activeIndex(), maps.IndexOf("red"));

  auto floorOf = [](const FrameImage& f) { return f.Mean(0.4f, 0.85f, 0.6f, 0.97f); };
  EXPECT_GT(floorOf(own).r, floorOf(normal).r + 0.05f) << "the alarm lamp stays on";
  // Means over the whole picture; the tint is judged by the ratio of the channels, so overall
  // brightness does not matter.
  Color g = green.Mean(0, 0, 1, 1), r = red.Mean(0, 0, 1, 1);
  EXPECT_GT(g.g, 1.5f * g.r);
  EXPECT_GT(r.r, 1.5f * r.g);
  // Every part of the picture follows: the blue box and the floor too.
  EXPECT_GT(floorOf(green).g, 1.5f * floorOf(green).r);
  EXPECT_GT(floorOf(red).r, 1.5f * floorOf(red).g);
  EXPECT_NE(BlueBoxArea(green).g, BlueBoxArea(red).g);

  ASSERT_TRUE(maps.SetActive(-1));
  FrameImage back = Frame(world);
  // Leaving the sets must restore the first picture exactly, with no trace of the tints used in
  // between.
  EXPECT_EQ(back.rgba, own.rgba);
}

TEST_F(RendererTest, StaticBoxesBatchIntoFewDrawsAndFollowChanges) {
  World world;
  Object* cam = world.CreateObject("Camera");
  cam->transform()->setPosition({0, 12, -30});
  cam->transform()->LookAt({0, 0, 0});
  cam->AddComponent<Camera>();
  // The camera stands about 32 m from the origin, so fog is switched off to keep it from colouring
  // the boxes.
  world.CreateObject("Look")->AddComponent<RenderSettings>()->fog = false;
  Object* lamp = world.CreateObject("Lamp");
  lamp->transform()->setPosition({0, 10, -10});
  auto* light = lamp->AddComponent<Light>();
  light->range = 60;
  light->intensity = 4;
  light->flicker = 0;
  const Color palette[] = {{0.6f, 0.6f, 0.6f, 1}, {0.5f, 0.4f, 0.3f, 1}, {0.3f, 0.3f, 0.35f, 1}};
  std::vector<MeshRenderer*> boxes;
  for (int i = 0; i < 300; ++i) {
    // A block of 20 x 5 x 3 places, none used twice. Box 0 lands at (-11, 0.5, 0) and box 299 at
    // (9.9, 2.5, 4.4): 299 % 20 - 10 = 9, 299 / 100 = 2 and (299 / 20) % 5 = 4. The integer
    // divisions have to happen before the casts, or the rows would drift.
    Vec3 at{static_cast<float>(i % 20 - 10) * 1.1f, 0.5f + static_cast<float>(i / 100),
            static_cast<float>((i / 20) % 5) * 1.1f};
    boxes.push_back(
        test::AddBox(world, "Wall" + std::to_string(i), at, Vec3(1), palette[i % 3], true));
  }
  Renderer& renderer = Draw(world);
  FrameImage before = Frame(world);
  // 300 boxes in three colours must merge into fewer than ten draws, far below one per box.
  EXPECT_LT(renderer.drawCalls(), 10);
  EXPECT_GT(Spread(before), 5);
  EXPECT_GT(before.Mean(0.45f, 0.45f, 0.55f, 0.55f).r, 0.05f) << "the wall is missing";

  // Moving boxes draw as instances of one mesh: still few draws.
  for (int i = 0; i < 150; ++i) boxes[static_cast<size_t>(i)]->isStatic = false;
  Frame(world);
  EXPECT_LT(renderer.drawCalls(), 15);

  // A changed static box shows at once.
  for (auto* b : boxes) b->color = Color::Red();
  // Half the boxes are instanced by now and half are still static, so the new colour has to reach
  // both kinds, including batches already drawn in the old colours.
  FrameImage after = Frame(world);
  EXPECT_TRUE(LooksRed(after.Mean(0.45f, 0.45f, 0.55f, 0.55f)));
}

TEST_F(RendererTest, QualityLevelsChangeHowButNotWhatIsDrawn) {
  World world;
  BoxScene scene(world);
  // A shadow-casting spot light gives the shadow settings of each level something to act on.
  scene.light->type = LightType::Spot;
  scene.light->shadows = true;
  scene.light->transform()->LookAt({0, 0, 0});
  scene.light->spotAngle = 90;
  QualitySettings& q = QualitySettings::Of(world);
  for (int level = 0; level < QualitySettings::kLevels; ++level) {
    q.SetQualityLevel(level);
    // Has to follow SetQualityLevel, whose preset writes this value too: the two highest levels
    // turn vertical sync on. The resolution scale below is set after the level for the same
    // reason.
    q.setVSyncCount(0);  // a hidden window has no refresh to wait for
    for (float scale : {1.0f, 0.5f}) {
      q.setResolutionScale(scale);
      FrameImage f = Frame(world);
      // Drawing at half scale must not shrink the result; the capture keeps the window's width.
      ASSERT_EQ(f.width, window_->width());
      EXPECT_TRUE(LooksRed(RedBoxArea(f))) << QualitySettings::names()[level] << " " << scale;
      EXPECT_TRUE(LooksBlue(BlueBoxArea(f))) << QualitySettings::names()[level] << " " << scale;
    }
  }
}

TEST_F(RendererTest, ShadowsDarkenWhatTheLampCannotSee) {
  World world;
  BoxScene scene(world);
  // A lamp high above the floor in front of the boxes, and a slab between them that the
  // camera looks under.
  scene.light->type = LightType::Spot;
  scene.light->transform()->setPosition({0, 6, -3});
  // The aim point sits 0.1 off the vertical, so the view direction is not parallel to the up axis,
  // which would leave the roll of a look-at undefined.
  scene.light->transform()->LookAt({0, 0, -2.9f});
  scene.light->spotAngle = 120;
  scene.light->range = 30;
  // The lamp is 3.5 above the slab and 6 above height 0, so the slab's width of 2 casts a shadow
  // about 2 * 6 / 3.5 = 3.4 wide there, well beyond the small patch that is measured.
  test::AddBox(world, "Slab", {0, 2.5f, -3}, {2, 0.1f, 2}, Color::White());
  auto underSlab = [](const FrameImage& f) { return f.Mean(0.47f, 0.74f, 0.53f, 0.8f); };
  Color floor[2];
  for (bool shadows : {false, true}) {
    scene.light->shadows = shadows;
    // The bool serves as the index: floor[0] is the patch without shadows, floor[1] the patch with
    // them.
    floor[shadows] = underSlab(Frame(world));
  }
  EXPECT_LT(floor[1].r, floor[0].r * 0.5f);
  // The light still asks for shadows after the loop, so this shows that the quality setting
  // overrules the light.
  QualitySettings::Of(world).setShadows(ShadowQuality::Disable);
  EXPECT_NEAR(underSlab(Frame(world)).r, floor[0].r, 0.01f);
}

TEST_F(RendererTest, TheCheapestGoodAndBestLevelsEachDrawADifferentPicture) {
  World world;
  BoxScene scene(world);
  scene.light->type = LightType::Spot;
  scene.light->transform()->setPosition({0, 6, -3});
  scene.light->transform()->LookAt({0, 0, -2.9f});
  scene.light->spotAngle = 120;
  scene.light->range = 30;
  scene.light->shadows = true;
  test::AddBox(world, "Slab", {0, 2.5f, -3}, {2, 0.1f, 2}, Color::White());
  auto underSlab = [](const FrameImage& f) { return f.Mean(0.47f, 0.74f, 0.53f, 0.8f); };
  // How far apart two pictures are: the mean difference of their channels, 0..1.
  auto apart = [](const FrameImage& a, const FrameImage& b) {
    double sum = 0;
    // The bytes widen to int before the subtraction, so a negative difference does not wrap.
    // Indexing b by a's size needs two pictures of equal size, which the loop below asserts.
    for (size_t i = 0; i < a.rgba.size(); ++i) sum += std::abs(a.rgba[i] - b.rgba[i]);
    // One step of 255 in each channel gives about 0.0039, so the 0.005 limit below asks for a mean
    // of roughly 1.3 steps and 0.0005 for about an eighth of one.
    return sum / 255.0 / static_cast<double>(a.rgba.size());
  };
  QualitySettings& q = QualitySettings::Of(world);
  FrameImage frames[3];
  const int levels[3] = {0, 3, 5};
  for (int i = 0; i < 3; ++i) {
    q.SetQualityLevel(levels[i]);
    q.setVSyncCount(0);
    // The first frame at a new level is drawn and dropped; the comparison uses the second.
    Frame(world);
    frames[i] = Frame(world);
    ASSERT_EQ(frames[i].rgba.size(), frames[0].rgba.size());
  }
  EXPECT_GT(underSlab(frames[0]).r, underSlab(frames[1]).r * 2) << "the cheapest draws no shadow";
  EXPECT_GT(apart(frames[0], frames[1]), 0.005);
  EXPECT_GT(apart(frames[1], frames[2]), 0.0005) << "multisampled edges, a finer shadow";
}

TEST_F(RendererTest, FogHidesWhatIsFar) {
  World world;
  BoxScene scene(world);
  auto* look = world.CreateObject("Look")->AddComponent<RenderSettings>();
  look->fogColor = {0, 1, 0, 1};
  look->fogDensity = 0;
  // The baseline: with zero density the box keeps its colour, so the green measured next is due to
  // the density alone.
  EXPECT_TRUE(LooksRed(RedBoxArea(Frame(world))));
  look->fogDensity = 2;
  Color far = RedBoxArea(Frame(world));
  EXPECT_GT(far.g, 0.9f);
  EXPECT_LT(far.r, 0.1f);
}

TEST_F(RendererTest, TheLookFollowsTheRenderSettingsThatComeAndGo) {
  World world;
  BoxScene scene(world);
  // Each call adds a separate object with dense fog, so the fog colour in the picture tells which
  // RenderSettings is in force.
  auto fogOf = [&](Color colour) {
    auto* look = world.CreateObject("Look")->AddComponent<RenderSettings>();
    look->fogColor = colour;
    look->fogDensity = 2;
    return look;
  };
  RenderSettings* green = fogOf({0, 1, 0, 1});
  EXPECT_GT(RedBoxArea(Frame(world)).g, 0.9f);
  green->setEnabled(false);
  EXPECT_TRUE(LooksRed(RedBoxArea(Frame(world)))) << "the defaults, once it is disabled";
  green->setEnabled(true);
  RenderSettings* blue = fogOf({0, 0, 1, 1});
  EXPECT_GT(RedBoxArea(Frame(world)).g, 0.9f) << "the first in scene order";
  world.Destroy(green->object());
  // A frame is stepped and dropped after Destroy, and the check reads the one after it, so a
  // removal that completes during a step passes.
  Frame(world);
  EXPECT_GT(RedBoxArea(Frame(world)).b, 0.9f) << "the next one, once the first is gone";
  // Here the component alone is destroyed and its object stays; the look must fall back to the
  // defaults all the same.
  world.Destroy(blue);
  Frame(world);
  EXPECT_TRUE(LooksRed(RedBoxArea(Frame(world))));
}

TEST_F(RendererTest, MeshFilesAndTexturesComeFromTheContentFolder) {
  // Declared before the World, so it is destroyed after it and the files exist for as long as the
  // World might read them.
  test::ContentFolder content;
  // A 1 m cube, counter-clockwise seen from outside.
  std::ofstream(content.root() + "/meshes/cube.obj") << R"(v -0.5 -0.5 -0.5
v 0.5 -0.5 -0.5
v 0.5 0.5 -0.5
v -0.5 0.5 -0.5
v -0.5 -0.5 0.5
v 0.5 -0.5 0.5
v 0.5 0.5 0.5
v -0.5 0.5 0.5
vt 0 0
vt 1 0
vt 1 1
vt 0 1
f 1/2 4/3 3/4 2/1
f 5/1 6/2 7/3 8/4
f 1 5 8 4
f 2 3 7 6
f 4 8 7 3
f 1 2 6 5
)";
  // The face towards the camera gives its upper corners v = 1, which in OBJ texture coordinates is
  // the top of the picture, so the green half belongs on top.
  content.WriteHalvesPng("halves.png");

  World world({"content", content.root(), ""});
  BoxScene scene(world);
  scene.red->mesh = "cube.obj";
  // White leaves the texture's own colours as they are; the box's red would hide the green half.
  scene.red->color = Color::White();
  scene.red->texture = "halves.png";
  scene.blue->mesh = "../outside.obj";
  scene.blue->texture = "missing.png";
  for (int i = 0; i < 3; ++i) Frame(world);
  FrameImage f = Frame(world);
  // The two strips stop short of the line between the halves, so texels blended across it do not
  // count.
  Color top = f.Mean(0.29f, 0.43f, 0.36f, 0.48f), bottom = f.Mean(0.29f, 0.52f, 0.36f, 0.57f);
  EXPECT_GT(top.g, 2 * top.r) << "the picture's top row belongs at the top";
  EXPECT_GT(bottom.r, 2 * bottom.g);
  // At the smallest texture limit the 8 x 8 picture shrinks to one texel: both halves blend.
  QualitySettings::Of(world).setMasterTextureLimit(3);
  // The limit halves the picture three times, 8 to 4 to 2 to 1, and the texel left is the mean of
  // green and red.
  FrameImage small = Frame(world);
  Color smallTop = small.Mean(0.29f, 0.43f, 0.36f, 0.48f);
  EXPECT_NEAR(smallTop.r, smallTop.g, 0.1f);
  // Rules out a black box, whose red and green would be equal as well.
  EXPECT_GT(smallTop.r, 0.1f);
  QualitySettings::Of(world).setMasterTextureLimit(0);
  // Bad names are reported once each, and the rest still draws.
  EXPECT_EQ(world.log().Count("BlueBox (MeshRenderer): mesh \"../outside.obj\" is neither"), 1u);
  EXPECT_EQ(world.log().Count("BlueBox (MeshRenderer): content/textures/missing.png"), 0u)
      << "a renderer without a mesh loads no texture";
  scene.blue->mesh = "nothing.obj";
  Frame(world);
  Frame(world);
  EXPECT_EQ(world.log().Count("content/meshes/nothing.obj: cannot be read"), 1u);
  // With a usable mesh the renderer gets as far as its texture, and now the missing file is
  // reported, once over two frames.
  scene.blue->mesh = "box";
  Frame(world);
  FrameImage last = Frame(world);
  EXPECT_EQ(world.log().Count("BlueBox (MeshRenderer): content/textures/missing.png"), 1u);
  EXPECT_TRUE(LooksBlue(BlueBoxArea(last))) << "without its texture the colour alone shows";
}

TEST_F(RendererTest, OverlaysDrawOverTheSceneUntilRemoved) {
  World world;
  BoxScene scene(world);
  Renderer& renderer = Draw(world);
  // The callback runs on each frame until it is removed by the id returned here.
  int id = renderer.AddOverlay([] {
    ImGui::GetForegroundDrawList()->AddRectFilled(ImVec2(0, 0), ImVec2(40, 40),
                                                  IM_COL32(0, 255, 0, 255));
  });
  FrameImage with = Frame(world);
  // An exact match: neither the scene's light nor its fog may touch what an overlay draws.
  EXPECT_EQ(with.At(10, 10), Color::Green());  // top-left corner, y from the top
  EXPECT_GT(renderer.drawCalls(), 0);
  renderer.RemoveOverlay(id);
  EXPECT_NE(Frame(world).At(10, 10), Color::Green());
  ASSERT_TRUE(renderer.fonts().For(12));
  EXPECT_NE(renderer.fonts().For(12), renderer.fonts().For(30));
}

TEST_F(RendererTest, ScreenRequestsResizeTheWindowAtTheNextFrame) {
  World world;
  BoxScene scene(world);
  // The original size is kept because other tests use the same window.
  const int w = window_->width(), h = window_->height();
  Frame(world);  // the renderer reports the window before the request
  Screen::Of(world).SetResolution(200, 150, false);
  EXPECT_EQ(Screen::Of(world).width(), 200);  // asked for, at once
  FrameImage f = Frame(world);
  EXPECT_EQ(window_->width(), 200);
  EXPECT_EQ(f.width, 200);
  EXPECT_EQ(f.height, 150);
  EXPECT_EQ(Screen::Of(world).height(), 150);
  // 200 x 150 has the same 4:3 shape as 320 x 240, so the box areas still fit.
  EXPECT_TRUE(LooksRed(RedBoxArea(f)));
  Screen::Of(world).SetResolution(w, h, false);
  // This frame is what applies the restoring request; without it the window would stay small for
  // later tests. The checks above are EXPECTs, which do not end the test, so a failed one still
  // leads here.
  EXPECT_EQ(Frame(world).height, h);
}

}  // namespace
}  // namespace hollow
