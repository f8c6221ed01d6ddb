/*
 * Targets age or slide on each tick and are respawned in place, whether they expire or are shot;
 * both paths end in Reset, which alone turns a raised BonusPending into a bonus.
 */
#include "UWobbon.h"

#include <algorithm>

bool BonusPending = false;

namespace {
constexpr std::int32_t SpawnRangeX = 715;  // 714 + 85 = 799: the box always fits the field
constexpr std::int32_t SpawnRangeY = 475;  // 474 + 125 = 599
constexpr std::int32_t BonusStep = 2;
constexpr std::int32_t BonusExitX = 715;
}  // namespace

TWobbon::TWobbon() { Reset(); }

void TWobbon::Reset() {
  if (BonusPending) {
    Fade = 255;
    X = 0;
    Y = 0;
    Kind = wkBonus;
    BonusPending = false;
  } else {
    Fade = 0;
    X = Random(SpawnRangeX);
    Y = Random(SpawnRangeY);
    Kind = wkNormal;
  }
}

TWobbonList::TWobbonList() { FItems.push_back(std::make_unique<TWobbon>()); }

TWobbonList::~TWobbonList() {
  for (auto& item : FItems) item.reset();
}

std::int32_t TWobbonList::Count() const { return static_cast<std::int32_t>(FItems.size()); }

// A negative index becomes a huge size_t, so at() throws for it too.
TWobbon& TWobbonList::Items(std::int32_t Index) const {
  return *FItems.at(static_cast<std::size_t>(Index));
}

void TWobbonList::Update() {
  for (auto& item : FItems) {
    TWobbon& w = *item;
    switch (w.Kind) {
      case wkNormal:
        // Tested before the increment, as a byte would wrap from 255 to 0; a target left alone
        // respawns on its 256th tick.
        if (w.Fade == 255)
          w.Reset();
        else
          ++w.Fade;
        break;
      case wkBonus:
        w.X += BonusStep;
        // From 0 in steps of 2, X reaches 714, then 716 on tick 358 and respawns.
        if (w.X >= BonusExitX) w.Reset();
        break;
      case wkNone:
        break;
    }
  }
}

TWobbonKind TWobbonList::HitTest(std::int32_t px, std::int32_t py) {
  const auto hit = std::find_if(FItems.begin(), FItems.end(), [&](const std::unique_ptr<TWobbon>& item) {
    return item->X <= px && px < item->X + WobbonHitWidth && item->Y <= py && py < item->Y + WobbonHitHeight;
  });
  if (hit == FItems.end()) return wkNone;
  TWobbon& target = **hit;
  // Copied first because Reset overwrites Kind.
  const TWobbonKind kind = target.Kind;
  target.Reset();
  if (Count() < MaxWobbons) FItems.push_back(std::make_unique<TWobbon>());
  return kind;
}
