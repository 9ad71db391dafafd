#include "game/autoplay/autoplay_pilot.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <tuple>

#include "game/gameplay/course_objects.h"
#include "game/gameplay/obstacles.h"
#include "platform/scene/scene_object.h"

namespace {

using Kind = CourseFeature::Kind;

// The character's trigger volume around its position (feet at y): what course volumes see.
constexpr float HALF_WIDE = 0.8f;
constexpr float BELOW = 0.2f, ABOVE = 2.2f;
// The cluster floats this far above the character, spread about this much around it.
constexpr float CLUSTER_LOW = 6, CLUSTER_HIGH = 13, CLUSTER_SPREAD = 3.8f, CLUSTER_TRAIL = 10;
// The lift model's fixed pull down (units per second) and the take-off ramp.
constexpr float GRAVITY = 15;
constexpr float RAMP_FROM = -0.3f, RAMP_SPAN = 1.3f, RAMP_TIME = 1.3f;
constexpr float BOOSTED_AIR_SPEED = 45, BOOST_TIME = 3.5f, BIG_FALL_TIME = 1.5f;
// The height the flight is kept around: high in the gates, so the cluster above the character
// floats over the poles (14 high).
constexpr float CRUISE_Y = 10;
constexpr float STEP = 0.1f;
constexpr float GIVE_UP_AFTER = 150;
constexpr size_t BEAM = 48;

float OutQuad(float u) {
    u = std::clamp(u, 0.0f, 1.0f);
    return 1 - (1 - u) * (1 - u);
}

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
    size_t next = 0;
    bool done = false, won = false, secret = false;
    float factor = 0;
    // Gates met only at their very edge, where a small sink would miss them.
    int risk = 0;
    std::shared_ptr<const CommitLink> commits;

    float VerticalSpeed(float lift) const {
        if (grounded) return 0;
        return (lift * static_cast<float>(n) - GRAVITY) * (RAMP_FROM + RAMP_SPAN * OutQuad(rampU)) * fallMul;
    }
    void Commit(PilotCommit c) { commits = std::make_shared<CommitLink>(CommitLink{c, commits}); }
    float Score() const {
        if (!done) return -1e6f;
        if (!won) return -20000 + z;
        return 10000 + (secret ? 2000 : 0) + factor * 100 + std::min(n, 300) * 0.01f -
               static_cast<float>(risk) * 60;
    }
};

struct Search {
    const std::vector<CourseFeature>& course;
    const PilotView& view;
    std::vector<Flight> finished;
    // The few features every step looks at, apart from the walk along the course.
    std::vector<const CourseFeature*> grounds, deathZones;

    PilotCommit Must(const CourseBox& b, float inset) const {
        PilotCommit c;
        c.zmin = b.min.z - 1;
        c.zmax = b.max.z + 1;
        c.xmin = std::max(b.min.x + inset, -view.halfWidth);
        c.xmax = std::min(b.max.x - inset, view.halfWidth);
        if (c.xmin > c.xmax) c.xmin = c.xmax = std::clamp(b.Center().x, -view.halfWidth, view.halfWidth);
        return c;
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
        const float lift = view.lift;
        const float z0 = f.z;
        if (f.grounded) {
            f.z += view.groundSpeed * STEP;
            f.y = f.groundTop;
        } else {
            f.y += f.VerticalSpeed(lift) * STEP;
            f.z += f.air * STEP;
            f.rampU += STEP / RAMP_TIME;
            if (f.fallU >= 0) {
                f.fallU += STEP / BIG_FALL_TIME;
                f.fallMul = 1 + OutQuad(f.fallU);
            }
            if (f.airU >= 0) {
                f.airU = std::min(1.0f, f.airU + STEP / BOOST_TIME);
                f.air = f.airFrom + (BOOSTED_AIR_SPEED - f.airFrom) * f.airU;
            }
        }
        f.t += STEP;
        // Ground: the sensor's ray reaches a unit below and above the feet.
        bool onGround = false;
        for (const CourseFeature* gp : grounds) {
            const CourseFeature& g = *gp;
            if (f.z < g.box.min.z || f.z > g.box.max.z) continue;
            if (std::abs(f.y - g.box.max.y) <= 1 && (f.grounded || f.VerticalSpeed(lift) <= 0.5f)) {
                onGround = true;
                f.groundTop = g.box.max.y;
            }
        }
        if (onGround && !f.grounded) f.fallMul = 1;
        if (!onGround && f.grounded) f.rampU = 0;
        f.grounded = onGround;
        for (const CourseFeature* dp : deathZones)
            if (const CourseFeature& d = *dp;
                f.z + HALF_WIDE > d.box.min.z && f.z - HALF_WIDE < d.box.max.z && Overlaps(f.y - SURE, d.box))
                return End(std::move(f), false);
        if (f.t > GIVE_UP_AFTER) return End(std::move(f), false);

        std::vector<Flight> live{std::move(f)};
        while (!live.empty()) {
            Flight cur = std::move(live.back());
            live.pop_back();
            if (cur.next >= course.size()) {
                End(std::move(cur), false);
                continue;
            }
            const CourseFeature& c = course[cur.next];
            if (c.box.min.z - HALF_WIDE > cur.z) {
                out.push_back(std::move(cur));
                continue;
            }
            const size_t at = cur.next++;
            if (c.box.max.z + HALF_WIDE < z0 - 1e-3f && c.kind != Kind::FinishBox) {
                live.push_back(std::move(cur));
                continue;
            }
            const bool over = Overlaps(cur.y, c.box);
            switch (c.kind) {
                case Kind::Gate: {
                    // The whole row of gates at this depth is one choice.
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
                        child.Commit(Must(g.box, HALF_WIDE + 0.15f));
                        if (child.n == 0)
                            End(std::move(child), false);
                        else
                            live.push_back(std::move(child));
                    }
                    if (!any) {
                        cur.next = end;
                        live.push_back(std::move(cur));
                    }
                    break;
                }
                case Kind::Balloons:
                    if (over) {
                        Flight take = cur;
                        take.n += c.value;
                        PilotCommit m = Must(c.box, 0);
                        const float mid = c.box.Center().x;
                        m.xmin = std::max(m.xmin, mid - 0.4f);
                        m.xmax = std::min(m.xmax, mid + 0.4f);
                        take.Commit(m);
                        live.push_back(std::move(take));
                        cur.Commit(Avoid(c.box, HALF_WIDE + 0.3f));
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::JumpPad:
                    if (over) {
                        // The pad throws the character 20 up (and on by its ground speed) within a
                        // second: a way over what follows a stretch of ground.
                        Flight thrown = cur;
                        thrown.y += 20;
                        thrown.z += view.groundSpeed;
                        thrown.grounded = false;
                        thrown.rampU = 0;
                        PilotCommit m = Must(c.box, 0);
                        const float mid = c.box.Center().x;
                        m.xmin = std::max(m.xmin, mid - 0.3f);
                        m.xmax = std::min(m.xmax, mid + 0.3f);
                        thrown.Commit(m);
                        live.push_back(std::move(thrown));
                        cur.Commit(Avoid(c.box, HALF_WIDE + 0.4f));
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::Fan:
                case Kind::SpentGate:
                    if (over) cur.Commit(Avoid(c.box, HALF_WIDE + 0.4f));
                    live.push_back(std::move(cur));
                    break;
                case Kind::Pole:
                    // A sweeping pole cannot be kept off a cluster it reaches: some of it pops.
                    if (c.pole && cur.y + CLUSTER_HIGH > c.box.min.y && cur.y + CLUSTER_LOW < c.box.max.y)
                        cur.risk += 1;
                    if (!c.pole) {
                        if (over) cur.Commit(Avoid(c.box, HALF_WIDE + 0.5f));
                        if (cur.y + CLUSTER_HIGH > c.box.min.y && cur.y + CLUSTER_LOW < c.box.max.y) {
                            // The cluster trails the character and keeps popping on the pole while
                            // it passes: kept clear until it is by.
                            PilotCommit clear = Avoid(c.box, CLUSTER_SPREAD);
                            clear.zmax += CLUSTER_TRAIL;
                            cur.Commit(clear);
                        }
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::SpeedTrigger:
                    if (over && !cur.grounded) {
                        cur.airU = 0;
                        cur.airFrom = cur.air;
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::BigFall:
                    if (over) {
                        cur.fallU = 0;
                        cur.fallMul = 1;
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::Glass:
                    if (over) {
                        Flight carried = cur;
                        carried.y = c.factor;
                        carried.Commit(Must(c.box, HALF_WIDE));
                        const float factor = FinishFactor(carried, at);
                        End(std::move(carried), true, factor > 0 ? factor : 1);
                        break;
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::PrizeRoom:
                case Kind::Secret:
                    if (over) {
                        Flight take = cur;
                        take.Commit(Must(c.box, HALF_WIDE * 0.5f));
                        End(std::move(take), true, c.kind == Kind::PrizeRoom ? c.factor : 1,
                            c.kind == Kind::Secret);
                        cur.Commit(Avoid(c.box, HALF_WIDE + 0.3f));
                    }
                    live.push_back(std::move(cur));
                    break;
                case Kind::FinishBox: {
                    const float factor = FinishFactor(cur, at);
                    if (factor > 0) {
                        for (size_t i = at; i < course.size(); ++i)
                            if (course[i].kind == Kind::FinishBox && course[i].factor == factor) {
                                cur.Commit(Must(course[i].box, 0.3f));
                                break;
                            }
                        End(std::move(cur), true, factor);
                    } else if (cur.y > c.box.max.y + 40) {
                        End(std::move(cur), false);
                    } else {
                        // Below or above the row: keep flying; a later box may still be met.
                        cur.next = at + 1;
                        live.push_back(std::move(cur));
                    }
                    break;
                }
                default:
                    live.push_back(std::move(cur));
                    break;
            }
        }
    }
};

float Heuristic(const Flight& f, float lift, float targetY) {
    const float ahead = f.y + f.VerticalSpeed(lift) * 1.5f;
    return -std::abs(ahead - targetY) - 0.3f * std::abs(f.y - targetY);
}

}  // namespace

void AutoplayPilot::Plan(const std::vector<CourseFeature>& course, const PilotView& view) {
    Search search{course, view, {}, {}, {}};
    for (const CourseFeature& c : course) {
        if (c.kind == Kind::Ground) search.grounds.push_back(&c);
        if (c.kind == Kind::DeathZone) search.deathZones.push_back(&c);
    }
    Flight start;
    start.z = view.position.z;
    start.y = view.position.y;
    start.n = view.balloons;
    start.grounded = view.grounded;
    start.groundTop = view.position.y;
    start.fallMul = view.fallMultiplier;
    start.air = view.airSpeed;
    // Where the take-off ramp stands, from its value (out-quad from -0.3 to 1 over 1.3 s).
    const float done = std::clamp((view.ramp - RAMP_FROM) / RAMP_SPAN, 0.0f, 1.0f);
    start.rampU = 1 - std::sqrt(1 - done);
    while (start.next < course.size() && course[start.next].box.max.z + HALF_WIDE < start.z) ++start.next;

    // Flights that reach up for a secret trigger or a prize room are kept beside those that
    // cruise at gate height, so the search can weigh both.
    float reachY = CRUISE_Y;
    for (const CourseFeature& c : course)
        if ((c.kind == Kind::Secret || c.kind == Kind::PrizeRoom) && c.box.max.z > view.position.z) {
            reachY = c.box.Center().y - 1;
            break;
        }

    std::vector<Flight> beam{start};
    for (int guard = 0; !beam.empty() && guard < 4000; ++guard) {
        std::vector<Flight> next;
        for (Flight& f : beam) search.Advance(std::move(f), next);
        if (next.size() > BEAM) {
            std::vector<Flight> kept;
            std::map<std::tuple<int, int, bool>, bool> seen;
            auto keep = [&](float targetY, size_t quota) {
                std::sort(next.begin(), next.end(), [&](const Flight& a, const Flight& b) {
                    return Heuristic(a, view.lift, targetY) > Heuristic(b, view.lift, targetY);
                });
                size_t taken = 0;
                for (Flight& f : next) {
                    if (taken >= quota) break;
                    if (f.done) continue;
                    const auto key = std::make_tuple(f.n, static_cast<int>(std::floor(f.y)), f.grounded);
                    if (seen[key]) continue;
                    seen[key] = true;
                    kept.push_back(f);
                    ++taken;
                }
            };
            keep(CRUISE_Y, reachY != CRUISE_Y ? BEAM * 2 / 3 : BEAM);
            if (reachY != CRUISE_Y) keep(reachY, BEAM / 3);
            next = std::move(kept);
        }
        beam = std::move(next);
    }
    const Flight* best = nullptr;
    for (const Flight& f : search.finished)
        if (best == nullptr || f.Score() > best->Score()) best = &f;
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

float AutoplayPilot::SteerX(const std::vector<CourseFeature>& course, const PilotView& view) {
    const float z = view.position.z;
    const float speed = std::max(1.0f, view.grounded ? view.groundSpeed : view.airSpeed);
    std::map<const void*, float> poleX;
    for (const CourseFeature& c : course)
        if (const SpikedPoleObstacle* pole = c.pole.Get()) poleX[pole] = pole->GetTransform().Position().x;

    const float vy = (view.lift * static_cast<float>(view.balloons) - GRAVITY) *
                     (view.grounded ? 0.0f : view.ramp * view.fallMultiplier);
    float bestX = view.position.x, bestCost = 1e30f;
    for (float x = -view.halfWidth; x <= view.halfWidth + 1e-4f; x += 0.05f) {
        float cost = 0.05f * std::abs(x - view.position.x);
        bool mustSeen = false;
        for (const PilotCommit& c : commits) {
            if (c.zmax < z || c.zmin - z > 45) continue;
            const float t = std::max(0.0f, c.zmin - z) / speed;
            if (c.must) {
                // Only the nearest gate or pickup ahead is steered for.
                if (mustSeen) continue;
                mustSeen = true;
                const float out = std::max({0.0f, c.xmin - x, x - c.xmax});
                cost += out * 100 / (0.25f + t) + 0.2f * std::abs(x - (c.xmin + c.xmax) / 2);
            } else if (x > c.xmin && x < c.xmax) {
                const float depth = std::min(x - c.xmin, c.xmax - x);
                // What lies further ahead than the next gate weighs little yet.
                cost += (c.soft ? 3.0f : 60.0f) * (1 + depth) / ((0.3f + t) * (0.3f + t));
            }
        }
        for (size_t i = 0; i < course.size(); ++i) {
            if (!course[i].pole) continue;
            const CourseBox& b = course[i].box;
            if (b.max.z + HALF_WIDE < z || b.min.z - HALF_WIDE - z > speed * 2) continue;
            const float t0 = std::max(0.0f, b.min.z - HALF_WIDE - z) / speed;
            const float t1 = std::max(0.0f, b.max.z + HALF_WIDE - z) / speed;
            const float yThen = view.position.y + vy * t0;
            if (!Overlaps(yThen, b)) continue;
            const float half = (b.max.z - b.min.z) / 2;  // the pole's own radius (its box is as deep as wide)
            const SpikedPoleObstacle* pole = course[i].pole.Get();
            const float now = poleX[pole];
            const auto last = lastPoleX.find(pole);
            const float prev = last == lastPoleX.end() ? now : last->second;
            for (float t : {t0, (t0 + t1) / 2, t1}) {
                const float px = PoleXAfter(now, prev, pole->movementWidth, t);
                const float gap = std::abs(x - px) - (half + HALF_WIDE + 0.6f);
                if (gap < 0) cost += 200 * (1 - gap) / (0.3f + t0);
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
