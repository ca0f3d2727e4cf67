/*
 * Turns the UI system's draw items into ImGui commands on the background draw list, which lies
 * beneath ImGui's windows. Draw walks the screen's items in list order; DrawWorld projects each
 * world-space canvas to a screen point and a scale, then rewrites its items' rects into screen
 * pixels. Both pass ordinary items to DrawParts, which paints a control's own look only where the
 * scene supplies no component for it. Rects stay in pixels with y up until Mapping converts them
 * to ImGui points for the draw call.
 */
#include "platform/render/UIPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RichText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UISystem.h"

namespace hollow {
namespace {

// The controls' own looks, for scenes that give them no pictures.
const Color kFace{0.22f, 0.22f, 0.25f, 0.92f};
const Color kFaceLight{0.36f, 0.36f, 0.4f, 0.95f};
const Color kAccent{0.72f, 0.12f, 0.1f, 1};  // a dried-blood red
const Color kInk{0.92f, 0.9f, 0.86f, 1};
const Color kFieldBack{0.06f, 0.06f, 0.07f, 0.9f};

// Multiplies `alpha` into the colour's own: kFace's 0.92 at 0.5 gives 0.46, stored as 117.
// Channels are clamped first, so one out of range cannot spill into its neighbour's byte.
ImU32 ToU32(Color c, float alpha = 1) {
  auto byte = [](float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
  };
  return IM_COL32(byte(c.r), byte(c.g), byte(c.b), byte(c.a * alpha));
}

// Alpha is left alone, so a darkened control does not become more see-through.
Color Times(Color c, float k) {
  return {c.r * k, c.g * k, c.b * k, c.a};
}

// Screen pixels (from the bottom-left, y up) to ImGui's points (from the top-left, y down).
struct Mapping {
  float screenHeight;
  ImVec2 pixelsPerPoint;

  // On a screen 1080 pixels high with 2 pixels per point, pixel (200, 980) becomes point (100,
  // 50).
  ImVec2 Point(float x, float y) const {
    return {x / pixelsPerPoint.x, (screenHeight - y) / pixelsPerPoint.y};
  }
  // Top-left and bottom-right corners of a rect.
  ImVec2 Min(const PixelRect& r) const { return Point(r.x, r.yMax()); }
  ImVec2 Max(const PixelRect& r) const { return Point(r.xMax(), r.y); }
  // Lengths have no direction, so radii, roundings and font sizes all use the vertical scale.
  float Length(float pixels) const { return pixels / pixelsPerPoint.y; }
};

// Draws text in a rect; returns where the end of the text is (for a caret).
ImVec2 DrawText(ImDrawList& dl, const Mapping& m, const Renderer& renderer,
                const std::vector<RichTextRun>& runs, const PixelRect& rect, float pixels,
                TextAnchor anchor, float alpha, float* lineHeight) {
  // At least one pixel, so a zero or negative size never reaches the font code.
  const float points = m.Length(std::max(pixels, 1.0f));
  ImVec2 min = m.Min(rect), max = m.Max(rect);
  // `pixels` picks the face, while `points` measures the words, because the width passed here is
  // in points too.
  std::vector<TextLine> lines = LayOutText(runs, pixels, points, max.x - min.x, renderer.fonts());
  // Relies on TextAnchor running row by row from the upper left: 5 gives column 2 and row 1, the
  // middle right.
  const int column = static_cast<int>(anchor) % 3, row = static_cast<int>(anchor) / 3;
  const float height = points * static_cast<float>(lines.size());
  // Text taller than the rect is not shrunk: centred, it sticks out equally above and below, and
  // only the clip rect cuts it.
  float y = row == 0 ? min.y : row == 1 ? (min.y + max.y - height) * 0.5f : max.y - height;
  ImVec2 end = {min.x, y};
  for (const TextLine& line : lines) {
    // Alignment uses the width with the closing blank, so a space typed at the end of centred text
    // shifts the line.
    float x = column == 0   ? min.x
              : column == 1 ? (min.x + max.x - line.width) * 0.5f
                            : max.x - line.width;
    for (const TextPiece& p : line.pieces) {
      dl.AddText(p.font, points, ImVec2(x, y), ToU32(p.color, alpha), p.text.data(),
                 p.text.data() + p.text.size());
      // Measured without a wrap limit, since the line is already broken; the next piece starts
      // where this one ends.
      x +=
          p.font->CalcTextSizeA(points, FLT_MAX, 0, p.text.data(), p.text.data() + p.text.size()).x;
    }
    // Overwritten for each line, so the caller gets the top right of the last one, where a caret
    // belongs.
    end = {x, y};
    y += points;
  }
  if (lineHeight) *lineHeight = points;
  return end;
}

// Brightness factor for a control's state. The order matters: a disabled control ignores the
// pointer, and pressed wins over hovered.
float StateTint(const DrawItem& item) {
  if (!item.interactable) return 0.78f;
  if (item.pressed) return 0.78f;
  if (item.hovered) return 0.96f;
  return 1;
}

// Only these items react to the pointer by tint; a plain image or text keeps its exact colour.
bool IsControl(const DrawItem& item) {
  return item.button || item.toggle || item.slider || item.dropdown || item.inputField;
}

// Built anew for each draw call, so it follows a resized window. A framebuffer scale that is not
// positive counts as 1, because Point divides by it.
Mapping MappingOf(const UISystem& ui) {
  const ImGuiIO& io = ImGui::GetIO();
  return {static_cast<float>(ui.screenHeight()),
          {io.DisplayFramebufferScale.x > 0 ? io.DisplayFramebufferScale.x : 1,
           io.DisplayFramebufferScale.y > 0 ? io.DisplayFramebufferScale.y : 1}};
}

// Paints one item from back to front: picture or face, then text, then the control's own parts.
// One item may carry several of these, so the blocks are independent and their order decides what
// covers what. `caretText` is the text that gets the blinking caret, or null for none.
void DrawParts(ImDrawList& dl, const Mapping& m, Renderer& renderer, const DrawItem& item,
               const Text* caretText) {
  const PixelRect& r = item.rect;
  const float alpha = item.interactable ? 1.0f : 0.5f;
  const float tint = IsControl(item) ? StateTint(item) : 1.0f;
  const float s = item.scale;
  const float rounding = m.Length(4 * s);
  // The fraction of the current second; carets show during its first half.
  const float caretBlink = std::fmod(ImGui::GetTime(), 1.0);

  if (const Image* image = item.image) {
    PixelRect filled = r;
    float fill = std::clamp(image->fillAmount, 0.0f, 1.0f);
    // The fill shrinks the rect towards its left edge: 0.25 of a 200-pixel image leaves the left
    // 50 pixels.
    filled.width *= fill;
    ImU32 color = ToU32(Times(image->color, tint), alpha);
    if (filled.width > 0) {
      if (image->sprite.empty()) {
        dl.AddRectFilled(m.Min(filled), m.Max(filled), color);
      } else {
        // Textures keep the picture's bottom row first.
        auto texture = static_cast<intptr_t>(renderer.TextureOf(image->sprite, *image));
        // The right texture coordinate stops at `fill` as well, so a partly filled picture is cut
        // off rather than squeezed.
        dl.AddImage(reinterpret_cast<ImTextureID>(texture), m.Min(filled), m.Max(filled),
                    ImVec2(0, 1), ImVec2(fill, 0), color);
      }
    }
  } else if (item.button || item.dropdown) {
    dl.AddRectFilled(m.Min(r), m.Max(r), ToU32(Times(kFace, tint), alpha), rounding);
  } else if (item.inputField) {
    dl.AddRectFilled(m.Min(r), m.Max(r), ToU32(kFieldBack, alpha), rounding);
    dl.AddRect(m.Min(r), m.Max(r), ToU32(item.focused ? kAccent : kFaceLight, alpha), rounding);
  }

  if (const Text* text = item.text) {
    float lineHeight = 0;
    // Without rich text the string becomes a single run, so any tags in it show as typed.
    ImVec2 end =
        DrawText(dl, m, renderer,
                 text->supportRichText || text->text.empty()
                     ? ParseRichText(text->text, text->color)
                     : std::vector<RichTextRun>{{text->text, text->color}},
                 r, static_cast<float>(text->fontSize) * s, text->alignment, alpha, &lineHeight);
    // Compared by address, so only the focused field's own text component gets the caret, even if
    // another shows the same words.
    if (text == caretText && caretBlink < 0.5)
      dl.AddLine(ImVec2(end.x + 1, end.y), ImVec2(end.x + 1, end.y + lineHeight),
                 ToU32(text->color, alpha), std::max(1.0f, m.Length(2 * s)));
  }

  if (const Toggle* toggle = item.toggle; toggle && !toggle->graphic) {
    // The box is a square at the left edge, centred vertically: a 200 by 40 rect gives a 40-pixel
    // box.
    float side = std::min(r.height, r.width);
    PixelRect box{r.x, r.y + (r.height - side) * 0.5f, side, side};
    dl.AddRectFilled(m.Min(box), m.Max(box), ToU32(Times(kFace, tint), alpha), rounding);
    if (toggle->isOn) {
      // A 40-pixel box has an 8.8-pixel margin, leaving a mark 22.4 pixels wide.
      float inset = side * 0.22f;
      PixelRect mark{box.x + inset, box.y + inset, side - 2 * inset, side - 2 * inset};
      dl.AddRectFilled(m.Min(mark), m.Max(mark), ToU32(kAccent, alpha), rounding * 0.5f);
    }
  }

  // Either a fill or a handle from the scene turns off the whole built-in look, not just its own
  // half.
  if (const Slider* slider = item.slider; slider && !slider->fillRect && !slider->handleRect) {
    float t = std::clamp(slider->normalizedValue(), 0.0f, 1.0f);
    // A quarter of the height but at least 2 pixels, so a thin slider still shows its track.
    float track = std::max(r.height * 0.25f, 2.0f);
    PixelRect back{r.x, r.y + (r.height - track) * 0.5f, r.width, track};
    PixelRect fill = back;
    fill.width *= t;
    dl.AddRectFilled(m.Min(back), m.Max(back), ToU32(kFace, alpha), rounding);
    if (fill.width > 0) dl.AddRectFilled(m.Min(fill), m.Max(fill), ToU32(kAccent, alpha), rounding);
    // The knob's centre travels the full width, so at 0 and 1 half of it reaches past the track's
    // end.
    dl.AddCircleFilled(m.Point(r.x + r.width * t, r.y + r.height * 0.5f), m.Length(r.height * 0.4f),
                       ToU32(Times(kInk, tint), alpha));
  }

  if (const Dropdown* dropdown = item.dropdown; dropdown && !dropdown->captionText) {
    // A value outside the options, such as -1 for no choice, draws an empty caption.
    std::string caption =
        dropdown->value >= 0 && static_cast<size_t>(dropdown->value) < dropdown->options.size()
            ? dropdown->options[static_cast<size_t>(dropdown->value)]
            : std::string();
    // Of the 40 reference pixels taken off, 10 are the left margin and 30 keep the caption clear
    // of the arrow, which spans 24 to 12 from the right edge.
    PixelRect inner{r.x + 10 * s, r.y, std::max(r.width - 40 * s, 0.0f), r.height};
    DrawText(dl, m, renderer, ParseRichText(caption, kInk), inner, 24 * s, TextAnchor::MiddleLeft,
             alpha, nullptr);
    // A small arrow pointing down (up while the list is open).
    float cx = r.xMax() - 18 * s, cy = r.y + r.height * 0.5f, a = 6 * s;
    // With y up, a positive `dir` puts the flat side above the tip, so the arrow points down.
    float dir = item.focused ? -1.0f : 1.0f;
    dl.AddTriangleFilled(m.Point(cx - a, cy + a * 0.5f * dir), m.Point(cx + a, cy + a * 0.5f * dir),
                         m.Point(cx, cy - a * 0.5f * dir), ToU32(kInk, alpha));
  }

  if (const InputField* field = item.inputField; field && !field->textComponent) {
    PixelRect inner{r.x + 8 * s, r.y, std::max(r.width - 16 * s, 0.0f), r.height};
    float lineHeight = 0;
    // The typed text goes in as one run without parsing, so tags a player types stay visible.
    ImVec2 end = DrawText(dl, m, renderer, {{field->DisplayText(), kInk}}, inner, 24 * s,
                          TextAnchor::MiddleLeft, alpha, &lineHeight);
    if (field->DisplayText().empty()) end.y = (m.Min(inner).y + m.Max(inner).y - lineHeight) * 0.5f;
    if (item.focused && caretBlink < 0.5)
      dl.AddLine(ImVec2(end.x + 1, end.y), ImVec2(end.x + 1, end.y + lineHeight), ToU32(kInk),
                 std::max(1.0f, m.Length(2 * s)));
  }

  if (const Joystick* stick = item.joystick; stick && !stick->handle) {
    // Without a handle range, the ring is the largest circle that fits the rect.
    float radius =
        stick->handleRange > 0 ? stick->handleRange * s : std::min(r.width, r.height) * 0.5f;
    Vec2 c = r.center();
    Vec2 knob = c + stick->Direction() * radius;
    dl.AddCircle(m.Point(c.x, c.y), m.Length(radius), ToU32(kFaceLight, alpha), 48,
                 std::max(1.0f, m.Length(3 * s)));
    dl.AddCircleFilled(m.Point(knob.x, knob.y), m.Length(radius * 0.4f),
                       ToU32(stick->held() ? kAccent : kFaceLight, alpha), 32);
  }
}

// Paints one row of an open drop-down list. The item must carry its dropdown, as the options are
// read from it. The row is nearly opaque so that controls beneath it do not show through.
void DrawOption(ImDrawList& dl, const Mapping& m, const Renderer& renderer, const DrawItem& item) {
  const PixelRect& r = item.rect;
  const float s = item.scale;
  Color back = item.hovered ? kFaceLight : Times(kFace, 0.8f);
  back.a = 0.97f;
  dl.AddRectFilled(m.Min(r), m.Max(r), ToU32(back));
  if (item.selected) {
    PixelRect bar{r.x, r.y, 4 * s, r.height};
    dl.AddRectFilled(m.Min(bar), m.Max(bar), ToU32(kAccent));
  }
  const auto& options = item.dropdown->options;
  // Checked after the background is painted, so a row whose option has gone stays blank instead of
  // reading past the list.
  if (item.option < 0 || static_cast<size_t>(item.option) >= options.size()) return;
  PixelRect inner{r.x + 14 * s, r.y, std::max(r.width - 20 * s, 0.0f), r.height};
  DrawText(dl, m, renderer, ParseRichText(options[static_cast<size_t>(item.option)], kInk), inner,
           24 * s, TextAnchor::MiddleLeft, 1, nullptr);
}

}  // namespace

void UIPainter::Draw() {
  UISystem* ui = world_.system<UISystem>();
  if (!ui) return;
  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  // The field with the keyboard shows a caret after its text, wherever that text is drawn.
  const Text* caretText = nullptr;
  // The field may have no text component; then this stays null and DrawParts draws the caret with
  // the field's own text.
  if (InputField* field = ui->focused()) caretText = field->textComponent.get();
  const Mapping m = MappingOf(*ui);
  for (const DrawItem& item : ui->DrawList()) {
    // Intersects with the clip already in force, and needs its matching pop before the next item.
    dl.PushClipRect(m.Min(item.clip), m.Max(item.clip), true);
    if (item.kind == DrawItem::Kind::DropdownOption) {
      DrawOption(dl, m, renderer_, item);
    } else {
      DrawParts(dl, m, renderer_, item, caretText);
    }
    dl.PopClipRect();
  }
}

// Works in two passes: first every visible canvas is placed and sorted by depth, then its items
// are painted. Sorting whole canvases keeps the items of one tag together.
void UIPainter::DrawWorld(const std::vector<View>& views) {
  UISystem* ui = world_.system<UISystem>();
  if (!ui || views.empty()) return;
  const float width = static_cast<float>(ui->screenWidth());
  const float height = static_cast<float>(ui->screenHeight());
  struct Placed {
    const Canvas* canvas;
    float depth;  // metres along the camera's view
    Vec2 at;      // screen pixels of the canvas's object
    float scale;  // screen pixels per reference pixel there
  };
  std::vector<Placed> placed;
  for (const Canvas* canvas : ui->WorldCanvases()) {
    const int layer = canvas->object()->layer();
    const View* view = nullptr;
    // The loop does not stop at a match, so the last view that sees the layer wins. The range
    // check keeps the shift within the mask's 32 bits.
    for (const View& v : views)
      if (layer >= 0 && layer < 32 && (v.cullingMask >> layer) & 1) view = &v;
    if (!view) continue;
    const Transform* t = canvas->transform();
    const glm::vec4 clip = view->viewProjection * glm::vec4(t->position(), 1);
    // For a perspective projection clip.w is the distance along the view. Testing it before the
    // divisions below drops points behind the camera, and the negated form drops NaN as well.
    if (!(clip.w > view->nearPlane && clip.w < view->farPlane)) continue;
    // Dividing by w gives -1..1 across the view, mapped here to 0..width and 0..height; y already
    // points up, as PixelRect expects.
    const Vec2 at{(clip.x / clip.w + 1) * 0.5f * width, (clip.y / clip.w + 1) * 0.5f * height};
    const float metres = std::abs(t->lossyScale().y);
    // The view is 2 * depth * tanHalfFov metres high at that depth. With 0.01 metres per reference
    // pixel, 1080 pixels, depth 5 and a tangent of 0.57735, this gives about 1.87 pixels. The
    // floor on the tangent avoids dividing by zero.
    const float scale = metres * height / (2 * clip.w * std::max(view->tanHalfFov, 1e-4f));
    if (scale > 0) placed.push_back({canvas, clip.w, at, scale});
  }
  // Farther canvases are painted first so nearer ones cover them; the stable sort keeps equally
  // distant ones from swapping between frames.
  std::stable_sort(placed.begin(), placed.end(),
                   [](const Placed& a, const Placed& b) { return a.depth > b.depth; });

  ImDrawList& dl = *ImGui::GetBackgroundDrawList();
  const Mapping m = MappingOf(*ui);
  const PixelRect screen{0, 0, width, height};
  // Canvas rects are relative to the object's position, so they are scaled first and then moved to
  // it.
  auto onScreen = [](const Placed& p, const PixelRect& r) {
    return PixelRect{p.at.x + r.x * p.scale, p.at.y + r.y * p.scale, r.width * p.scale,
                     r.height * p.scale};
  };
  for (const Placed& p : placed) {
    // Taken by value, because the rect, clip and scale are rewritten for this placement.
    for (DrawItem item : ui->DrawListOf(*p.canvas)) {
      item.rect = onScreen(p, item.rect);
      item.clip = onScreen(p, item.clip).Intersect(screen);
      // Replaces the item's scale so fonts, margins and roundings shrink with distance along with
      // the rects.
      item.scale = p.scale;
      if (item.clip.empty()) continue;
      dl.PushClipRect(m.Min(item.clip), m.Max(item.clip), true);
      DrawParts(dl, m, renderer_, item, nullptr);
      dl.PopClipRect();
    }
  }
}

}  // namespace hollow
