/*
 * Keeps one process-wide store of debug shapes, stamped with the frame they belong to. Writers go
 * through frameForWrite, which empties the store when the frame number has changed, while readers
 * compare the number and get an empty list on a mismatch.
 */
#include "platform/render/DebugDraw.h"

#include "platform/core/Engine.h"

namespace heist {

namespace {
struct Frame {
    unsigned long long frame = 0;
    std::vector<DebugLine> lines;
    std::vector<DebugSphere> spheres;
};
Frame& store() {
    static Frame f;
    return f;
}
// Limits keep a runaway loop in game code from eating memory in a long headless run.
constexpr std::size_t kMaxShapes = 100000;

unsigned long long currentFrame() {
    Engine* e = Engine::current();
    return e ? e->time().frame : 0;
}
Frame& frameForWrite() {
    Frame& f = store();
    unsigned long long now = currentFrame();
    // Any difference counts, not just a higher number, so an engine whose frame count starts again
    // also drops the old shapes.
    if (f.frame != now) {
        f.frame = now;
        f.lines.clear();
        f.spheres.clear();
    }
    return f;
}
const std::vector<DebugLine> kNoLines;
const std::vector<DebugSphere> kNoSpheres;
}  // namespace

void DebugDraw::line(const Vec3& a, const Vec3& b, Color color) {
    Frame& f = frameForWrite();
    if (f.lines.size() < kMaxShapes) f.lines.push_back({a, b, color});
}

void DebugDraw::ray(const Vec3& origin, const Vec3& direction, Color color) {
    line(origin, origin + direction, color);
}

void DebugDraw::sphere(const Vec3& center, float radius, Color color) {
    Frame& f = frameForWrite();
    if (f.spheres.size() < kMaxShapes)
        f.spheres.push_back({center, radius < 0 ? 0 : radius, color});
}

const std::vector<DebugLine>& DebugDraw::lines(unsigned long long frame) {
    // Reading clears nothing; without this test a frame that drew no shapes would show an earlier
    // frame's.
    return store().frame == frame ? store().lines : kNoLines;
}

const std::vector<DebugSphere>& DebugDraw::spheres(unsigned long long frame) {
    return store().frame == frame ? store().spheres : kNoSpheres;
}

void DebugDraw::clear() {
    store().lines.clear();
    store().spheres.clear();
}

}  // namespace heist
