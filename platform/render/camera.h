#pragma once
// A camera component: the projection the game reads for world <-> screen conversions and for
// rays through screen points. It looks along its transform's forward axis (+z) with its up
// axis up; scale is ignored. Screen points are pixels from the bottom-left corner of the
// screen (Screen::Width() x Screen::Height()); their z is the distance in front of the camera.

#include <optional>

#include "platform/core/vec.h"
#include "platform/scene/component.h"

/// A half-line: origin plus a unit direction.
struct Ray {
    Vec3 origin;
    Vec3 direction;
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
  public:
    /// The first enabled camera, on an active object tagged "MainCamera", in the current
    /// engine's active scene (then its persistent scene); nullptr when there is none.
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

    /// World point to screen pixels; z is the distance in front of the camera (negative
    /// behind it, where perspective x and y mirror).
    Vec3 WorldToScreenPoint(Vec3 world) const;
    /// Screen pixels plus z, the distance in front of the camera, to a world point.
    Vec3 ScreenToWorldPoint(Vec3 screen) const;
    /// The ray from the near plane through a screen point (x, y pixels; z is ignored).
    Ray ScreenPointToRay(Vec3 screen) const;

  private:
    // Camera space: x right, y up, z forward from the camera's position.
    Vec3 ToCameraSpace(Vec3 world) const;
    Vec3 FromCameraSpace(Vec3 local) const;
    // Half the view height at a distance in front of the camera (signed for perspective).
    float HalfHeightAt(float distance) const;

    bool orthographic = false;
    float orthographicSize = 5;
    float fieldOfView = 60;
    std::optional<float> aspect;
    float nearClip = 0.3f;
    float farClip = 1000;
};
