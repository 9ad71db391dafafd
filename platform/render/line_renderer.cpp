#include "platform/render/line_renderer.h"

#include "platform/scene/transform.h"

void LineRenderer::SetEnd(int index, const SceneObject* object, Vec3 worldOffset) {
    End& end = ends[Slot(index)];
    if (object == nullptr) {
        GetPosition(index);
        end.follows.Reset();
        return;
    }
    if (end.follows.Get() == object && end.offset == worldOffset) return;
    end.follows = object;
    end.offset = worldOffset;
}

Vec3 LineRenderer::GetPosition(int index) const {
    const size_t slot = Slot(index);
    if (const SceneObject* object = ends[slot].follows.Get()) {
        const Vec3 world = object->GetTransform().Position() + ends[slot].offset;
        points[slot] = worldSpace ? world : GetTransform().PointToLocal(world);
    }
    return points[slot];
}

Vec3 LineRenderer::WorldPosition(int index) const {
    const size_t slot = Slot(index);
    if (const SceneObject* object = ends[slot].follows.Get()) {
        const Vec3 world = object->GetTransform().Position() + ends[slot].offset;
        points[slot] = worldSpace ? world : GetTransform().PointToLocal(world);
        return world;
    }
    return worldSpace ? points[slot] : GetTransform().PointToWorld(points[slot]);
}
