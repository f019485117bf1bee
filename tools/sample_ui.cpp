// Generated ids: layout art 0x06400000 (backgrounds), 0x06401000 (buttons, markers, frames,
// arrows, swatch rings, slider), 0x06402000 + h (heritage banners), 0x06402100 + r (profession
// pictures); base layout 0x21000001; layout label texts 0x0A000001 upwards in 0x23000002; UI
// property ids 0x101 to 0x106 and 1002 (array members).
#include "tools/sample_ui.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include "dat/texture_decoding.hpp"
#include "dat/ui_layout.hpp"
#include "tests/support/record_writers.hpp"
#include "tools/sample_images.hpp"

namespace ve::sample {
namespace {

// ---- art ------------------------------------------------------------------------------------

struct Canvas {
  // The RGBA image the drawing calls write into; its pixels are four bytes each, row by row, and
  // start fully transparent.
  RgbaImage image;
  Canvas(int32_t w, int32_t h) {
    image.width = w;
    image.height = h;
    // Four zero bytes per pixel, so any pixel no call draws stays transparent black in the encoded
    // image.
    image.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
  }
  // Writes one pixel and clips: coordinates outside the image are dropped silently, so shapes may
  // run past the edges. It overwrites and does not blend, so a colour with alpha below 0xFF
  // replaces the pixel's alpha too.
  void put(int32_t x, int32_t y, Argb c) {
    if (x < 0 || y < 0 || x >= image.width || y >= image.height) return;
    // The pixel's first byte, with the row found by y times width; the size_t cast keeps the
    // product from overflowing int32 on large images.
    uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    // Reorders 0xAARRGGBB into bytes R, G, B, A: kGold 0xFFC8A050 is stored as C8, A0, 50, FF.
    p[0] = static_cast<uint8_t>(c >> 16);
    p[1] = static_cast<uint8_t>(c >> 8);
    p[2] = static_cast<uint8_t>(c);
    p[3] = static_cast<uint8_t>(c >> 24);
  }
  // Fills the half-open box from (x0, y0) up to but not including (x1, y1); an empty or inverted
  // box draws nothing.
  void fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Argb c) {
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) put(x, y, c);
  }
  void fillAll(Argb c) { fill(0, 0, image.width, image.height, c); }
  // A vertical gradient from top to bottom colour.
  void gradient(Argb top, Argb bottom) {
    // Each row gets one colour, with every 8-bit channel, alpha included, blended on its own.
    for (int32_t y = 0; y < image.height; ++y) {
      // t runs from 0 on the top row to exactly 1 on the bottom row, so both end colours appear
      // unchanged; a one-row image guards the division and takes the top colour.
      const float t = image.height > 1 ? static_cast<float>(y) / static_cast<float>(image.height - 1) : 0.0f;
      Argb c = 0;
      // Each channel lies between two byte values, so the rounded blend stays within 0 to 255 and
      // cannot spill into the next channel's bits.
      for (int shift = 0; shift < 32; shift += 8) {
        const float a = static_cast<float>((top >> shift) & 0xFF), b = static_cast<float>((bottom >> shift) & 0xFF);
        c |= static_cast<Argb>(std::lround(a + (b - a) * t)) << shift;
      }
      fill(0, y, image.width, y + 1, c);
    }
  }
  // Draws a rim `width` pixels thick inside the image's own edges; the four strips overlap at the
  // corners, which is harmless since they share one colour.
  void border(int32_t width, Argb c) {
    fill(0, 0, image.width, width, c);
    fill(0, image.height - width, image.width, image.height, c);
    fill(0, 0, width, image.height, c);
    fill(image.width - width, 0, image.width, image.height, c);
  }
  // A pixel is inside when its centre (x + 0.5, y + 0.5) lies within r of (cx, cy). Every pixel of
  // the image is tested, so discs larger than the image are simply clipped.
  void disc(float cx, float cy, float r, Argb c) {
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        if (dx * dx + dy * dy <= r * r) put(x, y, c);
      }
  }
  // Keeps pixels whose centre distance d satisfies r - thickness <= d <= r, a band drawn inward
  // from the radius; ring(10, 10, 8, 2) covers distances 6 to 8.
  void ring(float cx, float cy, float r, float thickness, Argb c) {
    for (int32_t y = 0; y < image.height; ++y)
      for (int32_t x = 0; x < image.width; ++x) {
        const float dx = static_cast<float>(x) + 0.5f - cx, dy = static_cast<float>(y) + 0.5f - cy;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d <= r && d >= r - thickness) put(x, y, c);
      }
  }
};

// Shared palette, 0xAARRGGBB like every Argb here: light gold for rims and highlights, dark gold
// for shadows and frames, near-black ink for insides.
constexpr Argb kGold = 0xFFC8A050;
constexpr Argb kDarkGold = 0xFF6E5428;
constexpr Argb kInk = 0xFF1A1410;
// Image id of the large text-box frame that addLayoutArt draws at 256 by 256 and the description,
// introduction and skill boxes use.
constexpr uint32_t kTextBoxFrame = 0x06401023;
// Frames drawn one to one over boxes of their own size: stretched, a rim a few pixels wide grows
// or thins with the box, and thinner than a screen pixel it can vanish.
struct FrameArt {
  // Image id the frame is stored under; width and height are both the drawn canvas size and the
  // size of the element the layouts place it in.
  uint32_t id;
  int32_t width;
  int32_t height;
};
// 80 by 26: valueBox uses it for the profession page's three vitals and its credit counter.
constexpr FrameArt kValueFrameArt{0x06401024, 80, 26};    // vitals and the credit counter
constexpr FrameArt kCounterFrameArt{0x06401025, 26, 26};  // the skills page's credit counter
constexpr FrameArt kNameFrameArt{0x06401026, 280, 34};    // the summary's name field

// Encodes the canvas as 32-bit A8R8G8B8 and stores it under id, so alpha from the drawing is kept.
void add(SampleArchives& a, uint32_t id, const Canvas& canvas) {
  a.addImage(id, encodeImage(canvas.image, PixelFormat::kA8R8G8B8));
}

// A framed button face: dark red body, gold rim, 8-pixel caps.
Canvas buttonFace(Argb top, Argb bottom, Argb rim) {
  // Always 64 by 24; the layout's button template is 120 by 36, so the face is drawn stretched.
  Canvas c(64, 24);
  c.gradient(top, bottom);
  c.border(2, rim);
  // A one-pixel highlight row just inside the top rim; `put` replaces the gradient there, giving
  // those pixels alpha 0x60.
  c.fill(2, 2, 62, 3, 0x60FFFFFF & 0xFFFFFFFF);
  return c;
}

// One piece of a three-part bar: a gradient body with a 2-pixel gold top and dark gold bottom.
// Only end pieces get a side edge, gold on the left cap and dark gold on the right, so the middle
// piece can repeat without seams.
Canvas capPiece(int32_t w, int32_t h, Argb top, Argb bottom, bool left, bool right) {
  Canvas c(w, h);
  c.gradient(top, bottom);
  c.fill(0, 0, w, 2, kGold);
  c.fill(0, h - 2, w, h, kDarkGold);
  if (left) c.fill(0, 0, 2, h, kGold);
  if (right) c.fill(w - 2, 0, w, h, kDarkGold);
  return c;
}

// ids must hold three entries in the order left cap (6 wide), middle (16 wide), right cap (6
// wide); all three are 16 high.
void addVitalTriple(SampleArchives& a, const uint32_t ids[3], Argb top, Argb bottom) {
  add(a, ids[0], capPiece(6, 16, top, bottom, true, false));
  add(a, ids[1], capPiece(16, 16, top, bottom, false, false));
  add(a, ids[2], capPiece(6, 16, top, bottom, false, true));
}

// Stores the fixed-id art the kit uses: panel edges and corners, three button faces, vital bars
// with their icons, the item-slot underlay, the attribute knob and the offer card.
void addKitArt(SampleArchives& a) {
  // Panel frame: 5-pixel gold edges with a dark inner line, 5x5 corners.
  Canvas top(16, 5), left(5, 16);
  // Edge pieces are dark gold with a 2-pixel gold stripe one pixel in, so the stripe reads as the
  // inner line; the top piece is 16 by 5 and the left piece 5 by 16.
  top.fillAll(kDarkGold);
  top.fill(0, 1, 16, 3, kGold);
  left.fillAll(kDarkGold);
  left.fill(1, 0, 3, 16, kGold);
  // The same horizontal canvas is stored under two ids and the same vertical one under two more,
  // so opposite edges look identical.
  add(a, 0x060074BF, top);
  add(a, 0x060074C1, top);
  add(a, 0x060074C0, left);
  add(a, 0x060074C2, left);
  // Four identical 5 by 5 corners, ids 0x060074C3 through 0x060074C6 inclusive, each dark gold
  // with a 3 by 3 light centre.
  for (uint32_t id = 0x060074C3; id <= 0x060074C6; ++id) {
    Canvas corner(5, 5);
    corner.fillAll(kDarkGold);
    corner.fill(1, 1, 4, 4, 0xFFE8C878);
    add(a, id, corner);
  }
  // Buttons: normal, hovered, pressed.
  add(a, 0x06004C4C, buttonFace(0xFF702418, 0xFF3C120C, kGold));
  // The hovered face is brighter in body and rim; the pressed face below swaps the normal
  // gradient's ends so its light colour sits at the bottom.
  add(a, 0x06004C4D, buttonFace(0xFF943420, 0xFF541A10, 0xFFF0D088));
  add(a, 0x06004C4E, buttonFace(0xFF3C120C, 0xFF702418, kGold));
  // Vital bars: background and fill per kind (health, stamina, mana); kind 2 is also experience.
  const Argb fills[3][2] = {{0xFFE04030, 0xFF801810}, {0xFFE8C040, 0xFF886010}, {0xFF4070E0, 0xFF102880}};
  // Each row is one kind's three bar pieces for addVitalTriple, in left, middle, right order; the
  // fill ids follow each background triple.
  const uint32_t backgrounds[3][3] = {{0x0600747E, 0x0600747F, 0x06007480}, {0x06007484, 0x06007485, 0x06007486},
                                      {0x0600748A, 0x0600748B, 0x0600748C}};
  const uint32_t fillIds[3][3] = {{0x06007481, 0x06007482, 0x06007483}, {0x06007487, 0x06007488, 0x06007489},
                                  {0x0600748D, 0x0600748E, 0x0600748F}};
  for (int k = 0; k < 3; ++k) {
    // All three kinds share one dark background gradient; only the fill pieces take the kind's
    // colours.
    addVitalTriple(a, backgrounds[k], 0xFF282018, 0xFF100C08);
    addVitalTriple(a, fillIds[k], fills[k][0], fills[k][1]);
    // A 12 by 12 round icon: dark gold disc of radius 5.5 with the kind's light fill colour inside
    // radius 3.5.
    Canvas icon(12, 12);
    icon.disc(6, 6, 5.5f, kDarkGold);
    icon.disc(6, 6, 3.5f, fills[k][0]);
    // Icon ids step by two: kind 0 goes to 0x06007491, kind 1 to 0x06007493, kind 2 to 0x06007495.
    add(a, k == 0 ? 0x06007491 : k == 1 ? 0x06007493 : 0x06007495, icon);
  }
  // Item-slot underlay.
  Canvas slot(32, 32);
  slot.gradient(0xFF2C2418, 0xFF14100C);
  slot.border(1, kDarkGold);
  add(a, 0x0600109A, slot);
  // Attribute knob: a gold lozenge 37 wide.
  Canvas knob(37, 24);
  // A dark gold body inset 4 pixels, a gold face inset 6, and a 3-pixel ink bar at x 17 to 19 near
  // the middle of the 37-pixel width.
  knob.fill(4, 4, 33, 20, kDarkGold);
  knob.fill(6, 6, 31, 18, kGold);
  knob.fill(17, 4, 20, 20, kInk);
  add(a, 0x06004D34, knob);
  // The choice card of level-up, blessing and chest offers: light parchment, since the offers
  // write their numbers, kinds and detail lines on it in dark ink.
  Canvas card(96, 128);
  // The parchment is drawn first so the later lines and rims sit over it.
  card.gradient(0xFFEEE2C6, 0xFFD6C6A0);
  // Faint ruled lines every 9 pixels from y = 11 to y = 119, thirteen in all, kept 8 pixels clear
  // of each side.
  for (int32_t y = 11; y < 120; y += 9) card.fill(8, y, 88, y + 1, 0xFFE2D4B0);
  card.border(3, kGold);
  // Only a rule at the foot: stretched over a card, one at the head would run through the card's
  // number and a chest's rarity word.
  card.fill(6, 120, 90, 122, kDarkGold);
  // Drawn at 96 by 128 and stored once for every offer card.
  add(a, 0x06006067, card);
}

// Stores the generated layout art: the two page backgrounds, button faces, markers, locks, panels,
// frames, arrows, the swatch place, the slider, the ornament, and the per-heritage and
// per-profession pictures.
void addLayoutArt(SampleArchives& a) {
  Canvas back(64, 64);
  back.gradient(0xFF1C1814, 0xFF100E0C);
  // Faint horizontal lines at y 0, 16, 32 and 48; the background elements tile this 64 by 64 image
  // over 800 by 600.
  for (int32_t i = 0; i < 64; i += 16) back.fill(0, i, 64, i + 1, 0xFF221C16);
  add(a, 0x06400000, back);
  Canvas back2(64, 64);
  back2.gradient(0xFF181C20, 0xFF0C0E10);
  // The second background, used by the creation layout, has vertical lines at the same spacing
  // instead.
  for (int32_t i = 0; i < 64; i += 16) back2.fill(i, 0, i + 1, 64, 0xFF1C2024);
  add(a, 0x06400001, back2);
  // Layout buttons: normal, hovered, pressed, disabled.
  add(a, 0x06401000, buttonFace(0xFF5A3A1C, 0xFF2E1C0C, kGold));
  add(a, 0x06401001, buttonFace(0xFF7A5226, 0xFF3E2812, 0xFFF0D088));
  add(a, 0x06401002, buttonFace(0xFF2E1C0C, 0xFF5A3A1C, kGold));
  add(a, 0x06401003, buttonFace(0xFF34302C, 0xFF1C1A18, 0xFF5A5650));
  // A fifth face that the appearance page's gender buttons show in the chosen state.
  add(a, 0x06401004, buttonFace(0xFFB08A3C, 0xFF6A4E1C, 0xFFF8E8B0));  // a chosen option
  // Markers: a square box, empty and chosen.
  Canvas box(24, 24), chosen(24, 24);
  box.fill(2, 2, 22, 22, kDarkGold);
  box.fill(4, 4, 20, 20, kInk);
  // The chosen marker starts as a copy of the empty box, so both share size and rim and differ
  // only in the 10 by 10 centre.
  chosen = box;
  chosen.fill(7, 7, 17, 17, 0xFFF0C850);
  add(a, 0x06401010, box);
  add(a, 0x06401011, chosen);
  // Locks: locked (dark red) and unlocked (green).
  Canvas locked(20, 20), unlocked(20, 20);
  locked.disc(10, 10, 8, 0xFF602020);
  // The ring covers distances 6 to 8 from the centre, recolouring the disc's outer band as a rim.
  locked.ring(10, 10, 8, 2, kDarkGold);
  unlocked.disc(10, 10, 8, 0xFF30A050);
  unlocked.ring(10, 10, 8, 2, kGold);
  add(a, 0x06401012, locked);
  add(a, 0x06401013, unlocked);
  // Panels and frames.
  Canvas panel(32, 32);
  // Both ends have alpha 0xE0, so the tiled panel lets a little of the page background show
  // through; the list fill below uses 0xF0.
  panel.gradient(0xE0241C14, 0xE01A140E);
  add(a, 0x06401020, panel);
  Canvas list(32, 32);
  list.fillAll(0xF0100C0A);
  add(a, 0x06401021, list);
  // The text boxes' frame (last): stretched over a description box, a small image's rim would
  // grow past the 8-unit inset of the box's wrapped text, so it is drawn four times as large.
  const FrameArt frames[] = {
      {0x06401022, 64, 64}, kValueFrameArt, kCounterFrameArt, kNameFrameArt, {kTextBoxFrame, 256, 256}};
  // Every frame is drawn the same way at its own size: a nearly opaque black inside and a 2-pixel
  // dark gold rim, so its rim stays 2 pixels wide when shown one to one.
  for (const FrameArt& art : frames) {
    Canvas box(art.width, art.height);
    box.fillAll(0xC0080808);
    box.border(2, kDarkGold);
    add(a, art.id, box);
  }
  // Arrows: left and right, normal, hovered, pressed.
  for (int side = 0; side < 2; ++side) {
    // Tone per state index: 0 normal gold, 1 a lighter hovered gold, 2 dark gold for pressed; it
    // colours both the ring and the arrowhead.
    const Argb tones[3] = {kGold, 0xFFF8E0A0, kDarkGold};
    for (int state = 0; state < 3; ++state) {
      Canvas arrow(30, 30);
      // A 30 by 30 ink disc with a 2-pixel rim of the state's tone.
      arrow.disc(15, 15, 14, kInk);
      arrow.ring(15, 15, 14, 2, tones[state]);
      for (int32_t y = 8; y < 22; ++y) {
        // Rows 8 to 21 form a triangle: half is 7 on the centre row 15 and falls to 0 at row 8;
        // row 22 would give -1, so the loop stops at 21.
        const int32_t half = 7 - std::abs(y - 15);
        // The left arrow's point is on the left.
        for (int32_t x = 0; x <= half; ++x) arrow.put(side == 0 ? 19 - x : 11 + x, y, tones[state]);
      }
      // Ids run 0x06401030 to 0x06401032 for the left arrow's three states and 0x06401033 to
      // 0x06401035 for the right, matching appearanceRow's state art.
      add(a, 0x06401030 + static_cast<uint32_t>(side * 3 + state), arrow);
    }
  }
  // A swatch place: a dark ring the colour disc sits in.
  Canvas swatch(32, 32);
  // The ring is centred at (16, 14), two pixels above the canvas centre, and nothing fills its
  // inside.
  swatch.ring(16, 14, 12, 2, kDarkGold);
  add(a, 0x06401040, swatch);
  // The track and knob sizes match the slider element (24 by 85) and its knob child (24 by 21), so
  // both appear one to one.
  Canvas track(24, 85), knob(24, 21);
  track.fill(9, 0, 15, 85, kDarkGold);
  track.fill(11, 2, 13, 83, kInk);
  knob.fill(1, 3, 23, 18, kDarkGold);
  knob.fill(3, 5, 21, 16, kGold);
  add(a, 0x06401041, track);
  add(a, 0x06401042, knob);
  // A gold disc with an ink centre; the profession page's hidden mark shows it.
  Canvas ornament(16, 16);
  ornament.disc(8, 8, 6, kGold);
  ornament.disc(8, 8, 3, kInk);
  add(a, 0x06401050, ornament);
  // Heritage banners and profession pictures: a colour band with a gold frame.
  for (uint32_t h = 0; h < kSampleHeritages.size(); ++h) {
    Canvas banner(120, 30);
    // The same base colour, shaded at 0.9 on top and 0.35 at the bottom, gives each banner a
    // gradient from its own colour.
    banner.gradient(shade(distinctColour(h + 30), 0.9f), shade(distinctColour(h + 30), 0.35f));
    banner.border(1, kGold);
    add(a, 0x06402000 + h, banner);
  }
  // Seven pictures, one for each profession row (Custom and the six class templates); indices r +
  // 50 keep their colours apart from the banners' h + 30.
  for (uint32_t r = 0; r < 7; ++r) {
    Canvas picture(100, 70);
    picture.gradient(shade(distinctColour(r + 50), 0.8f), shade(distinctColour(r + 50), 0.3f));
    // A lighter disc of radius 20 in the middle of the 100 by 70 picture, in the picture's own
    // colour shaded by 1.3.
    picture.disc(50, 35, 20, shade(distinctColour(r + 50), 1.3f));
    picture.border(2, kGold);
    add(a, 0x06402100 + r, picture);
  }
}

// ---- properties and texts ---------------------------------------------------------------------

constexpr uint32_t kTextEntry = 0x101;
// Property ids written into elements; addMasterProperties registers each with a name and the type
// the builders below store it with.
constexpr uint32_t kTooltipEntry = 0x102;
constexpr uint32_t kFonts = 0x103;
constexpr uint32_t kFontColors = 0x104;
constexpr uint32_t kHJustify = 0x105;
constexpr uint32_t kVJustify = 0x106;
// Font and colour lists store their entry under this member id with type 2, as listProperty does.
constexpr uint32_t kArrayMember = 1002;  // members of type 2, as the record writer stores them

// Label texts of the layouts, in 0x23000002.
enum Label : uint32_t {
  // Ids count up by one from here, so kLabelAccount is 0x0A000002 and each name below is the next
  // string of table 0x23000002.
  kLabelTitleSelect = 0x0A000001,
  kLabelAccount,
  kLabelServers,
  kLabelCreate,
  kLabelEnter,
  kLabelDelete,
  kLabelCredits,
  kLabelExit,
  kLabelCharacters,
  kLabelTitleCreate,
  kLabelTabHeritage,
  kLabelTabProfession,
  kLabelTabSkills,
  kLabelTabAppearance,
  kLabelTabSpells,
  kLabelTabSummary,
  kLabelBack,
  kLabelNext,
  kLabelFinish,
  kLabelHelp,
  kLabelRandom,
  kLabelCustom,
  kLabelBowHunter,
  kLabelLifeCaster,
  kLabelWarMage,
  kLabelWayfarer,
  kLabelSoldier,
  kLabelSwashbuckler,
  kLabelSkillCredits,
  kLabelHealth,
  kLabelStamina,
  kLabelMana,
  kLabelFemale,
  kLabelMale,
  kLabelFace,
  kLabelClothes,
  kLabelHairStyle,
  kLabelEyes,
  kLabelNose,
  kLabelMouth,
  kLabelSkin,
  kLabelHeadgear,
  kLabelShirt,
  kLabelPants,
  kLabelFootwear,
  kLabelStartingTown,
  kLabelSkillName,
  // Last label; layoutLabels must give every enumerator a text or the table lacks that id.
  kLabelZero,
};

// Heritage button labels: the heritage names stored under 3, 4 and 5 of 0x23000001.
constexpr uint32_t kHeritageLabel = 3;

// Widens byte by byte, one char16_t per char; every text passed here is plain ASCII, so the
// characters come through unchanged.
std::u16string wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

using Entries = std::vector<std::pair<uint32_t, std::u16string>>;

// Builds the entries of string table 0x23000002: ids 1 to 3 for OK, Cancel and Back, then one text
// per Label.
Entries layoutLabels() {
  const std::pair<Label, const char*> labels[] = {
      {kLabelTitleSelect, "Choose Your Stalwart"}, {kLabelAccount, "Account"},
      {kLabelServers, "Servers"}, {kLabelCreate, "Create"}, {kLabelEnter, "Enter"},
      {kLabelDelete, "Delete"}, {kLabelCredits, "Credits"}, {kLabelExit, "Exit"},
      {kLabelCharacters, "Characters"}, {kLabelTitleCreate, "Create a Stalwart"},
      {kLabelTabHeritage, "Heritage"}, {kLabelTabProfession, "Profession"}, {kLabelTabSkills, "Skills"},
      {kLabelTabAppearance, "Appearance"}, {kLabelTabSpells, "Spells"}, {kLabelTabSummary, "Summary"},
      {kLabelBack, "Back"}, {kLabelNext, "Next"}, {kLabelFinish, "Finish"}, {kLabelHelp, "Help"},
      {kLabelRandom, "Random"}, {kLabelCustom, "Custom"}, {kLabelBowHunter, "Bow Hunter"},
      {kLabelLifeCaster, "Life Caster"}, {kLabelWarMage, "War Mage"}, {kLabelWayfarer, "Wayfarer"},
      {kLabelSoldier, "Soldier"}, {kLabelSwashbuckler, "Swashbuckler"}, {kLabelSkillCredits, "Skill Credits"},
      {kLabelHealth, "Health"}, {kLabelStamina, "Stamina"}, {kLabelMana, "Mana"}, {kLabelFemale, "Female"},
      {kLabelMale, "Male"}, {kLabelFace, "Face"}, {kLabelClothes, "Clothes"}, {kLabelHairStyle, "Hair"},
      {kLabelEyes, "Eyes"}, {kLabelNose, "Nose"}, {kLabelMouth, "Mouth"}, {kLabelSkin, "Skin"},
      {kLabelHeadgear, "Headgear"}, {kLabelShirt, "Shirt"}, {kLabelPants, "Pants"}, {kLabelFootwear, "Footwear"},
      {kLabelStartingTown, "Starting town: Kyrnol"}, {kLabelSkillName, "Skill"}, {kLabelZero, "0"},
  };
  // These three low ids sit below every Label, so they never clash with the enumerated ids.
  Entries entries = {{1, u"OK"}, {2, u"Cancel"}, {3, u"Back"}};
  for (const auto& [id, text] : labels) entries.emplace_back(id, wide(text));
  return entries;
}

// Help, introduction and description texts of the creation pages, all our own words. Lines are
// broken with the two characters backslash and n, as the legacy tables store them.
Entries creationTexts() {
  // Ids 3 to 5 hold the heritage names the heritage page's buttons point at through kHeritageLabel
  // + h.
  Entries entries = {
      {1, u"Velmora's Edge (sample archives)"},
      {2, u"These archives are a stand-in with no legacy content."},
      {3, u"Vale Folk"},
      {4, u"Coastborn"},
      {5, u"Steppe Rider"},
      {0x080E6375, u"Heritage\\nChoose the people your stalwart comes from. Each heritage has its own look and "
                   u"story; every heritage can learn every profession."},
      {0x0236C7EF, u"Profession\\nA profession sets the starting attributes and the skills your stalwart is "
                   u"trained or specialised in. Custom lets you start from a blank slate."},
      {0x01706653, u"Skills\\nThese are the skills your stalwart starts with. Specialised skills grow fastest; "
                   u"untrained skills can be unlocked later with tokens."},
      {0x029124C3, u"Appearance\\nPick a gender, then step through hair, eyes, nose, mouth and skin on the face "
                   u"sheet, and through the garments on the clothes sheet. Swatches choose colours, the slider "
                   u"a shade."},
      {0x0EC3FDAE, u"Spells\\nSpells are learned during runs, not at creation."},
      {0x03C0369F, u"Name your stalwart and check the summary. When everything looks right, press Finish to "
                   u"enter the world."},
      {0x0A100001, u"WARNING: The Olthoi are not among the peoples of these sample archives."},
      {0x0A100002, u"VALE FOLK are farmers and millers of the river valleys, slow to anger and hard to move. "
                   u"They hold a line the way they hold a field: stubbornly, season after season. When the "
                   u"hordes came down the valleys, the Vale Folk were the first to stand."},
      {0x0A100003, u"The COASTBORN grew up on wind-bitten shores and in fishing boats. They read the weather "
                   u"like a book and fight like the tide: they fall back, gather, and come in again harder."},
      {0x0A100004, u"STEPPE RIDERS follow their herds across the open grassland and never stay long in one "
                   u"place. They see trouble coming from a day away and strike before it has found its feet."},
      {0x0A100010, u"BOW HUNTERS strike from afar with bow and arrow and keep their distance from the horde."},
      {0x0A100011, u"LIFE CASTERS mend wounds and ward off harm with the magic of life."},
      {0x0A100012, u"WAR MAGES hurl bolts of fire, frost and lightning into the horde."},
      {0x0A100013, u"WAYFARERS travel light and fast, trusting their legs and their wits."},
      {0x0A100014, u"SOLDIERS stand in the front line, sword in hand and armour on their backs."},
      {0x0A100015, u"SWASHBUCKLERS fight with flair, light blades and quick feet."},
  };
  // What the summary says of each people's women and men and of their names.
  const char16_t* sayings[] = {
      u"Vale Folk women keep the granaries and the ledgers, and are said never to forget a debt.",
      u"Vale Folk men walk to every market and every war, and grumble about both the whole way.",
      u"Vale Folk names are old and plain, handed down with the family plough: Aldo, Berta, Hale, Wenna.",
      u"Coastborn women mend nets and sails, and splice a rope faster than most can tie a knot.",
      u"Coastborn men sing at the oars, swear at the tide and trust nothing that cannot float.",
      u"Coastborn names come from the sea and the shore: Brine, Gull, Marra, Tarn.",
      u"Steppe Rider women ride before they walk and can count a herd at a gallop.",
      u"Steppe Rider men sleep under the open sky and measure a journey in horizons, not miles.",
      u"Steppe Rider names are short and easy to shout across a battlefield: Ard, Kesh, Tamsin, Yul.",
  };
  // The nine sayings go to 0x0A100020 through 0x0A100028, three per heritage in women, men, names
  // order; the Coastborn men's line lands on 0x0A100024.
  uint32_t id = 0x0A100020;
  for (const char16_t* saying : sayings) entries.emplace_back(id++, saying);
  return entries;
}

// ---- layouts -------------------------------------------------------------------------------------

constexpr uint32_t kBaseLayout = 0x21000001;
// The two screen layouts the archives hold besides the base layout their elements inherit from.
constexpr uint32_t kSelectLayout = 0x21000004;
constexpr uint32_t kCreationLayout = 0x21000038;

// Templates of the base layout.
constexpr uint32_t kButtonTemplate = 0x10000001;
// Templates are elements of the base layout; other layouts refer to them by these ids through
// inherit.
constexpr uint32_t kMarkerTemplate = 0x10000002;
constexpr uint32_t kPanelTemplate = 0x10000003;
constexpr uint32_t kTabTemplate = 0x10000004;  // a button template on the button template
// The frame around a figure the pages draw into a value box, a child of the box.
constexpr uint32_t kValueFrame = 0x10000007;

// State ids shared by markers, locks and the gender buttons; the chosen and unchosen pair also
// serves as states of plain button elements.
constexpr uint32_t kUnchosen = 0x10000016;
constexpr uint32_t kChosen = 0x10000017;
constexpr uint32_t kLocked = 0x10000018;
constexpr uint32_t kUnlocked = 0x10000019;

// Legacy colours, 0xAARRGGBB.
constexpr uint32_t kLabelGold = 0xFFF0D8A0;
constexpr uint32_t kTitleGold = 0xFFFFD870;
constexpr uint32_t kPlain = 0xFFE8E0D0;

constexpr uint32_t kBodyFontId = 0x40000009;
constexpr uint32_t kTitleFontId = 0x4000000F;
// Font ids the layouts name: body for buttons and most labels, title for screen titles, small for
// lists and descriptions.
constexpr uint32_t kSmallFontId = 0x40000008;

// Wraps an image id as media of type 5; value2 is 2 when the image should tile and 0 when it is
// drawn once.
UiMediaDesc imageMedia(uint32_t imageId, bool tile = false) {
  UiMediaDesc m;
  m.type = 5;
  m.value = imageId;
  m.value2 = tile ? 2 : 0;
  return m;
}

// A type 2 property holding one integer, the type addMasterProperties gives text entries and
// justification.
UiProperty intProperty(uint32_t id, int32_t value) {
  UiProperty p;
  p.id = id;
  p.type = 2;
  p.value = value;
  return p;
}

// A type 17 list holding one member of type 2; the uint32 value, such as a colour with its high
// bit set, keeps its bits through the int32 cast.
UiProperty listProperty(uint32_t id, uint32_t value) {
  UiProperty p;
  p.id = id;
  p.type = 17;
  p.value = 1;
  p.items.push_back(UiPropertyItem{2, static_cast<int32_t>(value)});
  return p;
}

// An element at (x, y) of size (w, h); a negative size is left out of the record.
UiElementDesc element(uint32_t id, int32_t x, int32_t y, int32_t w = -1, int32_t h = -1) {
  UiElementDesc e;
  e.key = id;
  e.elementId = id;
  e.type = 3;
  e.x = x;
  e.y = y;
  e.baseState.flags = 0x2 | 0x4;
  // Width and height each add their own flag only when given, so an element made with no size,
  // like a marker, writes neither and relies on its template.
  if (w >= 0) {
    e.width = w;
    e.baseState.flags |= 0x8;
  }
  if (h >= 0) {
    e.height = h;
    e.baseState.flags |= 0x10;
  }
  return e;
}

// Appends rather than replaces, so a second call on one element adds a second media entry to its
// base state.
UiElementDesc& withImage(UiElementDesc& e, uint32_t imageId, bool tile = false) {
  e.baseState.media.push_back(imageMedia(imageId, tile));
  return e;
}

// Adds only the properties whose argument is nonzero, so a zero string id, font, colour or
// justification leaves that property out of the element's record.
UiElementDesc& withText(UiElementDesc& e, uint32_t stringId, uint32_t fontId = 0, uint32_t colour = 0,
                        uint8_t hJustify = 0, uint8_t vJustify = 0) {
  if (stringId) e.baseState.properties.push_back(intProperty(kTextEntry, static_cast<int32_t>(stringId)));
  if (fontId) e.baseState.properties.push_back(listProperty(kFonts, fontId));
  if (colour) e.baseState.properties.push_back(listProperty(kFontColors, colour));
  if (hJustify) e.baseState.properties.push_back(intProperty(kHJustify, hJustify));
  if (vJustify) e.baseState.properties.push_back(intProperty(kVJustify, vJustify));
  return e;
}

// Adds a named state; an image id of 0 gives the state no media.
UiElementDesc& withState(UiElementDesc& e, uint32_t stateId, uint32_t imageId) {
  UiStateDesc s;
  s.stateId = stateId;
  if (imageId) s.media.push_back(imageMedia(imageId));
  e.states.push_back(std::move(s));
  return e;
}

// Points the element at an element of the base layout; always kBaseLayout, so a template must live
// there.
UiElementDesc& inherit(UiElementDesc& e, uint32_t baseElement) {
  e.baseLayoutId = kBaseLayout;
  e.baseElementId = baseElement;
  e.type = 0;  // taken from the base
  return e;
}

// A layout button: the template's art and font, its own place, size and label.
UiElementDesc button(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t label,
                     uint32_t base = kButtonTemplate) {
  // The explicit size always overrides the template's, while the art, states and font come from
  // the base element.
  UiElementDesc e = element(id, x, y, w, h);
  inherit(e, base);
  // Only the label's string id is set; font, colour and justification are left to the template.
  withText(e, label);
  return e;
}

// No size is given, so the marker's 24 by 24 comes from the marker template along with its states.
UiElementDesc marker(uint32_t id, int32_t x, int32_t y) {
  UiElementDesc e = element(id, x, y);
  return inherit(e, kMarkerTemplate);
}

// Labels default to horizontal justification 2; callers pass 0 or 3 where they want another.
UiElementDesc label(uint32_t id, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t text, uint32_t fontId = 0,
                    uint32_t colour = 0, uint8_t hJustify = 2) {
  UiElementDesc e = element(id, x, y, w, h);
  return withText(e, text, fontId, colour, hJustify);
}

UiLayoutDesc baseLayout() {
  // All three layouts are 800 by 600, and element positions below are in that space.
  UiLayoutDesc layout{kBaseLayout, 800, 600, {}};
  UiElementDesc b = element(kButtonTemplate, 0, 0, 120, 36);
  withImage(b, 0x06401000);
  // States 1, 2, 3 and 13 map to the normal, hovered, pressed and disabled faces; the base image
  // is the normal face too.
  withState(b, 1, 0x06401000);
  withState(b, 2, 0x06401001);
  withState(b, 3, 0x06401002);
  withState(b, 13, 0x06401003);
  withText(b, 0, kBodyFontId, kLabelGold);
  layout.elements.push_back(b);

  // Starts in kUnchosen, showing the empty box until a state change selects kChosen.
  UiElementDesc m = element(kMarkerTemplate, 0, 0, 24, 24);
  m.defaultState = kUnchosen;
  withState(m, kUnchosen, 0x06401010);
  withState(m, kChosen, 0x06401011);
  layout.elements.push_back(m);

  UiElementDesc p = element(kPanelTemplate, 0, 0, 200, 100);
  // The panel tiles its 32 by 32 image, so it fills any page size without stretching.
  withImage(p, 0x06401020, true);
  layout.elements.push_back(p);

  // A tab is a button template built on the button template: it takes the button's art, states,
  // font and size and only changes the text colour.
  UiElementDesc tab = element(kTabTemplate, 0, 0);
  inherit(tab, kButtonTemplate);
  withText(tab, 0, 0, 0xFFD0B890);
  layout.elements.push_back(tab);
  return layout;
}

// Covers the whole 800 by 600 layout with the tile repeated.
UiElementDesc background(uint32_t id, uint32_t tile) {
  UiElementDesc e = element(id, 0, 0, 800, 600);
  return withImage(e, tile, true);
}

UiLayoutDesc selectLayout() {
  UiLayoutDesc layout{kSelectLayout, 800, 600, {}};
  auto& els = layout.elements;
  els.push_back(background(0x10000390, 0x06400000));
  els.push_back(label(0x10000398, 0, 24, 800, 40, kLabelTitleSelect, kTitleFontId, kTitleGold, 0));
  els.push_back(label(0x1000039B, 20, 70, 400, 24, kLabelAccount, kSmallFontId, kPlain));
  els.push_back(label(0x1000039E, 620, 70, 160, 24, kLabelServers, kSmallFontId, kPlain, 3));
  // The frame inherits the panel template; its children's positions are relative to it, so the
  // heading sits at (210, 106) on screen.
  UiElementDesc frame = element(0x1000039C, 200, 100, 400, 380);
  inherit(frame, kPanelTemplate);
  UiElementDesc heading = label(0x10000399, 10, 6, 380, 24, kLabelCharacters, kBodyFontId, kTitleGold, 0);
  UiElementDesc list = element(0x1000039D, 10, 34, 380, 336);
  withImage(list, 0x06401021, true);
  frame.children = {heading, list};
  els.push_back(frame);
  // The three main buttons sit at x 200, 340 and 480, 140 apart, under the character list.
  els.push_back(button(0x100003A0, 200, 500, 120, 36, kLabelCreate));
  els.push_back(button(0x100003A2, 340, 500, 120, 36, kLabelEnter));
  els.push_back(button(0x1000039F, 480, 500, 120, 36, kLabelDelete));
  els.push_back(button(0x100003A3, 20, 544, 120, 36, kLabelCredits));
  els.push_back(button(0x100003A4, 660, 544, 120, 36, kLabelExit));
  return layout;
}

// Every creation page takes the same 760 by 440 panel rectangle, so the pages overlap and only one
// should be shown at a time.
UiElementDesc page(uint32_t id) {
  UiElementDesc e = element(id, 20, 90, 760, 440);
  return inherit(e, kPanelTemplate);
}

UiElementDesc heritagePage() {
  UiElementDesc p = page(0x100003D1);
  for (uint32_t h = 0; h < kSampleHeritages.size(); ++h) {
    // Buttons stack 50 units apart from y 30; h = 2 puts the third at y 130 with string id 5.
    UiElementDesc b = button(0x10000300 + h, 20, 30 + 50 * static_cast<int32_t>(h), 220, 40, kHeritageLabel + h);
    // Each heritage button gets a marker child with the same id, 0x100003C0.
    b.children.push_back(marker(0x100003C0, 8, 8));
    p.children.push_back(b);
  }
  UiElementDesc banner = element(0x100003BE, 260, 30, 480, 120);
  // One state per heritage, 0x10000200 + h, each showing that heritage's banner; the default is
  // the first.
  for (uint32_t h = 0; h < kSampleHeritages.size(); ++h) withState(banner, 0x10000200 + h, 0x06402000 + h);
  banner.defaultState = 0x10000200;
  p.children.push_back(banner);
  // String id 0 leaves out the text entry, so the box starts empty.
  UiElementDesc text = label(0x100003C4, 260, 160, 480, 270, 0, kBodyFontId, kPlain, 2);
  // The 256 by 256 frame is stretched to this 480 by 270 box.
  withImage(text, kTextBoxFrame);
  p.children.push_back(text);
  return p;
}

// The frame of a value box, as its child at (x, y).
UiElementDesc valueFrame(int32_t x, int32_t y, const FrameArt& art) {
  // Every value frame has the same element id and is sized to its art, so it is drawn one to one.
  UiElementDesc frame = element(kValueFrame, x, y, art.width, art.height);
  return withImage(frame, art.id);
}

// Where a frame of a value figure starts, from the top of the box the figure is drawn `figureTop`
// units into: the digits of the 17-unit figure font span about 3.5 to 14.5 units below where they
// are drawn, so they centre in the frame.
int32_t figureFrameTop(int32_t figureTop, const FrameArt& art) { return figureTop + 9 - art.height / 2; }

// A box the page draws a figure into, `figureTop` units below the box's top and right-aligned to
// its right edge, with the figure centred in a frame at (x, y) of the page.
UiElementDesc valueBox(uint32_t id, int32_t x, int32_t y, const FrameArt& art, int32_t figureTop) {
  // For vitals (figureTop 2) frameTop is -2, so the box moves 2 units down to y + 2 and the frame
  // child at -2 lands back at page y; the figure is drawn at y + 4, its digits centre near y + 13,
  // the frame's middle.
  const int32_t frameTop = figureFrameTop(figureTop, art);
  // The box takes the frame's size; only its top is shifted so that the frame, not the box, sits
  // at y.
  UiElementDesc box = element(id, x, y - frameTop, art.width, art.height);
  box.children.push_back(valueFrame(0, frameTop, art));
  return box;
}

UiElementDesc professionPage() {
  UiElementDesc p = page(0x100003D2);
  const uint32_t labels[] = {kLabelCustom,   kLabelBowHunter, kLabelLifeCaster,  kLabelWarMage,
                             kLabelWayfarer, kLabelSoldier,   kLabelSwashbuckler};
  for (uint32_t r = 0; r < 7; ++r) {
    // Seven rows 38 units apart from y 20, in the order Custom then the six templates, matching
    // the profession pictures.
    UiElementDesc row = button(0x100003D9 + r, 20, 20 + 38 * static_cast<int32_t>(r), 220, 32, labels[r]);
    row.children.push_back(marker(0x100002E9, 8, 4));
    p.children.push_back(row);
  }
  UiElementDesc picture = element(0x100003D8, 260, 24, 200, 140);
  // Picture states 0x10000220 + r each show the profession picture for row r; the default is
  // Custom.
  for (uint32_t r = 0; r < 7; ++r) withState(picture, 0x10000220 + r, 0x06402100 + r);
  picture.defaultState = 0x10000220;
  p.children.push_back(picture);
  UiElementDesc description = label(0x100003E0, 470, 24, 270, 140, 0, kSmallFontId, kPlain, 2);
  withImage(description, kTextBoxFrame);
  p.children.push_back(description);
  for (uint32_t a = 0; a < 6; ++a) {
    // Six attribute rows, 32 units apart from y 176, each a tiled list strip 480 wide.
    UiElementDesc row = element(0x100003E6 + a, 260, 176 + 32 * static_cast<int32_t>(a), 480, 28);
    withImage(row, 0x06401021, true);
    // Every row's lock, spare, mark and value children reuse the same four ids from row to row.
    UiElementDesc lock = element(0x100002EC, 6, 4, 20, 20);
    // Starts locked; the two states switch between the red and green lock art.
    lock.defaultState = kLocked;
    withState(lock, kLocked, 0x06401012);
    withState(lock, kUnlocked, 0x06401013);
    UiElementDesc spare = label(0x100002ED, 110, 0, 30, 28, kLabelZero, kSmallFontId, kPlain);
    UiElementDesc hiddenMark = element(0x100002EE, 120, 4, 16, 16);
    withImage(hiddenMark, 0x06401050);
    // Value label starting at "0", placed against the row's right end (442 + 36 = 478 of 480) with
    // justification 3.
    UiElementDesc value = label(0x100002EF, 442, 0, 36, 28, kLabelZero, kBodyFontId, kPlain, 3);
    row.children = {lock, spare, hiddenMark, value};
    p.children.push_back(row);
  }
  // The vitals' figures come 2 units below their boxes' tops, the counter's 10 below its top.
  const uint32_t vitalLabels[] = {kLabelHealth, kLabelStamina, kLabelMana, kLabelSkillCredits};
  for (uint32_t v = 0; v < 4; ++v) {
    // Rows at y 292, 322, 352 and 382, label on the left and value box at x 150.
    const int32_t y = 292 + 30 * static_cast<int32_t>(v);
    p.children.push_back(label(0x10000310 + v, 20, y, 120, 26, vitalLabels[v], kBodyFontId, kLabelGold));
    // The three vitals get ids 0x100003E3 to 0x100003E5 with figureTop 2; the credit counter gets
    // 0x100003E2 with figureTop 10, so its box starts 6 units above y and its frame still lands at
    // y.
    p.children.push_back(v < 3 ? valueBox(0x100003E3 + v, 150, y, kValueFrameArt, 2)
                               : valueBox(0x100003E2, 150, y, kValueFrameArt, 10));
  }
  return p;
}

UiElementDesc skillsPage() {
  UiElementDesc p = page(0x100003D3);
  UiElementDesc list = element(0x100003F7, 20, 24, 380, 400);
  withImage(list, 0x06401021, true);
  p.children.push_back(list);
  p.children.push_back(label(0x100003FB, 420, 24, 320, 30, kLabelSkillName, kBodyFontId, kTitleGold));
  UiElementDesc description = label(0x100003FC, 420, 60, 320, 300, 0, kSmallFontId, kPlain, 2);
  // label() passes no vertical justification, so it is appended here as a second property;
  // description boxes on other pages without it omit vertical justification.
  description.baseState.properties.push_back(intProperty(kVJustify, 2));
  withImage(description, kTextBoxFrame);
  p.children.push_back(description);
  // The counter's figure comes 20 units right of the label and 2 below its top.
  UiElementDesc credits = label(0x100003F9, 420, 380, 130, 24, kLabelSkillCredits, kBodyFontId, kLabelGold);
  // figureFrameTop(2) with the 26-high counter frame is -2, putting the frame 2 units above the
  // label's top, at x 141 within the label.
  credits.children.push_back(valueFrame(141, figureFrameTop(2, kCounterFrameArt), kCounterFrameArt));
  p.children.push_back(credits);
  return p;
}

UiElementDesc appearanceRow(uint32_t id, int32_t y, uint32_t text) {
  // A 300 by 46 strip with its label text; its y comes from the caller, 52 apart per row.
  UiElementDesc row = label(id, 0, y, 300, 46, text, kBodyFontId, kPlain);
  withImage(row, 0x06401021, true);
  UiElementDesc left = element(0x1000030A, 150, 8, 30, 30);
  UiElementDesc right = element(0x1000030B, 250, 8, 30, 30);
  for (int state = 0; state < 3; ++state) {
    // States 1 to 3 take the normal, hovered and pressed arrow art; the left arrow uses ids
    // 0x06401030 to 0x06401032, the right 0x06401033 to 0x06401035.
    withState(left, static_cast<uint32_t>(state + 1), 0x06401030 + static_cast<uint32_t>(state));
    withState(right, static_cast<uint32_t>(state + 1), 0x06401033 + static_cast<uint32_t>(state));
  }
  // The base state shows the normal art, so the arrows are visible before any state applies.
  withImage(left, 0x06401030);
  withImage(right, 0x06401033);
  row.children = {left, right};
  return row;
}

UiElementDesc appearancePage() {
  UiElementDesc p = page(0x100003D4);
  UiElementDesc female = button(0x100003A7, 20, 24, 140, 34, kLabelFemale);
  UiElementDesc male = button(0x100003A8, 170, 24, 140, 34, kLabelMale);
  // Both gender buttons keep the template's states and add kUnchosen and kChosen, the chosen one
  // showing the highlighted face.
  for (UiElementDesc* b : {&female, &male}) {
    withState(*b, kUnchosen, 0x06401000);
    withState(*b, kChosen, 0x06401004);
  }
  p.children.push_back(female);
  p.children.push_back(male);
  UiElementDesc face = button(0x100003A9, 20, 66, 140, 34, kLabelFace);
  UiElementDesc clothes = button(0x100003AA, 170, 66, 140, 34, kLabelClothes);
  face.children.push_back(marker(0x100002E9, 6, 5));
  clothes.children.push_back(marker(0x100002E9, 6, 5));
  p.children.push_back(face);
  p.children.push_back(clothes);
  // The face and clothes sheets share one rectangle, so only one of them should be visible at a
  // time.
  UiElementDesc faceSheet = element(0x100003AE, 20, 110, 300, 266);
  const uint32_t faceLabels[] = {kLabelHairStyle, kLabelEyes, kLabelNose, kLabelMouth, kLabelSkin};
  for (uint32_t r = 0; r < 5; ++r) {
    faceSheet.children.push_back(appearanceRow(0x100003AF + r, 4 + 52 * static_cast<int32_t>(r), faceLabels[r]));
  }
  p.children.push_back(faceSheet);
  UiElementDesc clothesSheet = element(0x100003B4, 20, 110, 300, 266);
  const uint32_t clothesLabels[] = {kLabelHeadgear, kLabelShirt, kLabelPants, kLabelFootwear};
  for (uint32_t r = 0; r < 4; ++r) {
    clothesSheet.children.push_back(
        appearanceRow(0x100003B5 + r, 4 + 52 * static_cast<int32_t>(r), clothesLabels[r]));
  }
  p.children.push_back(clothesSheet);
  // Nine swatch places 34 units apart along y 390, from x 20 to x 292.
  for (uint32_t i = 0; i < 9; ++i) {
    UiElementDesc place = element(0x1000030F + i, 20 + 34 * static_cast<int32_t>(i), 390, 32, 32);
    withImage(place, 0x06401040);
    p.children.push_back(place);
  }
  UiElementDesc slider = element(0x10000321, 336, 110, 24, 85);
  withImage(slider, 0x06401041);
  // The knob is the slider's child with id 1, starting at its top.
  UiElementDesc knob = element(1, 0, 0, 24, 21);
  withImage(knob, 0x06401042);
  slider.children.push_back(knob);
  p.children.push_back(slider);
  UiElementDesc preview = element(0x100003BB, 420, 24, 320, 400);
  // The preview uses the plain 64 by 64 frame art, stretched to 320 by 400.
  withImage(preview, 0x06401022);
  p.children.push_back(preview);
  return p;
}

UiElementDesc summaryPage() {
  UiElementDesc p = page(0x100003D6);
  // Sized to the name frame art so the frame shows one to one.
  UiElementDesc name = element(0x10000402, 20, 24, kNameFrameArt.width, kNameFrameArt.height);
  withImage(name, kNameFrameArt.id);
  p.children.push_back(name);
  UiElementDesc intro = label(0x10000404, 20, 80, 280, 340, 0, kSmallFontId, kPlain, 2);
  // Adds vertical justification 2 the same way the skills description does.
  intro.baseState.properties.push_back(intProperty(kVJustify, 2));
  withImage(intro, kTextBoxFrame);
  p.children.push_back(intro);
  UiElementDesc preview = element(0x10000406, 310, 24, 200, 400);
  withImage(preview, 0x06401022);
  p.children.push_back(preview);
  UiElementDesc details = element(0x10000400, 520, 24, 220, 400);
  withImage(details, 0x06401021, true);
  p.children.push_back(details);
  // The starting-town text appears twice, under the name field and above the preview.
  p.children.push_back(label(0x10000403, 20, 60, 280, 18, kLabelStartingTown, kSmallFontId, kPlain));
  p.children.push_back(label(0x10000494, 310, 4, 200, 18, kLabelStartingTown, kSmallFontId, kPlain));
  return p;
}

UiLayoutDesc creationLayout() {
  UiLayoutDesc layout{kCreationLayout, 800, 600, {}};
  auto& els = layout.elements;
  els.push_back(background(0x100003C1, 0x06400001));
  els.push_back(label(0x100003C2, 0, 4, 800, 36, kLabelTitleCreate, kTitleFontId, kTitleGold, 0));
  const uint32_t tabLabels[] = {kLabelTabHeritage,   kLabelTabProfession, kLabelTabSkills,
                                kLabelTabAppearance, kLabelTabSpells,     kLabelTabSummary};
  for (uint32_t i = 0; i < 6; ++i) {
    // Six tabs 126 units apart from x 25, each 120 wide, the last ending at x 775; they use the
    // tab template's colour.
    els.push_back(button(0x100003EF + i, 25 + 126 * static_cast<int32_t>(i), 46, 120, 34, tabLabels[i], kTabTemplate));
  }
  els.push_back(heritagePage());
  els.push_back(professionPage());
  els.push_back(skillsPage());
  els.push_back(appearancePage());
  // The spells page is an empty panel with no children.
  els.push_back(page(0x100003D5));
  els.push_back(summaryPage());
  els.push_back(button(0x100003CA, 20, 544, 110, 36, kLabelExit));
  els.push_back(button(0x100003C9, 140, 544, 110, 36, kLabelHelp));
  els.push_back(button(0x100003CB, 260, 544, 110, 36, kLabelRandom));
  els.push_back(button(0x100003C6, 540, 544, 110, 36, kLabelBack));
  els.push_back(button(0x100003C7, 670, 544, 110, 36, kLabelNext));
  // Next and Finish share one place, so only one of them should be visible at a time.
  els.push_back(button(0x100003C8, 670, 544, 110, 36, kLabelFinish));
  return layout;
}

}  // namespace

// Kit art first, then layout art; their ids do not overlap, so the order does not change the
// result.
void addUiArt(SampleArchives& a) {
  addKitArt(a);
  addLayoutArt(a);
}

// Registers each UI property id with its name and type; the types match what the builders write, 2
// for single integers and 17 for the font and colour lists.
void addMasterProperties(SampleArchives& a) {
  a.portal.add(kMasterPropertyId,
               test::masterPropertyRecord({{kTextEntry, "UICore_Text_entry"},
                                           {kTooltipEntry, "UICore_Element_tooltip_entry"},
                                           {kFonts, "UICore_Text_fonts"},
                                           {kFontColors, "UICore_Text_font_colors"},
                                           {kHJustify, "UICore_Text_horizontal_justification"},
                                           {kVJustify, "UICore_Text_vertical_justification"},
                                           {kArrayMember, "UICore_Array_entry"}},
                                          {{kTextEntry, 2},
                                           {kTooltipEntry, 2},
                                           {kFonts, 17},
                                           {kFontColors, 17},
                                           {kHJustify, 2},
                                           {kVJustify, 2},
                                           {kArrayMember, 2}}));
}

// Creation texts go to 0x23000001 and layout labels to 0x23000002, the two tables the layouts'
// string ids point into.
void addUiStringTables(SampleArchives& a) {
  a.local.add(0x23000001, test::stringTableRecord(0x23000001, 0, creationTexts()));
  a.local.add(0x23000002, test::stringTableRecord(0x23000002, 0, layoutLabels()));
}

// The base layout is stored alongside the other two because their inherited elements name it by
// kBaseLayout.
void addUiLayouts(SampleArchives& a) {
  a.local.add(kBaseLayout, test::uiLayoutRecord(baseLayout()));
  a.local.add(kSelectLayout, test::uiLayoutRecord(selectLayout()));
  a.local.add(kCreationLayout, test::uiLayoutRecord(creationLayout()));
}

}  // namespace ve::sample
