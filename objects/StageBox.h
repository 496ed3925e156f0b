#pragma once
// A box in stage pixels with its edges inside it, and the one overlap rule of every contact,
// push-out and crush test: boxes that share an edge touch.
#include "objects/GameObject.h"

struct StageBox {
    double l, t, r, b;
};

inline bool Overlaps(const StageBox& a, const StageBox& b)
{
    return a.l <= b.r && b.l <= a.r && a.t <= b.b && b.t <= a.b;
}

// The hit box of an object.
inline StageBox BoxOf(const cGameObject& o)
{
    return {o.m_dX, o.m_dY, o.m_dRight, o.m_dBottom};
}
