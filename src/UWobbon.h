// The targets: where they appear, how they age or move each tick, how a shot hits them and how
// their number grows. Knows nothing of windows, time, drawing or sound; its one outside need is
// the random generator.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/System.h"

using namespace vcl;  // the game is written against the platform's names, as designed

enum TWobbonKind : std::uint8_t {
  wkNone = 0,    // no target: only ever the answer to a shot that hits nothing
  wkNormal = 1,  // stands still and fades from black to white, then is replaced
  wkBonus = 2,   // red, slides right along the top edge
};
static_assert(sizeof(TWobbonKind) == 1, "a target's kind is stored in one byte");

// While true, the next Reset of any target makes it the bonus target and clears the flag.
// Raised by the shot handler after every tenth point; one flag, not a counter.
extern bool BonusPending;

class TWobbon : public TObject {
public:
  std::int32_t X = 0;      // left edge of the box, client pixels
  std::int32_t Y = 0;      // top edge of the box, client pixels
  std::uint8_t Fade = 0;   // a normal target's grey level and age in ticks; 255 for the bonus
  TWobbonKind Kind = wkNone;

  // Create: a new target spawns exactly as a respawned one does, BonusPending included.
  TWobbon();
  // Respawns the target in place: the bonus at (0, 0) if one is pending, else a normal target
  // with Fade 0 somewhere its 85 x 125 box fits in the field.
  void Reset();
};

// The box a shot is tested against, from the target's (X, Y): the same for both kinds.
constexpr std::int32_t WobbonHitWidth = 85;
constexpr std::int32_t WobbonHitHeight = 125;

// Owns every target. Targets are only appended, never removed or moved, so each keeps its index;
// index order is the order of ticking, hit testing and drawing.
class TWobbonList : public TObject {
public:
  static constexpr std::int32_t MaxWobbons = 5;

  TWobbonList();             // Create: starts with one target
  ~TWobbonList() override;   // Destroy: frees the targets from index 0 upward

  std::int32_t Count() const;
  TWobbon& Items(std::int32_t Index) const;  // 0 .. Count() - 1; throws std::out_of_range past it

  // One simulation tick over every target, in index order.
  void Update();
  // One shot at client point (px, py): the first target whose box holds the point is respawned,
  // a target is appended while there are fewer than five, and the hit target's kind returned.
  TWobbonKind HitTest(std::int32_t px, std::int32_t py);

private:
  std::vector<std::unique_ptr<TWobbon>> FItems;
};
