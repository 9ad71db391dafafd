#pragma once
// What one frame draws, gathered from the scenes on the CPU with no GL involved: mesh instances
// batched by shape and material (opaque ones in any order, transparent ones back to front), blob
// shadows, camera-facing bands for lines and ropes, and particle billboards. The GL renderer
// turns each batch into one instanced draw call.

#include <cstdint>
#include <vector>

#include "platform/core/mat4.h"
#include "platform/core/vec.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_settings.h"

class Camera;
class SceneManager;
class PoseHistory;
struct Material;

/// One mesh instance as the GPU reads it: the model matrix (column-major) and the colour.
struct MeshInstance {
    float model[16];
    float color[4];
};

/// Instances [first, first + count) of DrawList::instances drawn with one shape and material.
struct MeshBatch {
    MeshKind kind = MeshKind::Box;
    const Material* material = nullptr;
    uint32_t first = 0;
    uint32_t count = 0;
};

struct ColorVertex {
    Vec3 position;
    Rgba color;
};

struct Billboard {
    Vec3 center;
    float size = 1;
    Rgba color;
};

struct DrawList {
    Mat4 view, projection, viewProjection;
    Vec3 cameraPosition;
    /// The camera's right and up axes in the world: bands and billboards face the camera.
    Vec3 cameraRight{1, 0, 0}, cameraUp{0, 1, 0};
    bool hasCamera = false;

    std::vector<MeshInstance> instances;
    /// Opaque batches first, one per shape and material; transparent batches after them, each a
    /// run of neighbours in back-to-front order that share shape and material.
    std::vector<MeshBatch> batches;
    size_t opaqueBatches = 0;
    /// Blob shadows: unit discs placed on the ground, colour alpha is their darkness.
    std::vector<MeshInstance> shadows;
    /// Lines and ropes as triangles (three vertices each).
    std::vector<ColorVertex> bands;
    /// Particles, back to front.
    std::vector<Billboard> billboards;

    void Clear();
};

/// How a draw list sees its camera.
struct DrawListOptions {
    /// The picture's width / height; 0 takes the camera's own aspect.
    float aspect = 0;
    /// Leaves out what lies wholly outside the view (by a sphere round each mesh, shadow, band
    /// and particle). A camera that sees a small corner of the scenes (a dialog's window onto a
    /// stage of its own) then draws only what is there, not a batch for every shape elsewhere.
    bool cullOutsideView = false;
};

/// Gathers the renderers of both scenes seen by camera into a draw list. Keeps its working
/// storage between frames so a steady scene allocates nothing.
class DrawListBuilder {
  public:
    /// poses (may be null) places moving bodies between physics steps; settings give the rope.
    void Build(SceneManager& scenes, const Camera& camera, const PoseHistory* poses,
               const RenderSettings& settings, DrawList& out, const DrawListOptions& options = {});

  private:
    struct Transparent {
        float depth;
        MeshKind kind;
        const Material* material;
        MeshInstance instance;
    };
    struct Bucket {
        MeshKind kind;
        const Material* material;
        std::vector<MeshInstance> instances;
    };
    std::vector<Bucket> buckets;
    std::vector<Transparent> transparent;
    std::vector<std::pair<float, Billboard>> particles;
};

/// Adds a band of width from a to b facing a camera at eye (two triangles) to out.
void AddBand(std::vector<ColorVertex>& out, Vec3 a, Vec3 b, float width, Rgba color, Vec3 eye);
