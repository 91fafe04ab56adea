#pragma once
// DebugDraw: shapes for the debug view, collected per frame from anywhere in game code
// (usually onDrawDebug). Headless runs collect and drop them; the windowed renderer draws the
// current frame's shapes over the scene while Engine::debugView is on.
//
// Shapes belong to the frame of the current engine in which they were added: the first shape
// of a new frame drops the previous frame's.
#include <vector>

#include "platform/core/Math.h"

namespace heist {

struct DebugLine {
    Vec3 a, b;
    Color color;
};
struct DebugSphere {
    Vec3 center;
    float radius;  ///< world units
    Color color;
};

class DebugDraw {
public:
    static void line(const Vec3& a, const Vec3& b, Color color = Color::white());
    /// A line from `origin` along `direction` (its length is the line's length).
    static void ray(const Vec3& origin, const Vec3& direction, Color color = Color::white());
    /// A wire sphere (three great circles).
    static void sphere(const Vec3& center, float radius, Color color = Color::white());

    /// Shapes of frame `frame` (Time::frame of the engine); empty for any other frame.
    static const std::vector<DebugLine>& lines(unsigned long long frame);
    static const std::vector<DebugSphere>& spheres(unsigned long long frame);
    static void clear();
};

}  // namespace heist
