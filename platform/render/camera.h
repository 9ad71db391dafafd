#pragma once
// A camera component: the projection the game reads for world <-> screen conversions and for
// rays through screen points. It looks along its transform's forward axis (+z) with its up
// axis up; scale is ignored. Screen points are pixels from the bottom-left corner of the
// screen (Screen::Width() x Screen::Height()); their z is the distance in front of the camera.

#include <optional>

#include "platform/core/mat4.h"
#include "platform/core/vec.h"
#include "platform/scene/component.h"

/// A half-line: origin plus a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Flags of the textures a camera renders beside its image.
enum DepthTextureMode : uint8_t { DepthTextureNone = 0, DepthTextureDepth = 1, DepthTextureNormals = 2 };

class Camera : public Component {
  public:
    using Kinds = ComponentKinds<Camera>;
    /// The first enabled camera, on an active object tagged "MainCamera", in the current
    /// engine's active scene (then its persistent scene), in the order cameras were added;
    /// nullptr when there is none.
    static Camera* Main();

    bool Orthographic() const { return orthographic; }
    void SetOrthographic(bool value) { orthographic = value; }
    /// Half the view's height in world units (orthographic only).
    float OrthographicSize() const { return orthographicSize; }
    void SetOrthographicSize(float halfHeight) { orthographicSize = halfHeight; }
    /// Vertical field of view in degrees (perspective only).
    float FieldOfView() const { return fieldOfView; }
    void SetFieldOfView(float degrees) { fieldOfView = degrees; }
    /// Width / height of the view: the screen's unless set.
    float Aspect() const;
    void SetAspect(float widthOverHeight) { aspect = widthOverHeight; }
    /// Follows the screen's aspect again.
    void ResetAspect() { aspect.reset(); }
    float NearClipPlane() const { return nearClip; }
    void SetNearClipPlane(float distance) { nearClip = distance; }
    float FarClipPlane() const { return farClip; }
    void SetFarClipPlane(float distance) { farClip = distance; }

    /// World space to the camera's view space (x right, y up, z forward): the inverse of its
    /// position and rotation.
    Mat4 ViewMatrix() const;
    /// View space to OpenGL clip space, from the current field of view or orthographic size,
    /// aspect and clip planes.
    Mat4 ProjectionMatrix() const { return ProjectionMatrixFor(Aspect()); }
    /// The projection for a picture of another aspect (width / height) than the camera's.
    Mat4 ProjectionMatrixFor(float widthOverHeight) const;
    /// ProjectionMatrix() * ViewMatrix(): world space to clip space.
    Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

    /// World point to screen pixels; z is the distance in front of the camera (negative
    /// behind it, where perspective x and y mirror).
    Vec3 WorldToScreen(Vec3 world) const;
    /// Screen pixels plus z, the distance in front of the camera, to a world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The ray from the near plane through a screen point (x, y pixels; z is ignored). With
    /// clip planes or a field of view that leave no volume, the ray runs along the camera's
    /// forward axis from its position.
    Ray RayAtScreen(Vec3 screen) const;

    /// Extra textures the camera renders beside its image, as DepthTextureMode flags.
    uint8_t GetDepthTextureMode() const { return depthTextureMode; }
    void SetDepthTextureMode(uint8_t flags) { depthTextureMode = flags; }

  private:
    // The ray through a screen point in view space, from the near plane towards the far one.
    Ray ViewRay(Vec3 screen) const;
    // The camera's own placement without scale: view space to world space.
    Mat4 ViewToWorld() const;

    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60;
    std::optional<float> aspect;
    float nearClip = 0.3f;
    float farClip = 1000;
    uint8_t depthTextureMode = 0;
};
