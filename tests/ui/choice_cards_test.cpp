// The choice cards' dark texts against the sample set's card art under every tint they are drawn
// with: the art must be light enough for them to read.
#include "ui/run/choice_cards.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "dat/dat_cache.hpp"
#include "dat/dat_set.hpp"
#include "tests/support/sample_archives.hpp"

namespace ve {
namespace {

struct Rgb {
  double r = 0, g = 0, b = 0;
};

// Relative luminance of an sRGB colour with channels 0..255.
double luminance(Rgb c) {
  auto linear = [](double v) {
    v /= 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
}

double contrast(Rgb a, Rgb b) {
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A packed 0xAABBGGRR colour.
Rgb unpacked(uint32_t c) { return {double(c & 0xFF), double((c >> 8) & 0xFF), double((c >> 16) & 0xFF)}; }

Rgb tinted(Rgb c, uint32_t tint) {
  const Rgb t = unpacked(tint);
  return {c.r * t.r / 255.0, c.g * t.g / 255.0, c.b * t.b / 255.0};
}

// The card art of the sample set; null when the set could not be made.
std::shared_ptr<TextureImage> sampleCardArt() {
  std::string error;
  const auto folder = test::sampleArchives(VE_SAMPLE_EXE, &error);
  EXPECT_FALSE(folder.empty()) << error;
  if (folder.empty()) return nullptr;
  DatSet set(folder);
  DatCache cache(&set);
  return cache.image(cardart::kImage);
}

TEST(ChoiceCards, DarkTextsReadOnTheSampleCardArt) {
  const auto image = sampleCardArt();
  ASSERT_NE(image, nullptr);
  Rgb average;
  const size_t count = static_cast<size_t>(image->rgba.width) * image->rgba.height;
  ASSERT_GT(count, 0u);
  for (size_t i = 0; i < count; ++i) {
    average.r += image->rgba.pixels[i * 4] / double(count);
    average.g += image->rgba.pixels[i * 4 + 1] / double(count);
    average.b += image->rgba.pixels[i * 4 + 2] / double(count);
  }
  struct Card {
    const char* kind;
    uint32_t tints[2];
    std::vector<uint32_t> texts;
  };
  const Card cards[] = {
      {"level-up",
       {cardart::kTint, cardart::kTintHovered},
       {cardart::kNumber, cardart::kTag, cardart::kLine}},
      {"blessing",
       {cardart::kBlessingTint, cardart::kBlessingTintHovered},
       {cardart::kNumber, cardart::kBlessingTag, cardart::kLine}},
      {"chest",
       {cardart::kTint, cardart::kTintHovered},
       {cardart::kNumber, cardart::kItemName, cardart::kSlot, cardart::kOwned, cardart::kNew}},
  };
  // 3:1, the least contrast text may have.
  for (const Card& card : cards) {
    for (const uint32_t tint : card.tints) {
      for (const uint32_t text : card.texts) {
        EXPECT_GE(contrast(tinted(average, tint), unpacked(text)), 3.0)
            << card.kind << " text " << std::hex << text << " under tint " << tint;
      }
    }
  }
}

// The card art is stretched over cards of two heights; its dark rules must stay clear of the
// number and the chest's rarity word, which are drawn near the card's top.
TEST(ChoiceCards, TheSampleCardArtsRulesMissTheTopTexts) {
  const auto image = sampleCardArt();
  ASSERT_NE(image, nullptr);
  const int32_t width = image->rgba.width;
  const int32_t height = image->rgba.height;
  ASSERT_GT(width, 0);
  // A row is a rule when its middle half is dark.
  auto darkRow = [&](int32_t y) {
    double sum = 0.0;
    int32_t count = 0;
    for (int32_t x = width / 4; x < width * 3 / 4; ++x, ++count) {
      const uint8_t* p = &image->rgba.pixels[(static_cast<size_t>(y) * width + x) * 4];
      sum += luminance({double(p[0]), double(p[1]), double(p[2])});
    }
    return sum / count < 0.3;
  };
  struct Card {
    const char* kind;
    float height;        // in u
    float textsBottom;   // the top texts span 10 u down to here
  };
  // The number: 26 u from 10 u; the chest's rarity word: 28 u centred at 30 u.
  const Card cards[] = {{"level-up", 190.0f, 36.0f}, {"chest", 300.0f, 44.0f}};
  size_t rules = 0;
  for (int32_t y = 0; y < height; ++y) {
    if (!darkRow(y)) continue;
    ++rules;
    for (const Card& card : cards) {
      // The art is drawn inset by 2.5 u on every side.
      const float top = 2.5f + (card.height - 5.0f) * static_cast<float>(y) / static_cast<float>(height);
      const float bottom = 2.5f + (card.height - 5.0f) * static_cast<float>(y + 1) / static_cast<float>(height);
      EXPECT_TRUE(bottom <= 10.0f || top >= card.textsBottom)
          << card.kind << ": art row " << y << " lies at " << top << " u, under the top texts";
    }
  }
  EXPECT_GT(rules, 0u) << "the art's frame rows are dark";
}

}  // namespace
}  // namespace ve
