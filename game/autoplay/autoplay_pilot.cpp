// The autoplay's pilot (see autoplay_pilot.h). In this file, in order:
//   tuning          the constants of the plan and the steering, each with what it stands for
//   flights         Flight (one candidate flight and its commitments), Move (one step of the
//                   game's motion through FlightModel), FlightOf (the flight as things stand)
//   Search          the beam search over one plan: the cluster's width, the commitments to a
//                   gate, pickup or pole side, Advance (one step and the choices it branches
//                   into), PassPole (a branch per side of a moving pole), End (scoring a flight)
//   AutoplayPilot   PredictStep, NewLevel, Observe (the climb learned beyond the model), Plan
//                   (both searches, the best ending kept), PoleXAfter and PassPole (a moving
//                   pole's sweep), PoppedShare, SteerX (the plan turned into an x across the lane)

#include "game/autoplay/autoplay_pilot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <tuple>

#include "game/gameplay/course_objects.h"
#include "game/gameplay/flight_model.h"
#include "game/gameplay/obstacles.h"
#include "platform/scene/scene_object.h"

namespace {

using Kind = CourseFeature::Kind;

// The character's trigger volume around its position (feet at y): what course volumes see.
constexpr float HALF_WIDE = 0.8f;
constexpr float BELOW = 0.2f, ABOVE = 2.2f;
// The cluster floats this far above the character, spread about this much around it.
constexpr float CLUSTER_LOW = 6, CLUSTER_HIGH = 13;
// The character's motion (lift, take-off ramp, big fall, speed boost, a jump pad's throw, the
// ceiling) is the game's own: FlightModel.
// The height the flight is kept around: high in the gates, so the cluster above the character
// floats over the poles (14 high).
constexpr float CRUISE_Y = 10;
constexpr float STEP = 0.1f;
// How far below a block's top the character's feet may meet its front and still get onto it.
constexpr float CLIMB = 1.5f;
// Met deeper than this the climb is a gamble: the character may as well go under the block.
constexpr float DEEP_CLIMB = 1.0f;
constexpr float GIVE_UP_AFTER = 150;
constexpr size_t BEAM = 48;
// The heights a second, wider search keeps flights around when the first finds no win.
constexpr float FALLBACK_HEIGHTS[] = {2, 5, 8, 11, 13};
// The balloons close on their point above the character at this share of the distance a
// second, so the cluster trails speed / 3 units behind it and follows a sideways move late.
constexpr float BALLOON_LAG = 1.0f / 3;
constexpr float BALLOON_RADIUS = 0.5f;
// Room kept between the pole and the character, and between the pole and the outer balloons.
constexpr float BODY_MARGIN = 0.35f, CLUSTER_MARGIN = 0.3f;
// The character is at a pole's side this long before it reaches the pole, so the cluster has
// come across behind it.
constexpr float POLE_LEAD = 0.45f;
// Leaving a pole's side early so as to make the next gate brushes the cluster on the pole; the
// side is given up by at most this much.
constexpr float MOST_BRUSH = 2;
// A gate or a side the finger cannot get the character to in time counts as this many edges.
constexpr int UNREACHABLE_RISK = 5;
// Through a gate the character's volume goes this far into it, and keeps this far off the
// others of its row.
constexpr float GATE_DEPTH = 0.6f, GATE_CLEAR = 0.35f;
// A stretch the character must be in this wide is no gate: it keeps to the side of the next.
constexpr float WIDE = 4;
// Seconds spared when setting out for a gate from a keep-out that gives way to it.
constexpr float SET_OUT = 0.15f;
constexpr float REACH_SHARE = 0.7f;
// A crossing that needs more than this share of what the finger can do in time is a tight one.
constexpr float TIGHT_SHARE = 0.6f;
// A flight that ends in the finish boxes less than this far below their top loses this much
// score a unit short: a box or two lower beats the top one at its edge.
constexpr float FINISH_HEADROOM = 4, HEADROOM_WEIGHT = 15;
// The climb seen beyond the model is followed at this share a plan, up to this much.
constexpr float CLIMB_BIAS_SHARE = 0.3f, CLIMB_BIAS_MOST = 1.5f;

bool Overlaps(float y, const CourseBox& b) {
    return y + ABOVE > b.min.y && y - BELOW < b.max.y;
}

// A flight counts on meeting a gate or a pickup only with this much to spare: the plan is a
// prediction, and a cluster that loses a balloon or two sinks a little.
constexpr float SURE = 1.0f;
bool SurelyOverlaps(float y, const CourseBox& b) {
    return y + ABOVE > b.min.y + SURE && y - BELOW < b.max.y - SURE;
}

struct CommitLink {
    PilotCommit commit;
    std::shared_ptr<const CommitLink> parent;
};

struct Flight {
    float z = 0, y = 0, t = 0;
    int n = 0;
    bool grounded = false;
    float groundTop = 0;
    float rampU = 1;
    float fallMul = 1, fallU = -1;
    float air = 14, airFrom = 14, airU = -1;
    // A jump pad's throw under way (0..1 of its second), -1 for none.
    float throwU = -1;
    size_t next = 0;
    bool done = false, won = false, secret = false;
    // Ended far above the finish: nothing brings the character down again, so the level would
    // never end.
    bool flownOver = false;
    float factor = 0;
    // Gates met only at their very edge, where a small sink would miss them.
    int risk = 0;
    // Ending near the top of the finish boxes: a cluster that climbs a little faster than the
    // model floats over them all.
    float edge = 0;
    // Where the last gate, pickup or pole side leaves the character across the lane, and the
    // depth up to which it holds.
    float xlo = 0, xhi = 0, zFree = 0;
    // When the last of those is a side of a pole: the side, how near the pole's sweep comes to
    // it, how far the character may go towards the pole, and the cluster's size.
    struct Side {
        bool on = false, left = false;
        float sweep = 0, body = 0, radius = 0, reach = 0;
    } side;
    std::shared_ptr<const CommitLink> commits;

    // The climb the character has been seen to make beyond the model (ClimbBias), until the
    // flight next touches ground.
    float bias = 0;
    float VerticalSpeed(float lift) const {
        if (grounded) return 0;
        return FlightModel::LiftSpeed(lift, n) * FlightModel::RampAt(rampU) * fallMul + bias;
    }
    void Commit(PilotCommit c) { commits = std::make_shared<CommitLink>(CommitLink{c, commits}); }
    float Score() const {
        if (!done) return -1e6f;
        if (!won) return (flownOver ? -30000 : -20000) + z;
        return 10000 + (secret ? 2000 : 0) + factor * 100 + std::min(n, 300) * 0.01f -
               static_cast<float>(risk) * 60 - edge;
    }
};

// One step of dt seconds of the flight's motion, by the game's own rules. On the ground the
// flight keeps to the top of its ground (the game presses the character into it, and the ground
// holds it).
void Move(Flight& f, const PilotView& view, float dt) {
    FlightModel::State s;
    s.position = {0, f.y, f.z};
    s.grounded = f.grounded;
    s.balloons = f.n;
    s.balloonLift = view.lift;
    s.ramp = FlightModel::RampAt(f.rampU);
    s.fallMultiplier = f.fallMul;
    s.groundSpeed = view.groundSpeed;
    s.airSpeed = f.air;
    s.halfWidth = view.halfWidth;
    s.ceiling = view.ceiling;
    Vec3 next = FlightModel::Step(s, 0, 0, dt);
    if (f.grounded) {
        next.y = f.groundTop;
    } else {
        next.y = std::min(next.y + f.bias * dt, view.ceiling);
        f.rampU += dt / FlightModel::RAMP_SECONDS;
        if (f.fallU >= 0) {
            f.fallU += dt / FlightModel::BIG_FALL_SECONDS;
            f.fallMul = 1 + (FlightModel::BIG_FALL_MULTIPLIER - 1) * FlightModel::Ease(f.fallU);
        }
        if (f.airU >= 0) {
            f.airU = std::min(1.0f, f.airU + dt / FlightModel::BOOST_SECONDS);
            f.air = f.airFrom + (FlightModel::BOOSTED_SPEED_IN_AIR - f.airFrom) * f.airU;
        }
    }
    f.y = next.y;
    f.z = next.z;
    if (f.throwU >= 0) {
        const float u = std::min(1.0f, f.throwU + dt / FlightModel::THROW_SECONDS);
        const float done = FlightModel::Ease(u) - FlightModel::Ease(f.throwU);
        f.y = std::min(f.y + FlightModel::THROW_UP * done, view.ceiling);
        f.z += view.groundSpeed * done;
        f.throwU = u >= 1 ? -1 : u;
    }
    f.t += dt;
}

// The flight as the character stands now.
Flight FlightOf(const PilotView& view) {
    Flight f;
    f.z = view.position.z;
    f.y = view.position.y;
    f.n = view.balloons;
    f.grounded = view.grounded;
    f.groundTop = view.position.y;
    f.fallMul = view.fallMultiplier;
    f.air = view.airSpeed;
    f.rampU = FlightModel::RampProgress(view.ramp);
    return f;
}

struct Search {
    const std::vector<CourseFeature>& course;
    const PilotView& view;
    // The moving poles as they are now and were a frame ago.
    const std::map<const void*, float>& poleX;
    const std::map<const void*, float>& lastPoleX;
    std::vector<Flight> finished;
    // The few features every step looks at, apart from the walk along the course.
    std::vector<const CourseFeature*> grounds, deathZones;
    bool fallResets = false;
    // The top of the highest finish box.
    float finishTop = -1e9f;

    // How far past a feature the character still has to do with it: a pole until the cluster
    // trailing behind has gone by.
    float Behind(const CourseFeature& c) const {
        if (c.kind != Kind::Pole) return HALF_WIDE;
        return (view.clusterHigh.z - view.clusterLow.z) / 2 + BALLOON_RADIUS +
               std::max(view.airSpeed, view.groundSpeed) * BALLOON_LAG;
    }

    float Speed(const Flight& f) const { return std::max(1.0f, f.grounded ? view.groundSpeed : f.air); }

    // The cluster's half width across the lane with n balloons (it grows as their volume).
    float HalfSpan(int n) const {
        const float seen = (view.clusterHigh.x - view.clusterLow.x) / 2;
        if (view.balloons <= 0 || n <= 0) return seen;
        return seen * std::cbrt(static_cast<float>(n) / static_cast<float>(view.balloons));
    }

    // A gate, pickup or pole side the character must be in. When the finger cannot bring the
    // character there from the last one in time, a pole's side just before is left early (the
    // cluster brushes the pole and loses what it pops); what is still short counts against the
    // flight.
    void CommitMust(Flight& f, const PilotCommit& c, Flight::Side side = {}) const {
        const float gap = std::max({0.0f, c.xmin - f.xhi, f.xlo - c.xmax});
        const float time = (c.zmin - f.zFree) / Speed(f);
        float shortBy = gap - view.dragSpeed * REACH_SHARE * std::max(0.0f, time);
        const Flight::Side& last = f.side;
        if (shortBy > 0 && last.on && f.commits && (last.left ? c.xmin > f.xhi : c.xmax < f.xlo)) {
            PilotCommit relaxed = f.commits->commit;
            float& bound = last.left ? relaxed.xmax : relaxed.xmin;
            const float wanted =
                last.left ? std::min(bound + shortBy, last.body) : std::max(bound - shortBy, last.body);
            const float given = std::min(MOST_BRUSH, std::abs(wanted - bound));
            if (given > 0) {
                const float before =
                    AutoplayPilot::PoppedShare(last.radius, last.reach, std::abs(last.sweep - bound));
                bound += last.left ? given : -given;
                const float after =
                    AutoplayPilot::PoppedShare(last.radius, last.reach, std::abs(last.sweep - bound));
                f.n -= static_cast<int>(std::ceil(std::max(0.0f, after - before) * static_cast<float>(f.n)));
                f.commits = std::make_shared<CommitLink>(CommitLink{relaxed, f.commits->parent});
                f.xlo = relaxed.xmin;
                f.xhi = relaxed.xmax;
                shortBy -= given;
            }
        }
        if (shortBy > 0) f.risk += UNREACHABLE_RISK;
        // A crossing that takes most of the road there is a near thing: a finger a little late
        // (or a cluster a little slow past a pole) brushes the gate beside it.
        else if (gap > 0 && gap > view.dragSpeed * REACH_SHARE * TIGHT_SHARE * std::max(0.0f, time))
            f.risk += 1;
        if (time < 0 && gap <= 0) {
            f.xlo = std::max(f.xlo, c.xmin);
            f.xhi = std::min(f.xhi, c.xmax);
        } else {
            f.xlo = c.xmin;
            f.xhi = c.xmax;
        }
        f.zFree = std::max(f.zFree, c.zmax);
        f.side = side;
        f.Commit(c);
    }

    // A pole ahead: the flight goes by on each side where the character keeps off it, as far
    // from where the pole will be while the cluster goes by as the cluster needs to be clear of
    // it or the lane allows (losing what the pole pops of the cluster then).
    void PassPole(Flight cur, const CourseFeature& c, std::vector<Flight>& live) {
        float x = c.box.Center().x, previous = x, width = 0;
        if (c.pole) {
            const SpikedPoleObstacle* pole = c.pole.Get();
            const auto now = pole ? poleX.find(pole) : poleX.end();
            if (now == poleX.end()) {
                live.push_back(std::move(cur));
                return;
            }
            const auto last = lastPoleX.find(pole);
            x = now->second;
            previous = last == lastPoleX.end() ? x : last->second;
            width = pole->movementWidth;
        }
        const float speed = Speed(cur);
        const float seconds = cur.t + (c.box.min.z - cur.z) / speed;
        const AutoplayPilot::PolePass pass =
            AutoplayPilot::PassPole(c.box, x, previous, width, seconds, speed, cur.y, view);
        if (!pass.meets) {
            live.push_back(std::move(cur));
            return;
        }
        const float hw = view.halfWidth;
        const float radius = HalfSpan(cur.n) + BALLOON_RADIUS;
        const float reach = (c.box.max.z - c.box.min.z) / 2 + BALLOON_RADIUS;
        const float clear = radius + reach + CLUSTER_MARGIN;
        bool any = false;
        for (const bool left : {true, false}) {
            const float body = left ? pass.bodyLeftMax : pass.bodyRightMin;
            if (left ? body < -hw : body > hw) continue;
            float bound = body;
            Flight::Side side{true, left, left ? pass.sweepMin : pass.sweepMax, body, radius, reach};
            if (pass.cluster)
                bound = left ? std::min(body, pass.sweepMin - clear) : std::max(body, pass.sweepMax + clear);
            else
                side.on = false;
            bound = std::clamp(bound, -hw, hw);
            Flight f = cur;
            if (pass.cluster) {
                const float share = AutoplayPilot::PoppedShare(radius, reach, std::abs(side.sweep - bound));
                const int popped = static_cast<int>(std::ceil(share * static_cast<float>(f.n)));
                if (popped > 0) f.risk += 1;
                f.n -= popped;
                if (f.n <= 0) {
                    End(std::move(f), false);
                    continue;
                }
            }
            PilotCommit m;
            m.zmin = pass.zmin - POLE_LEAD * speed;
            m.zmax = pass.zmax;
            m.xmin = left ? -hw : bound;
            m.xmax = left ? bound : hw;
            m.side = true;
            // Still held by a gate or a pickup where the side would begin: the side begins once
            // the finger can have brought the character over from it, the cluster coming
            // across a little later than it would like.
            if (f.zFree > m.zmin) {
                const float gap = std::max({0.0f, m.xmin - f.xhi, f.xlo - m.xmax});
                const float over = f.zFree + gap / (view.dragSpeed * REACH_SHARE) * speed;
                m.zmin = std::min(std::max(m.zmin, over), pass.zmin);
            }
            CommitMust(f, m, side);
            live.push_back(std::move(f));
            any = true;
        }
        if (!any) End(std::move(cur), false);
    }

    // Through gate i of the row of gates [from, to): well into it, and off the others.
    PilotCommit InGate(size_t from, size_t to, size_t i) const {
        const CourseBox& g = course[i].box;
        PilotCommit c = Must(g, 0);
        c.xmin = g.min.x + GATE_DEPTH - HALF_WIDE;
        c.xmax = g.max.x - GATE_DEPTH + HALF_WIDE;
        for (size_t j = from; j < to; ++j) {
            if (j == i) continue;
            const CourseBox& other = course[j].box;
            if (other.Center().x > g.Center().x)
                c.xmax = std::min(c.xmax, other.min.x - HALF_WIDE - GATE_CLEAR);
            else
                c.xmin = std::max(c.xmin, other.max.x + HALF_WIDE + GATE_CLEAR);
        }
        c.xmin = std::max(c.xmin, -view.halfWidth);
        c.xmax = std::min(c.xmax, view.halfWidth);
        if (c.xmin > c.xmax) c.xmin = c.xmax = std::clamp(g.Center().x, -view.halfWidth, view.halfWidth);
        return c;
    }

    PilotCommit Must(const CourseBox& b, float inset) const {
        PilotCommit c;
        c.zmin = b.min.z - 1;
        c.zmax = b.max.z + 1;
        c.xmin = std::max(b.min.x + inset, -view.halfWidth);
        c.xmax = std::min(b.max.x - inset, view.halfWidth);
        if (c.xmin > c.xmax) c.xmin = c.xmax = std::clamp(b.Center().x, -view.halfWidth, view.halfWidth);
        return c;
    }
    // Over box's middle, within reach either side of it.
    PilotCommit MustMiddle(const CourseBox& b, float reach) const {
        PilotCommit m = Must(b, 0);
        const float mid = b.Center().x;
        m.xmin = std::max(m.xmin, mid - reach);
        m.xmax = std::min(m.xmax, mid + reach);
        return m;
    }
    static PilotCommit Avoid(const CourseBox& b, float margin, bool soft = false) {
        PilotCommit c;
        c.zmin = b.min.z - 1;
        c.zmax = b.max.z + 1;
        c.xmin = b.min.x - margin;
        c.xmax = b.max.x + margin;
        c.must = false;
        c.soft = soft;
        return c;
    }

    void End(Flight f, bool won, float factor = 0, bool secret = false) {
        f.done = true;
        f.won = won;
        f.factor = factor;
        f.secret = secret;
        finished.push_back(std::move(f));
    }

    // The best finish box the character can reach at height y, or 0.
    float FinishFactor(const Flight& f, size_t from) const {
        float best = 0;
        for (size_t i = from; i < course.size(); ++i)
            if (course[i].kind == Kind::FinishBox && Overlaps(f.y, course[i].box) &&
                course[i].box.min.z < course[from].box.max.z + 3)
                best = std::max(best, course[i].factor);
        return best;
    }

    // Moves f by one step; appends the flights its choices branch into to out.
    void Advance(Flight f, std::vector<Flight>& out) {
        const float z0 = f.z;
        Move(f, view, STEP);
        Land(f, z0);
        if (!Survives(f)) return;
        std::vector<Flight> live{std::move(f)};
        while (!live.empty()) {
            Flight cur = std::move(live.back());
            live.pop_back();
            Reach(std::move(cur), z0, live, out);
        }
    }

    // Ground: the sensor's ray reaches a unit below and above the feet. z0 is where the step
    // began.
    void Land(Flight& f, float z0) const {
        const float lift = view.lift;
        bool onGround = false;
        for (const CourseFeature* gp : grounds) {
            const CourseFeature& g = *gp;
            if (f.throwU >= 0 || f.z < g.box.min.z || f.z > g.box.max.z) continue;  // thrown off it
            const float below = g.box.max.y - f.y;
            // Flying into the front of a block a little below its top, the character is pushed
            // up onto it (held back at the edge a moment: counted as a risk when deep).
            const bool climbs = z0 < g.box.min.z && below > 0 && below <= CLIMB;
            if (climbs && below > 0.5f) f.risk += below > DEEP_CLIMB ? UNREACHABLE_RISK : 1;
            if (climbs || (std::abs(below) <= 1 && (f.grounded || f.VerticalSpeed(lift) <= 0.5f))) {
                onGround = true;
                f.groundTop = g.box.max.y;
            }
        }
        // Only a big-fall trigger of the level sets the fall back at a landing: a level without
        // one keeps what the last level's left.
        if (onGround && !f.grounded && fallResets) f.fallMul = 1;
        if (!onGround && f.grounded) f.rampU = 0;
        if (onGround) f.bias = 0;
        f.grounded = onGround;
    }

    // False (and the flight ended as lost) once it is in a death zone or has flown too long.
    bool Survives(Flight& f) {
        for (const CourseFeature* dp : deathZones)
            if (const CourseFeature& d = *dp; f.z + HALF_WIDE > d.box.min.z &&
                                              f.z - HALF_WIDE < d.box.max.z && Overlaps(f.y - SURE, d.box)) {
                End(std::move(f), false);
                return false;
            }
        if (f.t > GIVE_UP_AFTER) {
            End(std::move(f), false);
            return false;
        }
        return true;
    }

    // The next feature of the course for cur: not reached yet (the flight goes to out for the
    // next step), left behind, or met (what it branches into goes back to live).
    void Reach(Flight cur, float z0, std::vector<Flight>& live, std::vector<Flight>& out) {
        if (cur.next >= course.size()) {
            // Past everything without a box: it floated over the finish, the worst ending.
            cur.flownOver = true;
            End(std::move(cur), false);
            return;
        }
        const CourseFeature& c = course[cur.next];
        if (c.box.min.z - HALF_WIDE > cur.z) {
            out.push_back(std::move(cur));
            return;
        }
        const size_t at = cur.next++;
        if (c.box.max.z + Behind(c) < z0 - 1e-3f && c.kind != Kind::FinishBox) {
            live.push_back(std::move(cur));
            return;
        }
        Meet(std::move(cur), at, live);
    }

    // cur meets feature at of the course.
    void Meet(Flight cur, size_t at, std::vector<Flight>& live) {
        const CourseFeature& c = course[at];
        const bool over = Overlaps(cur.y, c.box);
        switch (c.kind) {
            case Kind::Gate:
                return PassGateRow(std::move(cur), at, live);
            case Kind::Balloons:
                if (over) {
                    Flight take = cur;
                    take.n += c.value;
                    CommitMust(take, MustMiddle(c.box, 0.4f));
                    live.push_back(std::move(take));
                    cur.Commit(Avoid(c.box, HALF_WIDE + 0.3f));
                }
                break;
            case Kind::JumpPad:
                if (over) {
                    // The pad throws the character 20 up (and on by its ground speed) within a
                    // second: a way over what follows a stretch of ground, through what stands
                    // close behind the pad on the way up.
                    Flight thrown = cur;
                    thrown.throwU = 0;
                    thrown.grounded = false;
                    thrown.rampU = 0;
                    CommitMust(thrown, MustMiddle(c.box, 0.3f));
                    live.push_back(std::move(thrown));
                    cur.Commit(Avoid(c.box, HALF_WIDE + 0.4f));
                }
                break;
            case Kind::Fan:
            case Kind::SpentGate:
                if (over) cur.Commit(Avoid(c.box, HALF_WIDE + 0.4f));
                break;
            case Kind::Pole:
                if (c.pole) return PassPole(std::move(cur), c, live);
                PassStillPole(cur, c, over);
                break;
            case Kind::SpeedTrigger:
                if (over && !cur.grounded) {
                    cur.airU = 0;
                    cur.airFrom = cur.air;
                }
                break;
            case Kind::BigFall:
                if (over && c.value == 0) {
                    cur.fallU = 0;
                    cur.fallMul = 1;
                }
                break;
            case Kind::Glass:
                if (over) {
                    Flight carried = cur;
                    carried.y = c.factor;
                    CommitMust(carried, Must(c.box, HALF_WIDE));
                    const float factor = FinishFactor(carried, at);
                    return End(std::move(carried), true, factor > 0 ? factor : 1);
                }
                break;
            case Kind::PrizeRoom:
            case Kind::Secret:
                if (over) {
                    Flight take = cur;
                    CommitMust(take, Must(c.box, HALF_WIDE * 0.5f));
                    End(std::move(take), true, c.kind == Kind::PrizeRoom ? c.factor : 1,
                        c.kind == Kind::Secret);
                    cur.Commit(Avoid(c.box, HALF_WIDE + 0.3f));
                }
                break;
            case Kind::FinishBox:
                return ReachFinishRow(std::move(cur), at, live);
            default:
                break;
        }
        live.push_back(std::move(cur));
    }

    // The whole row of gates at the depth of gate at is one choice: a flight through each gate
    // at cur's height, or cur on past the row when it meets none.
    void PassGateRow(Flight cur, size_t at, std::vector<Flight>& live) {
        const CourseFeature& c = course[at];
        size_t end = at;
        while (end < course.size() && course[end].kind == Kind::Gate &&
               std::abs(course[end].box.min.z - c.box.min.z) < 0.5f)
            ++end;
        bool any = false;
        for (size_t i = at; i < end; ++i) {
            if (!Overlaps(cur.y, course[i].box)) continue;
            any = true;
            Flight child = cur;
            if (!SurelyOverlaps(cur.y, course[i].box)) child.risk += 1;
            child.next = end;
            const CourseFeature& g = course[i];
            if (g.value > 0) {
                if (g.op == 0) child.n += g.value * child.n;
                if (g.op == 1) child.n += g.value;
                if (g.op == 2) child.n = std::max(0, child.n - g.value);
            }
            CommitMust(child, InGate(at, end, i));
            if (child.n == 0)
                End(std::move(child), false);
            else
                live.push_back(std::move(child));
        }
        if (!any) {
            cur.next = end;
            live.push_back(std::move(cur));
        }
    }

    // A pole that stays where it is: the character keeps off it where the flight meets it, and
    // the cluster trailing behind keeps clear of it until it is by.
    void PassStillPole(Flight& cur, const CourseFeature& c, bool over) const {
        if (over) cur.Commit(Avoid(c.box, HALF_WIDE + 0.5f));
        if (cur.y + CLUSTER_HIGH > c.box.min.y && cur.y + CLUSTER_LOW < c.box.max.y) {
            PilotCommit clear = Avoid(c.box, HalfSpan(cur.n) + BALLOON_RADIUS);
            clear.zmax = c.box.max.z + Behind(c);
            // A few balloons brushed off are better than the wrong gate.
            clear.yields = true;
            cur.Commit(clear);
        }
    }

    // The row of finish boxes from at: won into the best box at cur's height, lost when far
    // above the row, and otherwise flying on (a later box may still be met).
    void ReachFinishRow(Flight cur, size_t at, std::vector<Flight>& live) {
        const CourseFeature& c = course[at];
        const float factor = FinishFactor(cur, at);
        if (factor > 0) {
            // Under a ceiling inside the row the top box catches any climb.
            if (view.ceiling > finishTop)
                cur.edge = std::max(0.0f, FINISH_HEADROOM - (finishTop - cur.y)) * HEADROOM_WEIGHT;
            for (size_t i = at; i < course.size(); ++i)
                if (course[i].kind == Kind::FinishBox && course[i].factor == factor) {
                    CommitMust(cur, Must(course[i].box, 0.3f));
                    break;
                }
            End(std::move(cur), true, factor);
        } else if (cur.y > c.box.max.y + 40) {
            cur.flownOver = true;
            End(std::move(cur), false);
        } else {
            cur.next = at + 1;
            live.push_back(std::move(cur));
        }
    }
};

float Heuristic(const Flight& f, float lift, float targetY) {
    const float ahead = f.y + f.VerticalSpeed(lift) * 1.5f;
    return -std::abs(ahead - targetY) - 0.3f * std::abs(f.y - targetY);
}

}  // namespace

Vec3 AutoplayPilot::PredictStep(const PilotView& view, float dt) {
    Flight f = FlightOf(view);
    // The ramp as the game holds it this step (the flight's own ramp runs on from there).
    Move(f, view, dt);
    return {view.position.x, f.y, f.z};
}

void AutoplayPilot::NewLevel() {
    climbBias = 0;
    seen = {};
    lastPoleX.clear();
}

void AutoplayPilot::Observe(const PilotView& view) {
    // Steady: in the air, fully under way, the same cluster since the last look.
    const bool steady = !view.grounded && view.ramp >= 0.99f && view.balloons > 0;
    const float modelSpeed = FlightModel::LiftSpeed(view.lift, view.balloons) * view.fallMultiplier;
    const float elapsed = view.gameTime - seen.time;
    if (view.grounded) climbBias = 0;
    if (seen.steady && steady && view.balloons == seen.balloons && elapsed > 0.1f && elapsed < 1) {
        const float off = (view.position.y - seen.y) / elapsed - (seen.modelSpeed + modelSpeed) / 2;
        // A jump pad, a block's edge or a glass wall moves the character far more: no push.
        if (std::abs(off) < CLIMB_BIAS_MOST)
            climbBias = climbBias * (1 - CLIMB_BIAS_SHARE) + off * CLIMB_BIAS_SHARE;
    }
    seen = {steady, view.gameTime, view.position.y, modelSpeed, view.balloons};
}

void AutoplayPilot::Plan(const std::vector<CourseFeature>& course, const PilotView& view) {
    Observe(view);
    std::map<const void*, float> poleX;
    for (const CourseFeature& c : course)
        if (const SpikedPoleObstacle* pole = c.pole.Get()) poleX[pole] = pole->GetTransform().Position().x;
    Search search{course, view, poleX, lastPoleX, {}, {}, {}};
    for (const CourseFeature& c : course) {
        if (c.kind == Kind::Ground) search.grounds.push_back(&c);
        if (c.kind == Kind::DeathZone) search.deathZones.push_back(&c);
        if (c.kind == Kind::BigFall) search.fallResets = true;
        if (c.kind == Kind::FinishBox) search.finishTop = std::max(search.finishTop, c.box.max.y);
    }
    Flight start = FlightOf(view);
    start.xlo = start.xhi = view.position.x;
    start.zFree = view.position.z;
    start.bias = climbBias;
    while (start.next < course.size() &&
           course[start.next].box.max.z + search.Behind(course[start.next]) < start.z)
        ++start.next;

    // Flights that reach up for a secret trigger or a prize room are kept beside those that
    // cruise at gate height, so the search can weigh both.
    float reachY = CRUISE_Y;
    for (const CourseFeature& c : course)
        if ((c.kind == Kind::Secret || c.kind == Kind::PrizeRoom) && c.box.max.z > view.position.z) {
            reachY = c.box.Center().y - 1;
            break;
        }

    // Flies the beam from the start, keeping at each step the flights nearest each of the
    // heights (with its share of the beam); what ends lands in search.finished.
    struct Aim {
        float y;
        size_t quota;
    };
    auto fly = [&](const std::vector<Aim>& aims) {
        std::vector<Flight> beam{start};
        size_t width = 0;
        for (const Aim& a : aims) width += a.quota;
        for (int guard = 0; !beam.empty() && guard < 4000; ++guard) {
            std::vector<Flight> next;
            for (Flight& f : beam) search.Advance(std::move(f), next);
            if (next.size() > width) {
                // Each aim ranks the flights by sorting their indices by keys worked out once a
                // flight (the same order a sort of the flights themselves comes to: the sort
                // meets the same answers). Each flight is kept by one aim at most (by its key in
                // seen), so it is moved out.
                std::vector<Flight> kept;
                std::map<std::tuple<int, int, bool, int>, bool> seen;
                std::vector<uint32_t> order(next.size());
                std::iota(order.begin(), order.end(), 0u);
                std::vector<float> rank(next.size());
                for (const Aim& a : aims) {
                    for (size_t i = 0; i < next.size(); ++i) rank[i] = Heuristic(next[i], view.lift, a.y);
                    std::sort(order.begin(), order.end(),
                              [&](uint32_t l, uint32_t r) { return rank[l] > rank[r]; });
                    size_t taken = 0;
                    for (const uint32_t i : order) {
                        if (taken >= a.quota) break;
                        Flight& f = next[i];
                        if (f.done) continue;
                        // Flights alike but for the side of the lane they hold are both kept.
                        const float across = (f.xlo + f.xhi) / 2;
                        const int side = across < -1.5f ? -1 : across > 1.5f ? 1 : 0;
                        const auto key =
                            std::make_tuple(f.n, static_cast<int>(std::floor(f.y)), f.grounded, side);
                        if (seen[key]) continue;
                        seen[key] = true;
                        kept.push_back(std::move(f));
                        ++taken;
                    }
                }
                next = std::move(kept);
            }
            beam = std::move(next);
        }
    };
    auto bestOf = [&search]() {
        const Flight* best = nullptr;
        for (const Flight& f : search.finished)
            if (best == nullptr || f.Score() > best->Score()) best = &f;
        return best;
    };
    if (reachY != CRUISE_Y)
        fly({{CRUISE_Y, BEAM * 2 / 3}, {reachY, BEAM / 3}});
    else
        fly({{CRUISE_Y, BEAM}});
    const Flight* best = bestOf();
    if (best == nullptr || !best->won) {
        // No flight high in the gates wins: a wider search over the whole height of the gates
        // (a cluster that sinks low, or one kept down under a row it would float over).
        std::vector<Aim> wide;
        for (const float y : FALLBACK_HEIGHTS) wide.push_back({y, BEAM / 2});
        if (reachY != CRUISE_Y) wide.push_back({reachY, BEAM / 3});
        fly(wide);
        best = bestOf();
    }
    commits.clear();
    outlook = {};
    if (best == nullptr) return;
    outlook.wins = best->won;
    outlook.secret = best->secret;
    outlook.factor = best->factor;
    outlook.endZ = best->z;
    outlook.endY = best->y;
    outlook.endBalloons = best->n;
    for (const CommitLink* l = best->commits.get(); l != nullptr; l = l->parent.get())
        commits.push_back(l->commit);
    std::reverse(commits.begin(), commits.end());
}

float AutoplayPilot::PoleXAfter(float x, float previousX, float width, float seconds) {
    if (width <= 0) return x;
    // The pole eases (sine in-out) from -width to +width in 2 s and back.
    constexpr float LEG = 2;
    const float u = std::clamp((x + width) / (2 * width), 0.0f, 1.0f);
    const float s = std::acos(1 - 2 * u) / std::numbers::pi_v<float>;  // progress along the leg
    const bool rising = x >= previousX;
    float phase = rising ? s * LEG : LEG + (1 - s) * LEG;  // 0..4 s over a whole sweep
    phase = std::fmod(phase + seconds, 2 * LEG);
    const float legT = phase < LEG ? phase / LEG : (phase - LEG) / LEG;
    const float eased = (1 - std::cos(std::numbers::pi_v<float> * legT)) / 2;
    return phase < LEG ? -width + 2 * width * eased : width - 2 * width * eased;
}

AutoplayPilot::PolePass AutoplayPilot::PassPole(const CourseBox& box, float x, float previousX, float width,
                                                float seconds, float speed, float y, const PilotView& view) {
    PolePass pass;
    const float radius = (box.max.z - box.min.z) / 2;  // as deep as it is wide
    speed = std::max(1.0f, speed);
    const bool body = Overlaps(y, box);
    const bool cluster = y + view.clusterHigh.y + BALLOON_RADIUS > box.min.y &&
                         y + view.clusterLow.y - BALLOON_RADIUS < box.max.y;
    // The cluster's middle trails the character by what the balloons lag at this speed.
    const float trail = speed * BALLOON_LAG;
    const float halfDepth = (view.clusterHigh.z - view.clusterLow.z) / 2 + BALLOON_RADIUS;
    // The windows of the character's z in which it, and its cluster, are at the pole's depth.
    struct Window {
        bool on, isBody;
        float z0, z1;
    };
    const Window windows[] = {
        {body, true, box.min.z - HALF_WIDE, box.max.z + HALF_WIDE},
        {cluster, false, box.min.z - halfDepth + trail, box.max.z + halfDepth + trail},
    };
    pass.zmin = 1e9f;
    pass.zmax = -1e9f;
    for (const Window& w : windows) {
        // What has gone by already (seconds counts from now) no longer matters.
        const float t0 = std::max(0.0f, seconds + (w.z0 - box.min.z) / speed);
        const float t1 = seconds + (w.z1 - box.min.z) / speed;
        if (!w.on || t1 < t0) continue;
        pass.meets = true;
        pass.zmin = std::min(pass.zmin, w.z0);
        pass.zmax = std::max(pass.zmax, w.z1);
        if (!w.isBody) pass.cluster = true;
        constexpr float SAMPLE = 0.04f;
        for (float t = t0;; t = std::min(t1, t + SAMPLE)) {
            const float px = PoleXAfter(x, previousX, width, t);
            if (w.isBody) {
                const float keep = radius + HALF_WIDE + BODY_MARGIN;
                pass.bodyLeftMax = std::min(pass.bodyLeftMax, px - keep);
                pass.bodyRightMin = std::max(pass.bodyRightMin, px + keep);
            } else {
                pass.sweepMin = std::min(pass.sweepMin, px);
                pass.sweepMax = std::max(pass.sweepMax, px);
            }
            if (t >= t1) break;
        }
    }
    return pass;
}

float AutoplayPilot::PoppedShare(float radius, float reach, float distance) {
    if (radius <= 0) return 0;
    // The balloons within reach of the pole's line: a slab of the ball the cluster fills.
    const float a = std::clamp(distance - reach, -radius, radius),
                b = std::clamp(distance + reach, -radius, radius);
    if (b <= a) return 0;
    auto below = [radius](float u) { return radius * radius * u - u * u * u / 3; };
    return (below(b) - below(a)) / (4.0f / 3 * radius * radius * radius);
}

float AutoplayPilot::SteerX(const std::vector<CourseFeature>& course, const PilotView& view) {
    const float z = view.position.z;
    const float speed = std::max(1.0f, view.grounded ? view.groundSpeed : view.airSpeed);
    std::map<const void*, float> poleX;
    for (const CourseFeature& c : course)
        if (const SpikedPoleObstacle* pole = c.pole.Get()) poleX[pole] = pole->GetTransform().Position().x;

    // The gate, pickup or pole side steered for: the nearest ahead, and those whose stretch
    // begins before it ends (the character must be in all of them at once there).
    std::vector<const PilotCommit*> musts;
    const PilotCommit* then = nullptr;  // the one after them
    for (const PilotCommit& c : commits) {
        if (!c.must || c.zmax < z) continue;
        if (!musts.empty() && c.zmin > musts.front()->zmax) {
            then = &c;
            break;
        }
        musts.push_back(&c);
    }
    // Inside a gate the character keeps to its middle; on a side of a pole, or inside a wide
    // stretch, it waits as near to where the next one is as it may.
    std::vector<float> aims;
    for (const PilotCommit* c : musts) {
        const float mid = (c->xmin + c->xmax) / 2;
        const float edge = std::min(0.3f, (c->xmax - c->xmin) / 2);
        aims.push_back((c->side || c->xmax - c->xmin > WIDE) && then != nullptr
                           ? std::clamp((then->xmin + then->xmax) / 2, c->xmin + edge, c->xmax - edge)
                           : mid);
    }

    // The poles the character reaches within two seconds at its height.
    struct Near {
        const CourseBox* box;
        const SpikedPoleObstacle* pole;
        float t0, t1;
    };
    const float vy = FlightModel::LiftSpeed(view.lift, view.balloons) *
                     (view.grounded ? 0.0f : view.ramp * view.fallMultiplier);
    // A pole met only once the character has left what it steers for now, with a side of the
    // pole planned after that, is the plan's to pass: the way to the gate or pickup is judged
    // as if the character stayed there.
    float heldUntil = -1e9f;
    for (const PilotCommit* c : musts) heldUntil = std::max(heldUntil, c->zmax);
    const bool sideAfter = then != nullptr && then->side;
    std::vector<Near> near;
    for (const CourseFeature& c : course) {
        if (c.kind != Kind::Pole) continue;
        const CourseBox& b = c.box;
        if (b.max.z + HALF_WIDE < z || b.min.z - HALF_WIDE - z > speed * 2) continue;
        if (sideAfter && b.min.z - HALF_WIDE > heldUntil) continue;
        const float t0 = std::max(0.0f, b.min.z - HALF_WIDE - z) / speed;
        const float t1 = std::max(0.0f, b.max.z + HALF_WIDE - z) / speed;
        if (!Overlaps(view.position.y + vy * t0, b)) continue;
        near.push_back({&b, c.pole.Get(), t0, t1});
    }

    // The gates of the row ahead other than the one steered for: the wrong gate of a row can
    // end the level (a multiplier that carries the character off for good).
    struct Wrong {
        const CourseBox* box;
        float t0, t1;
    };
    std::vector<Wrong> wrong;
    if (!musts.empty()) {
        const PilotCommit& m = *musts.front();
        const float mid = (m.xmin + m.xmax) / 2;
        for (const CourseFeature& c : course) {
            if (c.kind != Kind::Gate || c.box.max.z + HALF_WIDE < z || c.box.min.z > m.zmax) continue;
            if (c.box.max.z < m.zmin) continue;
            if (mid >= c.box.min.x - HALF_WIDE && mid <= c.box.max.x + HALF_WIDE) continue;
            wrong.push_back({&c.box, std::max(0.0f, c.box.min.z - HALF_WIDE - z) / speed,
                             std::max(0.0f, c.box.max.z + HALF_WIDE - z) / speed});
        }
    }

    float bestX = view.position.x, bestCost = 1e30f;
    for (float x = -view.halfWidth; x <= view.halfWidth + 1e-4f; x += 0.05f) {
        float cost = 0.05f * std::abs(x - view.position.x);
        for (size_t i = 0; i < musts.size(); ++i) {
            const PilotCommit* c = musts[i];
            const float t = std::max(0.0f, c->zmin - z) / speed;
            const float out = std::max({0.0f, c->xmin - x, x - c->xmax});
            cost += out * 100 / (0.25f + t) + 0.2f * std::abs(x - aims[i]);
        }
        for (const PilotCommit& c : commits) {
            if (c.must || c.zmax < z || c.zmin - z > 45) continue;
            if (x > c.xmin && x < c.xmax) {
                const float t = std::max(0.0f, c.zmin - z) / speed;
                const float depth = std::min(x - c.xmin, c.xmax - x);
                // ... once the character must set out for the gate to make it in time.
                bool givesWay = false;
                if (c.yields && !musts.empty() && musts.front()->zmin <= c.zmax) {
                    const PilotCommit& m = *musts.front();
                    const float away = std::max({0.0f, m.xmin - view.position.x, view.position.x - m.xmax});
                    givesWay = m.zmin - z <= speed * (away / (view.dragSpeed * REACH_SHARE) + SET_OUT);
                }
                // What lies further ahead than the next gate weighs little yet.
                cost += (c.soft || givesWay ? 3.0f : 60.0f) * (1 + depth) / ((0.3f + t) * (0.3f + t));
            }
        }
        for (const Wrong& w : wrong)
            for (const float t : {w.t0, w.t1}) {
                const float across = std::clamp(x - view.position.x, -view.dragSpeed * t, view.dragSpeed * t);
                const float at = view.position.x + across;
                const float into = std::min(at + HALF_WIDE + GATE_CLEAR - w.box->min.x,
                                            w.box->max.x - (at - HALF_WIDE - GATE_CLEAR));
                if (into > 0) cost += 200 * (1 + into) / (0.3f + w.t0);
            }
        // The way across to x, at the finger's pace, must not run into a pole while the
        // character is at its depth.
        for (const Near& n : near) {
            const float half = (n.box->max.z - n.box->min.z) / 2;  // the pole's own radius
            const auto last = n.pole ? lastPoleX.find(n.pole) : lastPoleX.end();
            const float now = n.pole ? poleX[n.pole] : n.box->Center().x;
            const float prev = last == lastPoleX.end() ? now : last->second;
            for (float t = n.t0;; t = std::min(n.t1, t + 0.03f)) {
                const float px = n.pole ? PoleXAfter(now, prev, n.pole->movementWidth, t) : now;
                const float across = std::clamp(x - view.position.x, -view.dragSpeed * t, view.dragSpeed * t);
                const float gap = std::abs(view.position.x + across - px) - (half + HALF_WIDE + 0.6f);
                if (gap < 0) cost += 200 * (1 - gap) / (0.3f + n.t0);
                if (t >= n.t1) break;
            }
        }
        if (cost < bestCost) {
            bestCost = cost;
            bestX = x;
        }
    }
    lastPoleX = std::move(poleX);
    return bestX;
}
